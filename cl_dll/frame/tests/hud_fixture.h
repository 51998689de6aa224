// In-process HUD fixture: the HUD code is linked into the test, g_Engine is
// bound to the engine stand-in's tables, and g_Hud has run Init and VidInit
// over a sprites/hud.txt whose digits are 20 x 24 pixels, digit d at x = 20d.
// Under Wine every case shares one process, so each starts from a fresh Init.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <utility>
#include <vector>

#include "engine_host.h"
#include "hud_manager.h"
#include "module_exports.h"

inline constexpr char kFixtureHudTxt[] =
    "16\n"
    "number_0 320 numbers_lo 0 0 10 12\n"
    "number_0 640 numbers 0 0 20 24\n"
    "number_1 640 numbers 20 0 20 24\n"
    "number_2 640 numbers 40 0 20 24\n"
    "number_3 640 numbers 60 0 20 24\n"
    "number_4 640 numbers 80 0 20 24\n"
    "number_5 640 numbers 100 0 20 24\n"
    "number_6 640 numbers 120 0 20 24\n"
    "number_7 640 numbers 140 0 20 24\n"
    "number_8 640 numbers 160 0 20 24\n"
    "number_9 640 numbers 180 0 20 24\n"
    "abcdefghijklmnopqrstuvwx_one 640 long_one 0 0 8 8\n"
    "abcdefghijklmnopqrstuvwx_two 640 long_two 0 0 8 8\n"
    "cross 320 crosshairs_lo 0 0 8 8\n"
    "cross 640 crosshairs 4 8 16 32\n"
    "bomb 1280 icons_hi 0 32 64 64\n";

// One EngineApi::DrawCharacter call.
struct DrawnChar {
  long long x, ch, r, g, b;
  bool operator==(const DrawnChar&) const = default;
};

inline void PrintTo(const DrawnChar& c, std::ostream* os) {
  *os << "{x " << c.x << ", ch " << c.ch << ", rgb " << c.r << " " << c.g << " " << c.b << "}";
}

class HudFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    host.Engine().Set(
        host_slot::GetPlayerInfo, +[](int index, void* out) { std::memset(out, 0, 32); });
    host.AddFile("sprites/hud.txt", kFixtureHudTxt);
    ASSERT_EQ(Initialize(reinterpret_cast<EngineApi*>(host.Engine().Data()), 7), 1);
    ASSERT_EQ(
        HUD_GetRenderInterface(37, reinterpret_cast<RenderApi*>(host.Render().Data()), nullptr), 1);
    std::memset(&g_MobileApi, 0, sizeof(g_MobileApi));
    g_MobileApiPresent = 0;
    g_ServerFov = 0.0f;
    g_DemoFov = 0;
    g_HudUtf8 = 0;
    g_ConsoleCodePage = 0;
    g_Hud.m_HideFlags = 0;
    g_Hud.Init();
    g_Hud.VidInit();
    host.ClearCalls();
    host.ClearConsole();
  }
  void TearDown() override { EXPECT_EQ(host.TrapCount(), 0); }

  // Binds the stand-in's mobile table, as HUD_MobilityInterface does.
  void BindMobile() {
    ASSERT_EQ(HUD_MobilityInterface(reinterpret_cast<MobileApi*>(host.Mobile().Data())), 0);
    host.ClearCalls();
  }

  // (digit, x) of every digit sprite drawn, in drawing order.
  std::vector<std::pair<long long, long long>> DrawnDigits() const {
    std::vector<std::pair<long long, long long>> out;
    for (const HostCall& c : host.Calls("DrawSpriteAdditive"))
      out.emplace_back(std::get<long long>(c.args[3]) / 20, std::get<long long>(c.args[1]));
    return out;
  }

  std::vector<DrawnChar> DrawnChars() const {
    std::vector<DrawnChar> out;
    for (const HostCall& c : host.Calls("DrawCharacter"))
      out.push_back({std::get<long long>(c.args[0]), std::get<long long>(c.args[2]),
                     std::get<long long>(c.args[3]), std::get<long long>(c.args[4]),
                     std::get<long long>(c.args[5])});
    return out;
  }

  EngineHost host;
};
