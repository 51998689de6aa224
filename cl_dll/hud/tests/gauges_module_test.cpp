// The gauges, health and death notice of the built module, driven through the
// engine stand-in as the engine drives them: messages through the hooks the
// module registered, the suit through HUD_UpdateClientData, and HUD_Redraw.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine_host.h"

namespace hs = host_slot;

namespace {

constexpr char kHudTxt[] =
    "13\n"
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
    "cross 640 cross 0 0 24 24\n"
    "d_skull 640 kills 0 0 32 16\n"
    "d_ak47 640 kills 32 0 48 16\n";

long long Int(const HostArg& a) { return std::get<long long>(a); }

class GaugesModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Load());
    host.AddFile("sprites/hud.txt", kHudTxt);
    host.SetPlayer(1, "Alice", 0, true);
    host.SetPlayer(2, "Bob");
    host.Bind();
    host.Client<void (*)()>(hs::HUD_Init)();
    EXPECT_EQ(host.Client<int (*)()>(hs::HUD_VidInit)(), 1);
    // The suit, through the client data the engine hands over each frame.
    struct {
      float origin[3], angles[3];
      int weaponBits;
      float fov;
    } data = {{}, {}, static_cast<int>(0x80000000u), 0.0f};
    EXPECT_EQ(host.Client<int (*)(void*, float)>(hs::HUD_UpdateClientData)(&data, 1.0f), 1);
    host.ClearCalls();
    host.ClearConsole();
  }
  void TearDown() override { EXPECT_EQ(host.TrapCount(), 0); }

  void Redraw(float time) { host.Client<int (*)(float, int)>(hs::HUD_Redraw)(time, 0); }

  EngineHost host;
};

TEST_F(GaugesModuleTest, HealthMessageShowsTheNumberAtTheBottomLeft) {
  EXPECT_EQ(host.SendMessage("Health", {42}), 1);
  Redraw(2.0f);
  // Fading from 100 over the first second of HUD time: alpha 100 + 128 x 80 / 100.
  std::vector<std::vector<long long>> drawn;
  for (const HostCall& c : host.Calls("DrawSpriteAdditive"))
    drawn.push_back({Int(c.args[1]), Int(c.args[2]), Int(c.args[3])});
  // Cross, 4 and 2 (told by their rectangles' left), the radar at the top
  // left, then the flashlight, whose icons this sprite list lacks.
  const std::vector<std::vector<long long>> expected = {
      {12, 444, 0}, {54, 444, 80}, {74, 444, 40}, {0, 0, 0}, {640, 0, 0}};
  EXPECT_EQ(drawn, expected);
  ASSERT_FALSE(host.Calls("SetSprite").empty());
  EXPECT_EQ(Int(host.Calls("SetSprite")[0].args[1]), 202);
}

TEST_F(GaugesModuleTest, DeathMessagePrintsAndDrawsTheKill) {
  std::vector<std::uint8_t> kill = {1, 2, 0, 'a', 'k', '4', '7', 0};
  EXPECT_EQ(host.SendMessage("DeathMsg", kill), 1);
  EXPECT_EQ(host.Console(HostChannel::kConsole), "Alice killed Bob with ak47\n");
  Redraw(2.0f);
  std::vector<std::string> names;
  for (const HostCall& c : host.Calls("DrawConsoleString"))
    names.push_back(std::get<std::string>(c.args[2]));
  EXPECT_EQ(names, (std::vector<std::string>{"Alice", "Bob"}));
}

TEST_F(GaugesModuleTest, EveryElementMessageTakesEmptyAndShortPayloads) {
  struct Message {
    const char* name;
    int answer;
  };
  const Message kMessages[] = {
      {"SecAmmoVal", 1}, {"SecAmmoIcon", 1}, {"Battery", 1},    {"ArmorType", 1},
      {"Flashlight", 1}, {"FlashBat", 1},    {"Geiger", 1},     {"Train", 1},
      {"Health", 1},     {"Damage", 1},      {"ScoreAttrib", 1}, {"ClCorpse", 0},
      {"HealthInfo", 1}, {"Account", 1},     {"DeathMsg", 1},
  };
  for (const Message& m : kMessages) {
    SCOPED_TRACE(m.name);
    EXPECT_EQ(host.SendMessage(m.name, {}), m.answer);
    EXPECT_EQ(host.SendMessage(m.name, {1}), m.answer);
    EXPECT_EQ(host.SendMessage(m.name, {1, 2, 3}), m.answer);
  }
  Redraw(2.0f);
}

}  // namespace
