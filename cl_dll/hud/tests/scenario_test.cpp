// The scenario icon against the stand-in: "Scenario" and its defaults, the
// place beside the round timer in the HUD colour, the pulse and its fade, and
// the conditions that hide the icon.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "overlays_fixture.h"

namespace {

class ScenarioTest : public OverlayFixture {
 protected:
  void SetUp() override {
    OverlayFixture::SetUp();
    g_Hud.m_WeaponBits = static_cast<int>(kWeaponBitSuit);
    g_Hud.m_Timer.m_RightEdge = 100;
    g_Hud.m_Time = 10.0f;
    g_Hud.m_Scenario.m_Alpha = 0;  // an earlier case's fade
  }
  void TearDown() override {
    g_Hud.m_WeaponBits = 0;
    g_Hud.m_HideFlags = 0;
    OverlayFixture::TearDown();
  }
  CHudScenario& Scenario() { return g_Hud.m_Scenario; }

  int Send(int on, const std::string& sprite, int pulse, int interval, int delay) {
    std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(on)};
    bytes.insert(bytes.end(), sprite.begin(), sprite.end());
    bytes.push_back(0);
    bytes.push_back(static_cast<std::uint8_t>(pulse));
    for (int v : {interval, delay}) {
      bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
      bytes.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    }
    return host.SendMessage("Scenario", bytes);
  }

  // The alpha of the frame drawn at time, read back from the red component
  // (255 in the HUD colour); -1 when nothing was drawn.
  long long Frame(float time) {
    host.ClearCalls();
    Scenario().Draw(time);
    const std::vector<HostCall> set = host.Calls("SetSprite");
    return set.empty() ? -1 : std::get<long long>(set.back().args[1]);
  }
};

TEST_F(ScenarioTest, IconSitsBesideTheTimerInTheHudColour) {
  ASSERT_EQ(Send(1, "cross", 0, 0, 0), 1);
  EXPECT_EQ(Scenario().m_Flags, kHudDrawn);
  ASSERT_NE(Scenario().m_SpriteHandle, 0);
  host.ClearCalls();
  Scenario().Draw(10.5f);
  // Alpha 100 of 255 160 0; x = 1.5 x 20 + 100; y = 480 - 1.5 x 24 - (32 - 24) / 2.
  const std::vector<HostCall> set = host.Calls("SetSprite");
  ASSERT_EQ(set.size(), 1u);
  EXPECT_EQ(set[0].args, (std::vector<HostArg>{HostInt(Scenario().m_SpriteHandle), HostInt(100),
                                               HostInt(62), HostInt(0)}));
  const std::vector<HostCall> drawn = host.Calls("DrawSpriteAdditive");
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].args, (std::vector<HostArg>{HostInt(0), HostInt(130), HostInt(440), HostInt(4),
                                                 HostInt(20), HostInt(8), HostInt(40)}));
}

TEST_F(ScenarioTest, PulseFadesByTwentyAFrameToOneHundred) {
  ASSERT_EQ(Send(1, "cross", 255, 100, 0), 1);  // every second from now
  std::vector<long long> alphas;
  for (int k = 0; k < 17; ++k) alphas.push_back(Frame(10.01f + 0.07f * static_cast<float>(k)));
  EXPECT_EQ(alphas, (std::vector<long long>{235, 215, 195, 175, 155, 135, 115, 95, 100, 100, 100,
                                            100, 100, 100, 100, 235, 215}));

  // Without an interval an earlier pulse fades and the icon stays at 100.
  ASSERT_EQ(Send(1, "cross", 255, 0, 0), 1);
  alphas.clear();
  for (int k = 0; k < 10; ++k) alphas.push_back(Frame(20.0f + static_cast<float>(k)));
  EXPECT_EQ(alphas, (std::vector<long long>{195, 175, 155, 135, 115, 95, 100, 100, 100, 100}));

  // The delay postpones the first pulse.
  Scenario().m_Alpha = 0;
  g_Hud.m_Time = 30.0f;
  ASSERT_EQ(Send(1, "cross", 200, 500, 150), 1);  // first at 31.5
  EXPECT_EQ(Frame(31.4f), 100);
  EXPECT_EQ(Frame(31.6f), 180);
}

TEST_F(ScenarioTest, HiddenWhileTheHudOrThePlayerCannotShowIt) {
  struct Case {
    const char* what;
    void (*arrange)(EngineHost& host);
  } kCases[] = {
      {"health hidden", [](EngineHost&) { g_Hud.m_HideFlags = kHideHealth; }},
      {"observing", [](EngineHost&) { g_ObserverMode = 4; }},
      {"watch-only connection", [](EngineHost& h) { h.spectateOnly = 1; }},
      {"no suit", [](EngineHost&) { g_Hud.m_WeaponBits = 0; }},
      {"reset", [](EngineHost&) { g_Hud.m_Scenario.Reset(); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Send(1, "cross", 0, 0, 0), 1);
    EXPECT_EQ(Frame(11.0f), 100);
    c.arrange(host);
    EXPECT_EQ(Frame(11.1f), -1);
    g_Hud.m_HideFlags = 0;
    g_ObserverMode = 0;
    host.spectateOnly = 0;
    g_Hud.m_WeaponBits = static_cast<int>(kWeaponBitSuit);
  }
}

TEST_F(ScenarioTest, OffUnknownAndEmptyMessages) {
  ASSERT_EQ(Send(1, "cross", 0, 0, 0), 1);
  ASSERT_EQ(host.SendMessage("Scenario", {0}), 1);
  EXPECT_EQ(Scenario().m_Flags, 0);

  // A sprite the list lacks: its console message and nothing to draw.
  host.ClearConsole();
  ASSERT_EQ(Send(1, "nothere", 0, 0, 0), 1);
  EXPECT_EQ(Scenario().m_Flags, kHudDrawn);
  EXPECT_EQ(Scenario().m_SpriteHandle, 0);
  EXPECT_EQ(host.Console(HostChannel::kConsole), "GetSpriteIndex: nothere sprite not found\n");
  EXPECT_EQ(Frame(11.0f), -1);

  // An empty message is on with an empty name and the fields' defaults.
  host.ClearConsole();
  ASSERT_EQ(host.SendMessage("Scenario", {}), 1);
  EXPECT_EQ(Scenario().m_Flags, kHudDrawn);
  EXPECT_EQ(Scenario().m_SpriteHandle, 0);
  EXPECT_EQ(Scenario().m_PulseAlpha, 255);
  EXPECT_EQ(Scenario().m_PulseInterval, -0.01f);
  EXPECT_EQ(Scenario().m_NextPulse, 10.0f - 0.01f);
  EXPECT_EQ(host.Console(HostChannel::kConsole), "GetSpriteIndex:  sprite not found\n");
}

}  // namespace
