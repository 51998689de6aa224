// In-process fixture for the round timer, progress bar, money and radio: the
// gauges' fixture (640 x 480, digits 20 x 24, HUD colour 255 160 0, suit worn)
// over a sprite list that holds the stopwatch and the money signs.
#pragma once

#include <string>

#include "gauge_fixture.h"

// Sprite list indices of the fixture's names; the digits are 0 to 9.
enum RoundSprite : int {
  kSpriteStopwatch = 10,  // 32 x 24
  kSpriteDollar,          // 18 x 24
  kSpritePlus,            // 18 x 24
  kSpriteMinus,           // 18 x 24
  kRoundSpriteCount,
};

inline std::string RoundHudTxt() {
  std::string text = std::to_string(kRoundSpriteCount) + "\n";
  for (int d = 0; d < 10; ++d)
    text += "number_" + std::to_string(d) + " 640 numbers " + std::to_string(20 * d) + " 0 20 24\n";
  text +=
      "stopwatch 640 timer 0 0 32 24\n"
      "dollar 640 money 0 0 18 24\n"
      "plus 640 money 18 0 18 24\n"
      "minus 640 money 36 0 18 24\n";
  return text;
}

inline bool operator==(const HudRgb& a, const HudRgb& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b;
}
inline void PrintTo(const HudRgb& c, std::ostream* os) {
  *os << "rgb " << c.r << " " << c.g << " " << c.b;
}

class RoundFixture : public GaugeFixture {
 protected:
  void SetUp() override {
    GaugeFixture::SetUp();
    host.AddFile("sprites/hud.txt", RoundHudTxt());
    // Under Wine the cases share g_Hud: each starts from elements as the module builds them.
    g_Hud.m_Timer = CHudTimer();
    g_Hud.m_ProgressBar = CHudProgressBar();
    g_Hud.m_Money = CHudMoney();
    g_Hud.Init();
    g_Hud.VidInit();
    g_Hud.OnInitHUD("InitHUD", 0, nullptr);
    g_Hud.m_FrameTime = 0.0;
    host.ClearCalls();
    host.ClearConsole();
  }

  // One HUD frame at time of these elements alone, in their draw order, as
  // CHud::Redraw times and draws them; only the frame's calls stay recorded.
  void Frame(float time) {
    g_Hud.m_OldTime = g_Hud.m_Time;
    g_Hud.m_Time = time;
    g_Hud.m_FrameTime = static_cast<double>(time) - static_cast<double>(g_Hud.m_OldTime);
    if (g_Hud.m_FrameTime < 0.0) g_Hud.m_FrameTime = 0.0;
    g_Hud.ParseHudColor();
    host.ClearCalls();
    for (CHudBase* e : {static_cast<CHudBase*>(&g_Hud.m_Radio), static_cast<CHudBase*>(&g_Hud.m_Timer),
                        static_cast<CHudBase*>(&g_Hud.m_Money),
                        static_cast<CHudBase*>(&g_Hud.m_ProgressBar)})
      if ((e->m_Flags & kHudDrawn) != 0) e->Draw(time);
  }

  // Every FillRectangle since the last ClearCalls: x, y, w, h, r, g, b, a.
  std::vector<std::vector<long long>> Fills(const char* name = "FillRectangle") const {
    std::vector<std::vector<long long>> out;
    for (const HostCall& c : host.Calls(name)) {
      std::vector<long long> args;
      for (const HostArg& a : c.args) args.push_back(std::get<long long>(a));
      out.push_back(args);
    }
    return out;
  }
};
