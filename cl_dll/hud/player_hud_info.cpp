// Storage of the per-player and per-team HUD records, the team numbers and the
// refresh of the engine's player records.
#include "player_hud_info.h"

#include <cstring>

PlayerHudInfo g_PlayerHudInfo[kMaxPlayers + 1];
TeamHudInfo g_TeamHudInfo[kMaxPlayers + 1];
PlayerInfo g_PlayerInfo[kMaxPlayers + 1];

int UTIL_TeamNumber(const char* teamName) {
  if (teamName == nullptr) return kTeamUnassigned;
  if (std::strcmp(teamName, "TERRORIST") == 0) return kTeamTerrorist;
  if (std::strcmp(teamName, "CT") == 0) return kTeamCt;
  if (std::strcmp(teamName, "SPECTATOR") == 0) return kTeamSpectator;
  return kTeamUnassigned;
}

void RefreshPlayerInfo() {
  std::memset(&g_PlayerInfo[0], 0, sizeof(g_PlayerInfo[0]));
  for (int i = 1; i <= kMaxPlayers; ++i) g_Engine.GetPlayerInfo(i, &g_PlayerInfo[i]);
}
