// The overlay elements: CHudMOTD (the server's message of the day in an
// outlined box, scrolled by the input code), CHudNVG (the green night-vision
// wash with its light), CHudSniperScope (the scope mask while zoomed to 40
// degrees or less) and CHudScenario (the server's pulsing status icon beside
// the round timer). Each is embedded in g_Hud; the MOTD text belongs to its
// element and is freed by Reset and by g_Hud's destructor.
#pragma once

#include <cstdint>

#include "dyn_string.h"
#include "engine_api.h"
#include "hud_base.h"

// Bytes of message-of-the-day text kept; what arrives beyond them is dropped.
inline constexpr int kMotdMaxText = 64 * 1024;
inline constexpr int kMotdLineHeight = 13;

class CHudMOTD : public CHudBase {
 public:
  int Init() override;
  int VidInit() override;
  int Draw(float time) override;
  void Reset() override;

  int OnMOTD(const char* name, int size, void* data);

  // The box is on screen: the input code scrolls it and attack closes it.
  bool IsShown() const { return (m_Flags & kHudDrawn) != 0 && m_Active != 0; }
  bool IsHiddenBySetting() const;

  float m_ScrollPos = 0.0f;  // pixels; the first line sits 37 below it
  std::uint8_t m_Active = 0;  // the text is complete and shown
  ConsoleVariable* m_HideMotd = nullptr;
  CUtlDynString m_Text;
  std::int32_t m_LineCount = 0;
  std::int32_t m_LongestLine = 0;  // characters, a line after the first with its line feed
  std::uint8_t m_WebPage = 0;     // the text was a web page: further pieces are ignored
  std::uint8_t m_Truncated = 0;   // the text reached kMotdMaxText; the rest was dropped
};

class CHudNVG : public CHudBase {
 public:
  int Init() override;
  int Draw(float time) override;
  void Reset() override;

  int OnNVGToggle(const char* name, int size, void* data);
  static void CmdNvgAdjustUp();
  static void CmdNvgAdjustDown();

  bool IsOn() const { return m_Flags != 0; }
  // Gives the held light back to the engine (die time 0).
  void ReleaseLight();

  std::int32_t m_Brightness = 110;  // alpha of the wash, 30..220
  ConsoleVariable* m_FancyNvg = nullptr;
  DynamicLight* m_Light = nullptr;  // the engine's; null when none is held
};

class CHudSniperScope : public CHudBase {
 public:
  int Init() override;
  int VidInit() override;
  int Draw(float time) override;
  void Shutdown() override;

  // In vid_width x vid_height pixels.
  float m_Left = 0.0f;
  float m_Right = 0.0f;
  float m_CenterX = 0.0f;
  float m_CenterY = 0.0f;
  std::int32_t m_ArcNorthWest = 0;
  std::int32_t m_ArcNorthEast = 0;
  std::int32_t m_ArcSouthEast = 0;
  std::int32_t m_ArcSouthWest = 0;
};

class CHudScenario : public CHudBase {
 public:
  int Init() override;
  int VidInit() override;
  int Draw(float time) override;
  void Reset() override;

  int OnScenario(const char* name, int size, void* data);

  std::int32_t m_SpriteIndex = 0;
  std::int32_t m_SpriteHandle = 0;  // 0: nothing to draw
  SpriteRect m_SpriteRect = {};
  std::int32_t m_Alpha = 0;
  std::int32_t m_PulseAlpha = 0;
  float m_PulseInterval = 0.0f;  // seconds; 0 = no pulsing
  float m_NextPulse = 0.0f;      // HUD time
};
