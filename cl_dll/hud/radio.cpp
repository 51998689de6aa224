// CHudRadio's messages and the radio sound player. The element is never drawn:
// it turns "SendAudio", "ReloadSound" and "BotVoice" into sounds, radar blinks
// (g_PlayerHudInfo) and voice state.
#include "radio.h"

#include "hud_manager.h"
#include "message_reader.h"
#include "module_exports.h"
#include "player_hud_info.h"
#include "safe_path.h"

namespace {

// The radar blinks a radio speaker this many times, half a second apart.
constexpr int kRadioFlashCount = 22;
constexpr float kRadioFlashInterval = 0.5f;

}  // namespace

void PlayRadioSound(const char* name, int pitch) {
  if (name == nullptr) return;
  // "%!" marks a sentence for the radio: the engine plays it from the '!'.
  if (name[0] == '%' && name[1] == '!') ++name;
  g_Engine.PlayVoiceSound(name, 1.0f, pitch);
}

int CHudRadio::Init() {
  g_Engine.HookUserMessage("SendAudio", [](const char* n, int s, void* d) {
    return g_Hud.m_Radio.OnSendAudio(n, s, d);
  });
  g_Engine.HookUserMessage("ReloadSound", [](const char* n, int s, void* d) {
    return g_Hud.m_Radio.OnReloadSound(n, s, d);
  });
  g_Engine.HookUserMessage("BotVoice", [](const char* n, int s, void* d) {
    return g_Hud.m_Radio.OnBotVoice(n, s, d);
  });
  g_Hud.AddElement(this);
  m_Flags = 0;
  return 1;
}

int CHudRadio::OnSendAudio(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  const int sender = reader.ReadByte();
  const char* sound = reader.ReadString();
  const int pitch = reader.ReadShort();
  // The name is the server's and the engine opens it as a file below sound/.
  if (UTIL_IsSafeRelativePath(sound))
    PlayRadioSound(sound, pitch);
  else
    g_Engine.ConsolePrintf("SendAudio: sound name %s rejected\n", sound);
  if (sender >= 1 && sender <= kMaxPlayers) {
    PlayerHudInfo& info = g_PlayerHudInfo[sender];
    info.flashCount = kRadioFlashCount;
    info.flashNextTime = g_Hud.m_Time;
    info.flashInterval = kRadioFlashInterval;
  }
  return 1;
}

int CHudRadio::OnReloadSound(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  const float volume = static_cast<float>(reader.ReadByte()) / 255.0f;
  const int kind = reader.ReadByte();
  const bool shot = !reader.Bad() && kind == 0;
  g_Engine.PlaySoundByName(shot ? "weapons/generic_shot_reload.wav" : "weapons/generic_reload.wav",
                           volume);
  return 1;
}

// Only player slots the records and the server both have reach the voice state.
int CHudRadio::OnBotVoice(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  const int talking = reader.ReadByte();
  const int index = reader.ReadByte();
  if (index >= 1 && index <= kMaxPlayers && index <= g_Engine.GetMaxClients())
    HUD_VoiceStatus(index, talking);
  return 1;
}
