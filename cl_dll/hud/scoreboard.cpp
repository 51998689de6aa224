// CHudScoreboard's registration and the decoding of "ScoreInfo", "TeamInfo"
// and "TeamScore" into g_PlayerHudInfo and g_TeamHudInfo, with the team-table
// rebuild. The board's drawing and commands are in scoreboard_draw.cpp.
#include "scoreboard.h"

#include <cstring>

#include "hud_manager.h"
#include "message_reader.h"
#include "observer_state.h"
#include "player_hud_info.h"
#include "str_util.h"

namespace {

// Player entries are used from 1 to kMaxPlayers. The handlers check the index from the message
// with this before they write to the table.
bool IsPlayerIndex(int index) { return index >= 1 && index <= kMaxPlayers; }

}  // namespace

int CHudScoreboard::Init() {
  g_Hud.AddElement(this);
  g_Engine.AddCommand("+showscores", CmdShowScoresDown);
  g_Engine.AddCommand("-showscores", CmdShowScoresUp);
  g_Engine.AddCommand("showscoreboard2", CmdShowScoreboard2);
  g_Engine.AddCommand("hidescoreboard2", CmdHideScoreboard2);
  g_Engine.HookUserMessage("ScoreInfo", [](const char* n, int s, void* d) {
    return g_Hud.m_Scoreboard.OnScoreInfo(n, s, d);
  });
  g_Engine.HookUserMessage("TeamScore", [](const char* n, int s, void* d) {
    return g_Hud.m_Scoreboard.OnTeamScore(n, s, d);
  });
  g_Engine.HookUserMessage("TeamInfo", [](const char* n, int s, void* d) {
    return g_Hud.m_Scoreboard.OnTeamInfo(n, s, d);
  });
  InitHUDData();
  m_ShowPacketLoss = g_Engine.RegisterVariable("cl_showpacketloss", "0", 1);
  m_ShowPlayerVersion = g_Engine.RegisterVariable("cl_showplayerversion", "0", 0);
  m_ShowOnDeath = g_Engine.RegisterVariable("cl_show_scoreboard_on_death", "0", 1);
  return 1;
}

void CHudScoreboard::InitHUDData() {
  std::memset(g_PlayerHudInfo, 0, sizeof(g_PlayerHudInfo));
  std::memset(g_TeamHudInfo, 0, sizeof(g_TeamHudInfo));
  // With a count of 0, OnTeamScore matches no team until a "TeamInfo" message has rebuilt the
  // table.
  m_TeamCount = 0;
  m_LocalPlayer = 0;
  // A spectator in the first-person mode, or with the picture-in-picture
  // drawn internally, sees through the observed player's eyes.
  const bool throughTarget =
      g_ObserverMode == 4 ||
      (g_ObserverMode != 0 && g_Engine.GetCvarFloat("spec_pip_internal") == 3.0f);
  // Stops at the first match and leaves 0 if no player qualifies. IsLocalPlayer counts from 0,
  // hence i - 1, while g_ObserverTarget is compared with the index from 1.
  for (int i = 1; i <= kMaxPlayers && m_LocalPlayer == 0; ++i) {
    const bool viewed = throughTarget ? i == g_ObserverTarget
                                      : g_Engine.EventApi != nullptr &&
                                            g_Engine.EventApi->IsLocalPlayer(i - 1) != 0;
    if (viewed) m_LocalPlayer = i;
  }
  for (int i = 1; i <= kMaxPlayers; ++i) {
    // Replaces the 0 left by the memset, so that an entry without data differs from a player who
    // really has 0.
    g_PlayerHudInfo[i].health = -1;
    g_PlayerHudInfo[i].money = -1;
  }
  m_Flags |= kHudDrawn | kHudIntermission;
}

int CHudScoreboard::OnScoreInfo(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  const int index = reader.ReadByte();
  const int frags = reader.ReadShort();
  const int deaths = reader.ReadShort();
  const int playerClass = reader.ReadShort();
  m_Flags |= kHudDrawn;
  // All fields are read before this check. A bad index discards the values, but the board is still
  // flagged as drawn.
  if (IsPlayerIndex(index)) {
    PlayerHudInfo& info = g_PlayerHudInfo[index];
    info.frags = static_cast<std::int16_t>(frags);
    info.deaths = static_cast<std::int16_t>(deaths);
    info.playerClass = static_cast<std::int16_t>(playerClass);
  }
  return 1;
}

int CHudScoreboard::OnTeamInfo(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  const int index = reader.ReadByte();
  const char* team = reader.ReadString();
  if (IsPlayerIndex(index)) {
    PlayerHudInfo& info = g_PlayerHudInfo[index];
    Str_CopyBounded(info.teamName, team, sizeof(info.teamName));
    // Unassigned players take the spectators' name, so RebuildTeams, which groups by name, puts
    // both into one entry. The number stays kTeamUnassigned, and the entry takes the number of its
    // first member.
    if (std::strcmp(info.teamName, "UNASSIGNED") == 0) {
      Str_CopyBounded(info.teamName, "SPECTATOR", sizeof(info.teamName));
      info.team = kTeamUnassigned;
    } else {
      info.team = static_cast<std::int16_t>(UTIL_TeamNumber(info.teamName));
    }
  }
  RebuildTeams();
  return 1;
}

// Teams appear in the order of their first member by player index. The
// other fields of an entry keep what they held, also when it now holds another team.
void CHudScoreboard::RebuildTeams() {
  // Must use the old count, before it is set to 0 below: entries that are not filled again would
  // otherwise keep their former number of players.
  for (int t = 1; t <= m_TeamCount; ++t) g_TeamHudInfo[t].players = 0;
  RefreshPlayerInfo();
  m_TeamCount = 0;
  for (int i = 1; i <= kMaxPlayers; ++i) {
    const PlayerHudInfo& info = g_PlayerHudInfo[i];
    // A player without a team name, such as one with no "TeamInfo" since the last InitHUDData,
    // belongs to no entry.
    if (info.teamName[0] == '\0') continue;
    int t = 1;
    while (t <= m_TeamCount && Str_CompareNoCase(g_TeamHudInfo[t].name, info.teamName) != 0) ++t;
    // The search ended past the last team, so t is the next free entry. If players 1, 2 and 3 are
    // in A, B and A, entry 1 becomes A with two players and entry 2 becomes B with one.
    if (t > m_TeamCount) {
      TeamHudInfo& entry = g_TeamHudInfo[t];
      Str_CopyBounded(entry.name, info.teamName, sizeof(entry.name));
      entry.teamNumber = info.team;
      entry.players = 0;
      m_TeamCount = t;
    }
    ++g_TeamHudInfo[t].players;
  }
}

int CHudScoreboard::OnTeamScore(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  const char* team = reader.ReadString();
  const int score = reader.ReadShort();
  // Only teams already in the table can take a score; one for an unknown name is dropped. Names
  // match without regard to case, as in RebuildTeams.
  for (int t = 1; t <= m_TeamCount; ++t) {
    TeamHudInfo& entry = g_TeamHudInfo[t];
    if (Str_CompareNoCase(entry.name, team) == 0) {
      // Marks the score as set by the server. RebuildTeams leaves both fields alone, so they
      // survive a rebuild in which the team keeps its entry.
      entry.scoreFromServer = 1;
      entry.frags = static_cast<std::int16_t>(score);
      break;
    }
  }
  return 1;
}
