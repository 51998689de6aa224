// Night vision against the stand-in: the brightness commands and their
// limits, "NVGToggle", the green wash, and the light at the player in the
// plain mode (one light held and moved) and the cl_fancy_nvg mode (a short
// light every frame).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_hooks.h"
#include "overlays_fixture.h"

namespace {

using Fills = std::vector<std::vector<long long>>;

class NightVisionTest : public OverlayFixture {
 protected:
  void SetUp() override {
    OverlayFixture::SetUp();
    g_Hud.m_Origin[0] = 1.0f;
    g_Hud.m_Origin[1] = 2.0f;
    g_Hud.m_Origin[2] = 3.0f;
  }
  CHudNVG& Nvg() { return g_Hud.m_NVG; }
  void Run(const char* line) { ASSERT_TRUE(host.RunCommand(line)) << line; }
  void Draw(float time, int radius = 760) {
    host.QueueRandomLong(radius);
    host.ClearCalls();
    Nvg().Draw(time);
  }
  static const HostDynamicLight& Light(int i) {
    return *Host_DynamicLights()[static_cast<std::size_t>(i)];
  }
  static void ExpectLight(const HostDynamicLight& light, float x, float radius, float die) {
    EXPECT_EQ(light.origin[0], x);
    EXPECT_EQ(light.origin[1], 2.0f);
    EXPECT_EQ(light.origin[2], 3.0f);
    EXPECT_EQ(light.radius, radius);
    EXPECT_EQ(light.color[0], 50);
    EXPECT_EQ(light.color[1], 255);
    EXPECT_EQ(light.color[2], 50);
    EXPECT_EQ(light.die, die);
  }
};

TEST_F(NightVisionTest, BrightnessStepsByTwentyWithinItsLimits) {
  ASSERT_EQ(Nvg().m_Brightness, 110);
  for (int i = 0; i < 5; ++i) Run("+nvgadjust");
  EXPECT_EQ(Nvg().m_Brightness, 210);
  Run("+nvgadjust");
  EXPECT_EQ(Nvg().m_Brightness, 220);
  Run("nvgadjustup");
  EXPECT_EQ(Nvg().m_Brightness, 220);

  Nvg().m_Brightness = 40;
  Run("-nvgadjust");
  EXPECT_EQ(Nvg().m_Brightness, 30);
  Run("nvgadjustdown");
  EXPECT_EQ(Nvg().m_Brightness, 30);
  Run("nvgadjustup");
  EXPECT_EQ(Nvg().m_Brightness, 50);

  // Toggling keeps the brightness; only Init starts it again at 110.
  ASSERT_EQ(host.SendMessage("NVGToggle", {1}), 1);
  ASSERT_EQ(host.SendMessage("NVGToggle", {0}), 1);
  EXPECT_EQ(Nvg().m_Brightness, 50);
  g_Hud.Init();
  EXPECT_EQ(Nvg().m_Brightness, 110);
}

TEST_F(NightVisionTest, ToggleTurnsTheElementOnAndOff) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    bool on;
  } kCases[] = {{{1}, true}, {{0}, false}, {{7}, true}, {{}, true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.bytes.size() == 1 ? c.bytes[0] : -1);
    EXPECT_EQ(host.SendMessage("NVGToggle", c.bytes), 1);
    EXPECT_EQ(Nvg().IsOn(), c.on);
    EXPECT_EQ(Nvg().m_Flags, c.on ? kHudDrawn : 0);
  }
}

TEST_F(NightVisionTest, WashCoversTheScreenInTheBrightness) {
  Run("+nvgadjust");
  Draw(5.0f);
  EXPECT_EQ(Ints("FillRectangleBlend"), (Fills{{0, 0, 640, 480, 50, 225, 50, 130}}));
  host.spectateOnly = 1;
  Draw(5.1f);
  EXPECT_TRUE(Ints("FillRectangleBlend").empty());
  EXPECT_TRUE(host.Calls("AllocDynamicLight").empty());
}

TEST_F(NightVisionTest, PlainModeHoldsOneLightAndMovesItWithThePlayer) {
  ASSERT_EQ(host.SendMessage("NVGToggle", {1}), 1);
  Draw(5.0f, 777);
  ASSERT_EQ(Host_DynamicLights().size(), 1u);
  EXPECT_EQ(Host_DynamicLights()[0]->key, 0);
  ExpectLight(Light(0), 1.0f, 777.0f, 10004.0f);
  EXPECT_EQ(host.Calls("RandomLong").front().args, (std::vector<HostArg>{HostInt(750), HostInt(800)}));

  g_Hud.m_Origin[0] = 9.0f;
  Draw(6.0f, 790);
  ASSERT_EQ(Host_DynamicLights().size(), 1u);
  ExpectLight(Light(0), 9.0f, 790.0f, 10004.0f);

  // Once the engine has let it die, another is held.
  Host_DynamicLights()[0]->die = 6.5f;
  Draw(7.0f, 760);
  ASSERT_EQ(Host_DynamicLights().size(), 2u);
  ExpectLight(Light(1), 9.0f, 760.0f, 10006.0f);

  // Toggling and resetting give the held light back with die time 0.
  ASSERT_EQ(host.SendMessage("NVGToggle", {0}), 1);
  EXPECT_EQ(Light(1).die, 0.0f);
  EXPECT_EQ(Nvg().m_Light, nullptr);
  ASSERT_EQ(host.SendMessage("NVGToggle", {1}), 1);
  Draw(8.0f);
  ASSERT_EQ(Host_DynamicLights().size(), 3u);
  Nvg().Reset();
  EXPECT_EQ(Light(2).die, 0.0f);
  EXPECT_FALSE(Nvg().IsOn());

  // No light to spare: the wash alone.
  Host_SetDynamicLightsExhausted(true);
  Draw(9.0f);
  EXPECT_EQ(Ints("FillRectangleBlend").size(), 1u);
  EXPECT_TRUE(host.Calls("RandomLong").empty());
  Draw(9.1f);
  EXPECT_EQ(host.Calls("AllocDynamicLight").size(), 1u);  // asked again each frame
}

TEST_F(NightVisionTest, FancyModeAsksForAShortLightEveryFrame) {
  ASSERT_EQ(host.SendMessage("NVGToggle", {1}), 1);
  Draw(5.0f, 751);  // plain: held
  host.SetCvar("cl_fancy_nvg", "1");
  Draw(6.0f, 752);
  // The held light is let go, so it does not stay lit where it was.
  EXPECT_EQ(Light(0).die, 0.0f);
  EXPECT_EQ(Nvg().m_Light, nullptr);
  Draw(6.05f, 753);
  ASSERT_EQ(Host_DynamicLights().size(), 3u);
  ExpectLight(Light(1), 1.0f, 752.0f, 6.1f);
  ExpectLight(Light(2), 1.0f, 753.0f, 6.05f + 0.1f);
  EXPECT_EQ(host.Calls("AllocDynamicLight").size(), 1u);

  Host_SetDynamicLightsExhausted(true);
  Draw(6.1f);
  EXPECT_EQ(Ints("FillRectangleBlend").size(), 1u);
  EXPECT_TRUE(host.Calls("RandomLong").empty());
}

}  // namespace
