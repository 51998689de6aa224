// The round timer, money, progress bar and radio of the built module, driven
// through the engine stand-in as the engine drives them: messages through the
// hooks the module registered, the suit through HUD_UpdateClientData, and
// HUD_Redraw, which draws them in their places of the draw order.
#include <gtest/gtest.h>

#include <algorithm>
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
    "stopwatch 640 timer 0 0 32 24\n"
    "dollar 640 money 0 0 18 24\n"
    "plus 640 money 18 0 18 24\n";

long long Int(const HostArg& a) { return std::get<long long>(a); }

class RoundStatusModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Load());
    host.AddFile("sprites/hud.txt", kHudTxt);
    host.Bind();
    host.Client<void (*)()>(hs::HUD_Init)();
    EXPECT_EQ(host.Client<int (*)()>(hs::HUD_VidInit)(), 1);
    struct {
      float origin[3], angles[3];
      int weaponBits;
      float fov;
    } data = {{}, {}, static_cast<int>(0x80000000u), 0.0f};
    EXPECT_EQ(host.Client<int (*)(void*, float)>(hs::HUD_UpdateClientData)(&data, 1.0f), 1);
    // The handles of the sheets these elements draw from: the stand-in numbers
    // sprite files from 1 in the order first loaded.
    std::vector<std::string> loaded;
    for (const HostCall& c : host.Calls("LoadSprite")) {
      const std::string path = std::get<std::string>(c.args[0]);
      if (std::find(loaded.begin(), loaded.end(), path) != loaded.end()) continue;
      loaded.push_back(path);
      if (path == "sprites/timer.spr" || path == "sprites/money.spr" || path == "sprites/numbers.spr")
        ownHandles.push_back(static_cast<long long>(loaded.size()));
    }
    ASSERT_EQ(ownHandles.size(), 3u);
    host.ClearCalls();
    host.ClearConsole();
  }
  void TearDown() override { EXPECT_EQ(host.TrapCount(), 0); }

  void Redraw(float time) { host.Client<int (*)(float, int)>(hs::HUD_Redraw)(time, 0); }

  // x of every sprite drawn from these elements' sheets, in drawing order.
  std::vector<long long> OwnSpriteXs() const {
    std::vector<long long> xs;
    bool own = false;
    for (const HostCall& c : host.Calls()) {
      if (c.name == "SetSprite")
        own = std::find(ownHandles.begin(), ownHandles.end(), Int(c.args[0])) != ownHandles.end();
      else if (c.name == "DrawSpriteAdditive" && own)
        xs.push_back(Int(c.args[1]));
    }
    return xs;
  }

  EngineHost host;
  std::vector<long long> ownHandles;
};

TEST_F(RoundStatusModuleTest, VidInitReportsTheMissingMinusSprite) {
  host.ClearConsole();
  EXPECT_EQ(host.Client<int (*)()>(hs::HUD_VidInit)(), 1);
  const std::string console = host.Console(HostChannel::kConsole);
  EXPECT_NE(console.find("GetSpriteIndex: minus sprite not found\n"), std::string::npos);
  for (const char* found : {"stopwatch", "dollar", "plus"})
    EXPECT_EQ(console.find(std::string("GetSpriteIndex: ") + found + " "), std::string::npos);
}

TEST_F(RoundStatusModuleTest, TimerThenMoneyThenProgressBarInDrawOrder) {
  Redraw(1.0f);
  ASSERT_EQ(host.SendMessage("RoundTime", {0x2C, 0x01}), 1);  // 300 s
  ASSERT_EQ(host.SendMessage("Money", {0xE8, 0x03, 0, 0}), 1);  // 1000
  ASSERT_EQ(host.SendMessage("BarTime", {4, 0}), 1);
  EXPECT_EQ(host.FindCvar("tocl_currentmoney")->value, 1000.0f);
  host.ClearCalls();
  Redraw(3.0f);

  // Stopwatch, 4:58, then the plus sign, the change 1000, the dollar and
  // 1000; numbers are drawn from the right.
  const std::vector<long long> expected = {259, 311, 361, 341, 514, 612, 592, 572, 552,
                                           514, 612, 592, 572, 552};
  EXPECT_EQ(OwnSpriteXs(), expected);
  // The bar's box after every sprite: half of four seconds gone.
  std::size_t lastSprite = 0, box = 0;
  const std::vector<HostCall>& calls = host.Calls();
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].name == "DrawSpriteAdditive") lastSprite = i;
    if (calls[i].name == "FillRectangleBlend") box = i;
  }
  EXPECT_GT(box, lastSprite);
  const std::vector<HostCall> fills = host.Calls("FillRectangle");
  ASSERT_FALSE(fills.empty());
  EXPECT_EQ(Int(fills.back().args[2]), 158);
}

TEST_F(RoundStatusModuleTest, RadioMessagePlaysThroughTheEngine) {
  std::vector<std::uint8_t> message = {7};
  for (char ch : std::string("%!MRAD_ROGER")) message.push_back(static_cast<std::uint8_t>(ch));
  message.insert(message.end(), {0, 100, 0});
  ASSERT_EQ(host.SendMessage("SendAudio", message), 1);
  const std::vector<HostCall> sounds = host.Calls("PlayVoiceSound");
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].args,
            (std::vector<HostArg>{HostText("!MRAD_ROGER"), HostFloat(1.0f), HostInt(100)}));
  // Never drawn, and ResetHUD hides the progress bar.
  ASSERT_EQ(host.SendMessage("BarTime", {4, 0}), 1);
  ASSERT_EQ(host.SendMessage("ResetHUD", {}), 1);
  host.ClearCalls();
  Redraw(2.0f);
  EXPECT_TRUE(host.Calls("FillRectangleBlend").empty());
}

}  // namespace
