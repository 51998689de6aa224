// CHudHealth: the health number with its cross at the bottom left, the damage
// direction markers around the screen centre, the damage-type icons at the
// left edge, and the messages that only store per-player data ("ScoreAttrib",
// "HealthInfo", "Account") or ask for a corpse ("ClCorpse"). Embedded in g_Hud.
// IsLocalPlayerDead answers from the last "Health" for input, weapon
// prediction and chat; include this header for it.
#pragma once

#include "hud_base.h"

// True when the health of the last "Health" message is 0 or less.
bool IsLocalPlayerDead();

inline constexpr int kDamageIconCount = 12;

// Directions of the attack strengths and of the pain sprite's frames.
enum DamageDirection : int {
  kDamageFront = 0,
  kDamageRight = 1,
  kDamageBack = 2,
  kDamageLeft = 3,
  kDamageDirectionCount = 4,
};

// What a "ClCorpse" message asks the weapon-event effects to spawn.
struct CorpseRequest {
  float origin[3];
  float angles[3];
  char model[64];  // at most 63 characters
  float time;      // client time at which the corpse appears
  int sequence;
  int playerClass;
};

class CHudHealth : public CHudBase {
 public:
  int Init() override;
  int VidInit() override;
  int Draw(float time) override;
  void Reset() override;

  int OnHealth(const char* name, int size, void* data);
  int OnDamage(const char* name, int size, void* data);
  int OnScoreAttrib(const char* name, int size, void* data);
  int OnClCorpse(const char* name, int size, void* data);
  int OnHealthInfo(const char* name, int size, void* data);
  int OnAccount(const char* name, int size, void* data);

  // Raises the attack strengths towards the damage source; (0, 0, 0) clears them.
  void ComputeDamageDirection(const float source[3]);
  // Refreshes the active icons and places the icons of the new bits.
  void UpdateDamageIcons(float time, int bits);
  // Decodes a "ClCorpse" message; a short message reads the defaults.
  static void DecodeCorpse(const char* name, int size, void* data, CorpseRequest* out);

  struct DamageIcon {
    float expiry;  // HUD time
    int x;
    int y;  // 0 = not placed
  };

  int m_Health = 100;
  int m_FirstDamageIcon = -1;  // HUD sprite list index of damage icon 0; -1 when missing
  int m_CrossIcon = -1;
  float m_Attack[kDamageDirectionCount] = {};  // 0..1
  float m_Fade = 0.0f;
  int m_PainSprite = 0;  // frames 0..3 = front, right, back, left
  int m_PainPos[kDamageDirectionCount][2] = {};
  DamageIcon m_DamageIcons[kDamageIconCount] = {};
  int m_DamageBits = 0;  // damage types whose icons are active
  int m_StatusBarPlayer = 0;  // the last player the status bar named; written and read there only

 private:
  void DrawHealth();
  void DrawDamageIcons(float time);
  void DrawPain();
  int DamageIconSprite(int icon) const;
};

// Size of the first damage icon's rectangle; icons stack by the width.
extern int g_DamageIconWidth;
extern int g_DamageIconHeight;

// Damage bit mask of each damage icon.
extern const int kDamageIconBits[kDamageIconCount];
