// Per-player HUD records: what the server has said about each player slot and
// team. g_PlayerHudInfo, g_TeamHudInfo and g_PlayerInfo hold indices 0 to 64
// (0 is never a player); all are zero at load, cleared at every "InitHUD" and
// written only on the engine's thread.
#pragma once

#include <cstdint>

#include "engine_api.h"

inline constexpr int kMaxPlayers = 64;
inline constexpr int kTeamNameSize = 16;

struct PlayerHudInfo {
  std::int16_t frags;
  std::int16_t deaths;
  std::int32_t hasBomb;
  std::int32_t isVip;
  float radarOrigin[3];
  std::int32_t flashCount;  // radar blinks still to come; 0 = none
  float flashNextTime;      // HUD time of the next blink toggle
  float flashInterval;
  std::uint8_t flashOn;
  std::int16_t playerClass;  // record 33 also holds the dropped bomb's planted flag
  std::int16_t team;         // team number, see UTIL_TeamNumber
  char teamName[kTeamNameSize];
  std::uint8_t isDead;
  std::int32_t seenHealth;
  char location[32];    // the last byte is always 0
  std::int32_t health;  // -1 = unknown
  std::int32_t money;   // -1 = unknown
  std::int32_t hasDefuseKit;
};

struct TeamHudInfo {
  char name[kTeamNameSize];
  std::int16_t frags;  // members' sum, or the last "TeamScore"
  std::int16_t deaths;
  std::int16_t players;
  std::int32_t drawn;            // drawn by the scoreboard this frame
  std::int32_t scoreFromServer;  // 1 once a "TeamScore" named the team
  std::int32_t pingSum;
  std::int32_t teamNumber;  // of the first player found in the team
};

enum TeamNumber : int {
  kTeamUnassigned = 0,
  kTeamTerrorist = 1,
  kTeamCt = 2,
  kTeamSpectator = 3,
};

extern PlayerHudInfo g_PlayerHudInfo[kMaxPlayers + 1];
extern TeamHudInfo g_TeamHudInfo[kMaxPlayers + 1];
extern PlayerInfo g_PlayerInfo[kMaxPlayers + 1];

// "TERRORIST" 1, "CT" 2, "SPECTATOR" 3, anything else 0; exact, case-sensitive.
int UTIL_TeamNumber(const char* teamName);

// Clears record 0 of g_PlayerInfo and fills records 1 to 64 from the engine.
void RefreshPlayerInfo();
