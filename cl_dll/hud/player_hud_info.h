// Per-player HUD records: what the server has said about each player slot.
// g_PlayerHudInfo holds indices 0 to 64 (0 is never a player); it is zero at
// load and written only on the engine's thread.
#pragma once

#include <cstdint>

inline constexpr int kMaxPlayers = 64;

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
  std::int16_t playerClass;
  std::int16_t team;
  char teamName[16];
  std::uint8_t isDead;
  std::int32_t seenHealth;
  char location[32];
  std::int32_t health;  // -1 = unknown
  std::int32_t money;   // -1 = unknown
  std::int32_t hasDefuseKit;
};

extern PlayerHudInfo g_PlayerHudInfo[kMaxPlayers + 1];
