// CHudStatusIcons: up to four named icons at the left edge, stacked upwards
// from the screen centre (the bomb, the concussion of CHud::OnConcuss).
// CHudStatusBar: the one-line text about the player under the crosshair,
// built from the server's "StatusText" template and "StatusValue" values.
#pragma once

#include <cstdint>

#include "engine_api.h"
#include "hud_base.h"

inline constexpr int kStatusIcons = 4;
inline constexpr int kStatusIconName = 24;
inline constexpr int kStatusTextSize = 128;
inline constexpr int kStatusValues = 8;

class CHudStatusIcons : public CHudBase {
 public:
  int Init() override;
  int VidInit() override;
  int Draw(float time) override;
  void Reset() override;

  int OnStatusIcon(const char* name, int size, void* data);

  // The entry of the same name (any case), else the first free one, else
  // entry 0; a sprite missing from the HUD list gives handle 0 and draws nothing.
  void ShowIcon(const char* name, int r, int g, int b);
  void HideIcon(const char* name);

  struct Icon {
    char name[kStatusIconName];
    int sprite;  // handle; 0 = free
    SpriteRect rect;
    std::uint8_t r, g, b;
  };
  Icon m_Icons[kStatusIcons] = {};
};

class CHudStatusBar : public CHudBase {
 public:
  int Init() override;
  int VidInit() override;
  int Draw(float time) override;
  void Reset() override;

  int OnStatusText(const char* name, int size, void* data);
  int OnStatusValue(const char* name, int size, void* data);

  void BuildStatusText();

  char m_Template[kStatusTextSize] = {};
  char m_StatusText[kStatusTextSize] = {};
  int m_Values[kStatusValues] = {1};  // value 0 is always 1: a section numbered 0 always shows
  int m_Reparse = 0;
  const float* m_NameColor = nullptr;  // the default, or the last named player's team colour
  ConsoleVariable* m_CenterId = nullptr;
};
