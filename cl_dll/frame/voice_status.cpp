// Voice status: the mute exchange with the server, the speaking state and the
// ban list's lifetime. Owns g_VoiceStatus, built at its rank in
// module_globals.h, and the handles of voice_modenable and voice_clientdebug.
#include "voice_status.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "engine_api.h"
#include "message_reader.h"
#include "module_globals.h"
#include "str_util.h"
#include "voice_status_hud.h"

// Combines speaking events, the server's masks and the local ban list into one voice state per
// player. Init loads the bans and registers the handlers; after that Frame calls UpdateServerState
// about once a second, which compares the local bans with the server's last mask and sends
// commands where they differ. UpdateSpeakerStatus records speaking events in bit masks and passes
// them on to the voice HUD, which can ask for the result through GetPlayerState. The ban list is
// written back when Init runs again or the object is destroyed.
CVoiceStatus g_VoiceStatus CL_INIT_ORDER(kInitOrderVoiceStatus);

namespace {

CVoiceStatus* g_CurrentVoiceStatus;  // the manager commands and messages reach
ConsoleVariable* g_VoiceModEnable;
ConsoleVariable* g_VoiceClientDebug;

float CvarValue(const ConsoleVariable* var) { return var != nullptr ? var->value : 0.0f; }

// Player 1 gives 0x1 and player 32 gives 0x80000000. The index must be 1 to 32, since a shift
// outside 0 to 31 is undefined; callers test IsMaskPlayer or loop within that range.
std::uint32_t PlayerBit(int entityIndex) { return 1u << static_cast<unsigned>(entityIndex - 1); }

bool IsMaskPlayer(int entityIndex) { return entityIndex >= 1 && entityIndex <= kVoiceMaxPlayers; }

// False when the engine has no id for the player.
bool PlayerId(int entityIndex, unsigned char (&id)[kVoicePlayerIdSize]) {
  // The buffer is cleared first so that it holds defined bytes even when the engine supplies no
  // id.
  std::memset(id, 0, sizeof(id));
  return g_Engine.GetPlayerUniqueId(entityIndex, id) != 0;
}

bool LevelLoaded() {
  const char* level = g_Engine.GetLevelName();
  return level != nullptr && level[0] != '\0';
}

int OnVoiceMask(const char* name, int size, void* data) {
  return g_VoiceStatus.HandleVoiceMaskMsg(name, size, data);
}

int OnReqState(const char* name, int size, void* data) {
  return g_VoiceStatus.HandleReqStateMsg(name, size, data);
}

}  // namespace

CVoiceStatus* GetVoiceStatus() { return &g_VoiceStatus; }

CVoiceStatus::~CVoiceStatus() {
  // CmdShowBanned tests this pointer, so clearing it keeps the command from reaching a destroyed
  // object.
  if (g_CurrentVoiceStatus == this) g_CurrentVoiceStatus = nullptr;
  SaveAndForgetBanList();
  m_BanList.Clear();
}

// Saves only a list that was loaded for a known directory, then drops the directory. The nodes
// stay in memory, so the caller must follow with Load or Clear.
void CVoiceStatus::SaveAndForgetBanList() {
  if (m_BanListLoaded != 0 && m_GameDirectory != nullptr) m_BanList.Save(m_GameDirectory);
  std::free(m_GameDirectory);
  m_GameDirectory = nullptr;
  m_BanListLoaded = 0;
}

bool CVoiceStatus::DebugOn() const { return CvarValue(g_VoiceClientDebug) != 0.0f; }

void CVoiceStatus::TeamTextColor(int entityIndex, int color[3]) {
  if (m_Helper != nullptr) {
    m_Helper->TeamTextColor(entityIndex, color);
    return;
  }
  color[0] = color[1] = color[2] = 255;
}

int CVoiceStatus::GetLabelYOffset() { return m_Helper != nullptr ? m_Helper->GetLabelYOffset() : 0; }

bool CVoiceStatus::CanShowLabels() { return m_Helper == nullptr || m_Helper->CanShowLabels(); }

int CVoiceStatus::GetPlayerState(int bitIndex) {
  unsigned char id[kVoicePlayerIdSize];
  // Bit indexes count from 0 and entity indexes from 1, hence the + 1. The tests run by priority:
  // a muted player reports 2 even while speaking. For bit index 4 the entity is 5 and the bit
  // 0x10; set in m_SpokenPlayers but clear in m_SpeakingPlayers, it gives 4.
  if (!IsMaskPlayer(bitIndex + 1) || !PlayerId(bitIndex + 1, id)) return 3;
  if (m_BanList.IsBanned(id)) return 2;
  const std::uint32_t bit = PlayerBit(bitIndex + 1);
  if ((m_SpokenPlayers & bit) == 0) return 3;
  return (m_SpeakingPlayers & bit) != 0 ? 1 : 4;
}

void CVoiceStatus::Init(IVoiceStatusHelper* helper) {
  g_VoiceModEnable = g_Engine.RegisterVariable("voice_modenable", "1", 1);
  g_VoiceClientDebug = g_Engine.RegisterVariable("voice_clientdebug", "0", 0);
  g_Engine.AddCommand("voice_showbanned", CmdShowBanned);

  // A repeated Init keeps the mutes made since the last one.
  SaveAndForgetBanList();
  const char* directory = g_Engine.GetGameDirectory();
  // An own copy is kept because the path is needed again at the next Init or in the destructor.
  m_GameDirectory = directory != nullptr ? Str_DuplicateN(directory, -1) : nullptr;
  if (m_GameDirectory != nullptr) {
    m_BanList.Load(m_GameDirectory);
    // Set even when Load finds no file, so that mutes made in this session are still saved and
    // create it.
    m_BanListLoaded = 1;
  } else {
    m_BanList.Clear();
  }

  g_CurrentVoiceStatus = this;
  m_AttackSuppressed = 0;
  m_Helper = helper;

  g_Engine.HookUserMessage("VoiceMask", OnVoiceMask);
  g_Engine.HookUserMessage("ReqState", OnReqState);

  GetVoiceStatusHud()->Init(helper, this);
}

void CVoiceStatus::Frame(double time) {
  const float now = g_Engine.GetClientTime();
  // A clock that went back (a new connection) counts as time passed.
  if (now - m_LastUpdateServerState > 1.0f || now < m_LastUpdateServerState) UpdateServerState(false);
}

void CVoiceStatus::UpdateServerState(bool force) {
  // This return leaves m_LastUpdateServerState alone, so Frame keeps trying on later calls until a
  // level is loaded.
  if (!LevelLoaded()) {
    if (DebugOn()) g_Engine.ConsolePrintf("CVoiceStatus::UpdateServerState: pLevelName[0]==0\n");
    return;
  }

  const int enable = CvarValue(g_VoiceModEnable) != 0.0f ? 1 : 0;
  // The initial -1 matches neither 0 nor 1, so the first update sends the setting.
  // HandleVoiceMaskMsg overwrites the field with the server's byte, so a server that disagrees is
  // told again.
  if (force || m_ServerVoiceState != enable) {
    m_ServerVoiceState = enable;
    char command[32];
    Str_Format(command, sizeof(command), "VModEnable %d", enable);
    g_Engine.ServerCommand(command);
    if (DebugOn()) g_Engine.ConsolePrintf("CVoiceStatus::UpdateServerState: Sending '%s'\n", command);
  }

  // Both masks are built from players that have an id. A server bit left on a slot without one is
  // thus ignored and cannot cause endless resends. With players 3 and 5 muted, banned is 0x4 |
  // 0x10 and the command reads "vban 14".
  std::uint32_t banned = 0;
  std::uint32_t serverBanned = 0;
  for (int index = 1; index <= kVoiceMaxPlayers; ++index) {
    unsigned char id[kVoicePlayerIdSize];
    if (!PlayerId(index, id)) continue;
    if (m_BanList.IsBanned(id)) banned |= PlayerBit(index);
    serverBanned |= m_ServerBannedPlayers & PlayerBit(index);
  }
  char command[32];
  Str_Format(command, sizeof(command), "vban %x", static_cast<unsigned>(banned));
  // m_ServerBannedPlayers is not changed by sending. The command goes out unreliably, so if it is
  // lost the masks still differ and the next update repeats it.
  if (banned != serverBanned || force) {
    if (DebugOn()) g_Engine.ConsolePrintf("CVoiceStatus::UpdateServerState: Sending '%s'\n", command);
    g_Engine.ServerCommandUnreliable(command);
  } else if (DebugOn()) {
    g_Engine.ConsolePrintf("CVoiceStatus::UpdateServerState: no change\n");
  }

  m_LastUpdateServerState = g_Engine.GetClientTime();
}

void CVoiceStatus::UpdateSpeakerStatus(int entityIndex, bool talking) {
  if (!LevelLoaded()) return;
  if (DebugOn())
    g_Engine.ConsolePrintf("CVoiceStatus::UpdateSpeakerStatus: ent %d talking = %d\n", entityIndex,
                           talking ? 1 : 0);

  // Two negative indexes are not players: -1 reports the local user's own talking and -2 sets the
  // server-acknowledged flag.
  if (entityIndex == -1) {
    m_LocalTalking = talking ? 1 : 0;
    if (talking) g_Engine.ClientCommand("voice_modenable 1");
    const ClientEntity* local = g_Engine.GetLocalPlayer();
    if (local == nullptr) return;
    GetVoiceStatusHud()->UpdateSpeakerStatus(kVoiceLocalSpeaker, talking);
    if (IsMaskPlayer(local->index)) {
      const std::uint32_t bit = PlayerBit(local->index);
      m_SpeakingPlayers = talking ? (m_SpeakingPlayers | bit) : (m_SpeakingPlayers & ~bit);
      // Set when talking stops as well, so the local player then reads as heard before but silent,
      // unless he is muted.
      m_SpokenPlayers |= bit;
    }
  } else if (entityIndex == -2) {
    m_ServerAcked = talking ? 1 : 0;
  } else if (IsMaskPlayer(entityIndex)) {
    GetVoiceStatusHud()->UpdateSpeakerStatus(entityIndex, talking);
    const std::uint32_t bit = PlayerBit(entityIndex);
    if (talking) {
      m_SpeakingPlayers |= bit;
      m_SpokenPlayers |= bit;
    } else {
      m_SpeakingPlayers &= ~bit;
    }
  }
  GetVoiceStatusHud()->RepositionLabels();
}

bool CVoiceStatus::IsMuted(int entityIndex) {
  unsigned char id[kVoicePlayerIdSize];
  return PlayerId(entityIndex, id) && m_BanList.IsBanned(id);
}

bool CVoiceStatus::IsHearable(int entityIndex) const {
  // The range test comes first because PlayerBit must not be called with an index outside 1 to 32.
  return IsMaskPlayer(entityIndex) && (m_AudiblePlayers & PlayerBit(entityIndex)) != 0;
}

void CVoiceStatus::SetPlayerBlockedState(int entityIndex, bool blocked) {
  const bool debug = DebugOn();
  if (debug) g_Engine.ConsolePrintf("CVoiceStatus::SetPlayerBlockedState part 1\n");
  unsigned char id[kVoicePlayerIdSize];
  if (!PlayerId(entityIndex, id)) return;
  if (debug) {
    g_Engine.ConsolePrintf("CVoiceStatus::SetPlayerBlockedState part 2\n");
    g_Engine.ConsolePrintf("CVoiceStatus::SetPlayerBlockedState: setting player %d ban to %d\n",
                           entityIndex, m_BanList.IsBanned(id) ? 0 : 1);
  }
  m_BanList.SetBanned(id, blocked);
  // Not forced: the new mask is sent at once if it differs from the server's, without waiting for
  // the next Frame update.
  UpdateServerState(false);
}

int CVoiceStatus::HandleVoiceMaskMsg(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  // The reads must keep this order, as each one advances through the message: two 32-bit masks,
  // then one byte.
  m_AudiblePlayers = static_cast<std::uint32_t>(reader.ReadLong());
  m_ServerBannedPlayers = static_cast<std::uint32_t>(reader.ReadLong());
  m_ServerVoiceState = reader.ReadByte();
  if (DebugOn()) {
    g_Engine.ConsolePrintf("CVoiceStatus::HandleVoiceMaskMsg\n");
    g_Engine.ConsolePrintf("    - m_AudiblePlayers[%d] = %lu\n", 0,
                           static_cast<unsigned long>(m_AudiblePlayers));
    g_Engine.ConsolePrintf("    - m_ServerBannedPlayers[%d] = %lu\n", 0,
                           static_cast<unsigned long>(m_ServerBannedPlayers));
  }
  return 1;
}

int CVoiceStatus::HandleReqStateMsg(const char* name, int size, void* data) {
  // Forced, so both the enable setting and the ban mask are sent even if they seem unchanged.
  UpdateServerState(true);
  return 1;
}

void CVoiceStatus::CmdShowBanned() {
  if (g_CurrentVoiceStatus == nullptr) return;
  g_Engine.ConsolePrint("------- BANNED PLAYERS -------\n");
  int count = 0;
  g_CurrentVoiceStatus->m_BanList.ForEach([&count](const unsigned char* id) {
    // The longest line takes 50 bytes: 16 for the prefix with a ten-digit number, 32 hex digits,
    // the newline and the terminator.
    char line[96];
    unsigned b[kVoicePlayerIdSize];
    for (int i = 0; i < kVoicePlayerIdSize; ++i) b[i] = id[i];
    Str_Format(line, sizeof(line),
               "Ban %d: %2x%2x%2x%2x%2x%2x%2x%2x%2x%2x%2x%2x%2x%2x%2x%2x\n", count++, b[0], b[1],
               b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14],
               b[15]);
    // The whole line is raised, so the prefix prints as BAN. The cast to unsigned char is needed
    // because toupper is undefined for negative values other than EOF.
    for (char* p = line; *p != '\0'; ++p)
      *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    g_Engine.ConsolePrint(line);
  });
  g_Engine.ConsolePrint("------------------------------\n");
}
