// The five small gauges of the HUD, each fed by one or two server messages:
// CHudAmmoSecondary (up to four extra counters above the ammunition),
// CHudBattery (armour with the suit icon), CHudFlashlight (flashlight battery
// at the top right), CHudGeiger (radiation clicks; draws nothing) and
// CHudTrain (speed position of a controllable train). Each is embedded in g_Hud.
#pragma once

#include "engine_api.h"
#include "hud_base.h"

// A HUD sprite found by name: its list index (-1 when missing), handle and rectangle.
struct HudSpriteTriple {
  int index = -1;
  int handle = 0;
  SpriteRect rect = {};
};

// Fills the triple from the HUD sprite list; a missing name prints the
// not-found message and gives index -1, handle 0 and the empty rectangle.
void HudSprite_Load(HudSpriteTriple* sprite, const char* name);

inline constexpr int kSecondaryAmmoCount = 4;

class CHudAmmoSecondary : public CHudBase {
 public:
  int Init() override;
  int VidInit() override;
  int Draw(float time) override;
  void Reset() override;

  int OnSecAmmoVal(const char* name, int size, void* data);
  int OnSecAmmoIcon(const char* name, int size, void* data);

  int m_Icon = 0;  // HUD sprite list index; 0 = none, -1 = not found
  int m_Values[kSecondaryAmmoCount] = {-1, -1, -1, -1};  // -1 = not shown
  float m_Fade = 0.0f;
};

// Armour kinds of "ArmorType".
enum ArmorKind : int {
  kArmorSuit = 0,
  kArmorSuitHelmet = 1,
  kArmorKindCount = 2,
};

class CHudBattery : public CHudBase {
 public:
  int Init() override;
  int VidInit() override;
  int Draw(float time) override;

  int OnBattery(const char* name, int size, void* data);
  int OnArmorType(const char* name, int size, void* data);

  int m_Kind = kArmorSuit;
  HudSpriteTriple m_Empty[kArmorKindCount];  // "suit_empty", "suithelmet_empty"
  HudSpriteTriple m_Full[kArmorKindCount];   // "suit_full", "suithelmet_full"
  int m_Value = 0;
  float m_Fade = 0.0f;
  int m_IconHeight = 0;  // of the "suit_full" rectangle
};

class CHudFlashlight : public CHudBase {
 public:
  int Init() override;
  int VidInit() override;
  int Draw(float time) override;
  void Reset() override;

  int OnFlashlight(const char* name, int size, void* data);
  int OnFlashBat(const char* name, int size, void* data);

  HudSpriteTriple m_Empty;  // "flash_empty"
  HudSpriteTriple m_Full;   // "flash_full"
  HudSpriteTriple m_Beam;   // "flash_beam"
  float m_Fraction = 0.0f;  // battery, 0..1
  int m_Raw = 0;            // battery as sent, in percent
  int m_On = 0;
  int m_IconWidth = 0;  // of the "flash_empty" rectangle

 private:
  void SetBattery(int percent);
};

class CHudGeiger : public CHudBase {
 public:
  int Init() override;
  int VidInit() override;
  int Draw(float time) override;

  int OnGeiger(const char* name, int size, void* data);

  int m_Range = 0;  // the message byte x 4
};

class CHudTrain : public CHudBase {
 public:
  int Init() override;
  int VidInit() override;
  int Draw(float time) override;

  int OnTrain(const char* name, int size, void* data);

  int m_Sprite = 0;    // 0 = not loaded
  int m_Position = 0;  // 0 = no train
};
