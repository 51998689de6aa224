// The scoreboard and the radar of the built module, driven through the engine
// stand-in as the engine drives them: commands, messages through the hooks the
// module registered, the suit through HUD_UpdateClientData, and HUD_Redraw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_host.h"

namespace hs = host_slot;

namespace {

constexpr char kHudTxt[] =
    "2\n"
    "radar 640 radar 0 0 128 128\n"
    "radaropaque 640 radaropaque 0 0 128 128\n";

long long Int(const HostArg& a) { return std::get<long long>(a); }

class ScoresModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Load());
    host.AddFile("sprites/hud.txt", kHudTxt);
    host.SetPlayer(1, "Alice", 10, true);
    host.SetPlayer(2, "Bob", 20);
    host.SetCvar("host_ver", "0");  // filled-rectangle blips
    host.Bind();
    host.Client<void (*)()>(hs::HUD_Init)();
    EXPECT_EQ(host.Client<int (*)()>(hs::HUD_VidInit)(), 1);
    EXPECT_EQ(host.SendMessage("InitHUD", {}), 1);
    struct {
      float origin[3], angles[3];
      int weaponBits;
      float fov;
    } data = {{}, {}, static_cast<int>(0x80000000u), 0.0f};
    EXPECT_EQ(host.Client<int (*)(void*, float)>(hs::HUD_UpdateClientData)(&data, 1.0f), 1);
    host.ClearCalls();
  }
  void TearDown() override { EXPECT_EQ(host.TrapCount(), 0); }

  void Redraw(float time) { host.Client<int (*)(float, int)>(hs::HUD_Redraw)(time, 0); }

  EngineHost host;
};

TEST_F(ScoresModuleTest, ScoreKeyShowsTheBoardWhileHeld) {
  Redraw(2.0f);
  EXPECT_TRUE(host.Calls("FillRectangleBlend").empty());
  ASSERT_TRUE(host.RunCommand("+showscores"));
  host.ClearCalls();
  Redraw(2.1f);
  ASSERT_FALSE(host.Calls("FillRectangleBlend").empty());
  const HostCall board = host.Calls("FillRectangleBlend")[0];
  EXPECT_EQ(Int(board.args[0]), 80);
  EXPECT_EQ(Int(board.args[2]), 480);
  ASSERT_TRUE(host.RunCommand("-showscores"));
  host.ClearCalls();
  Redraw(2.2f);
  EXPECT_TRUE(host.Calls("FillRectangleBlend").empty());
}

TEST_F(ScoresModuleTest, TeammateFromARadarMessageIsDrawnOnTheRadar) {
  for (int index : {1, 2}) {
    std::vector<std::uint8_t> team = {static_cast<std::uint8_t>(index)};
    for (char ch : std::string("CT")) team.push_back(static_cast<std::uint8_t>(ch));
    team.push_back(0);
    EXPECT_EQ(host.SendMessage("TeamInfo", team), 1);
  }
  // Bob 100 ahead and 50 to the left, in eighths of a unit.
  EXPECT_EQ(host.SendMessage("Radar", {2, 0x20, 0x03, 0x90, 0x01, 0, 0}), 1);
  Redraw(2.0f);
  std::vector<std::vector<long long>> fills;
  for (const HostCall& c : host.Calls("FillRectangle")) {
    std::vector<long long> args;
    for (const HostArg& a : c.args) args.push_back(Int(a));
    fills.push_back(args);
  }
  EXPECT_EQ(fills, (std::vector<std::vector<long long>>{{60, 58, 4, 4, 255, 255, 255, 255}}));
  // The radar sprite at the top left, first of the additive sprites drawn.
  ASSERT_FALSE(host.Calls("DrawSpriteAdditive").empty());
  const HostCall radar = host.Calls("DrawSpriteAdditive")[0];
  EXPECT_EQ(Int(radar.args[1]), 0);
  EXPECT_EQ(Int(radar.args[2]), 0);
}

}  // namespace
