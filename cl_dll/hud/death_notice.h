// CHudDeathNotice: the kill feed at the top right, up to four rows of killer,
// weapon icon, headshot icon and victim, each for a few seconds. Every
// "DeathMsg" also plays the kill sound for the local (or observed) killer and
// prints one console line. Embedded in g_Hud; the feed itself is g_DeathNotices.
#pragma once

#include <cstdint>

#include "engine_api.h"
#include "hud_base.h"

inline constexpr int kDeathNoticeRows = 4;
inline constexpr int kDeathNoticeNameSize = 64;

struct DeathNoticeItem {
  char killer[kDeathNoticeNameSize];  // "" when none
  char victim[kDeathNoticeNameSize];  // the weapon text when victimNotPlayer
  int sprite;                         // HUD sprite list index; 0 = free, -1 = not found (skull)
  std::uint8_t noKiller;              // suicide or world kill: no killer name drawn
  std::uint8_t teamKill;
  std::uint8_t victimNotPlayer;
  float displayUntil;        // HUD time
  const float* killerColor;  // 3 floats 0..1, never null in a used entry
  const float* victimColor;
  int headshot;
};

// The four rows and one more as room for shifting; cleared by InitHUDData.
extern DeathNoticeItem g_DeathNotices[kDeathNoticeRows + 1];

class CHudDeathNotice : public CHudBase {
 public:
  int Init() override;
  int VidInit() override;
  int Draw(float time) override;
  void InitHUDData() override;

  int OnDeathMsg(const char* name, int size, void* data);

  int m_SkullIcon = -1;     // "d_skull"
  int m_HeadshotIcon = -1;  // "d_headshot"
  ConsoleVariable* m_DisplayTime = nullptr;  // hud_deathnotice_time
};
