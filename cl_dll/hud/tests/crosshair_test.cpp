// The crosshairs against the stand-in: the dynamic crosshair's four bars for
// known predicted states, its spread and fade with each shot, the colour,
// translucency and size settings, adjust_crosshair, the configurable xhair_
// crosshair through the triangle interface, and "Crosshair".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ammo_fixture.h"

namespace {

// Each test puts a known weapon in hand with Hold, sets the predicted globals or the cvars, and
// calls Frame, which draws once and returns the recorded fills as x, y, width, height, red, green,
// blue, alpha. Drawing itself ages the spread and the alpha kept in Ammo(), so the number and
// order of Frame calls is part of what a test expects.
class CrosshairTest : public AmmoFixture {
 protected:
  void SetUp() override {
    AmmoFixture::SetUp();
    DescribeWeapons();
    // Ids 15 and 18 serve the burst rifle and sniper cases. The lists must arrive before Hold
    // selects a weapon by its id.
    ASSERT_EQ(host.SendMessage("WeaponList", WeaponList("weapon_famas", 2, 90, -1, 255, 0, 18, 15, 0)), 1);
    ASSERT_EQ(host.SendMessage("WeaponList", WeaponList("weapon_awp", 7, 30, -1, 255, 0, 2, 18, 0)), 1);
    Hold(28);
  }

  // The message goes first, then the spread, alpha and shot count are set by hand, so that the
  // next frame starts from 200 and sees no new shot left over from an earlier case. A failed
  // ASSERT here leaves only this helper; the calling test runs on, marked as failed.
  void Hold(int id) {
    ASSERT_EQ(host.SendMessage("CurWeapon", {1, static_cast<std::uint8_t>(id), 10}), 1);
    Ammo().m_Spread = 0.0f;
    Ammo().m_CrosshairAlpha = 200;
    Ammo().m_LastShotCount = g_LocalShotCount;
    host.ClearCalls();
  }

  // The four bars of one frame: left, right, top, bottom.
  std::vector<std::vector<long long>> Frame(const std::string& call = "FillRectangle") {
    // Translucent bars are recorded as FillRectangle and opaque ones as FillRectangleBlend. An
    // empty result therefore means no call of the name asked for, not that nothing was drawn.
    host.ClearCalls();
    Ammo().DrawCrosshair();
    return Fills(call);
  }

  // The result of FindCvar is used unchecked, so the name must be one that is already registered.
  std::string CvarText(const std::string& name) const { return host.FindCvar(name)->string; }
};

// The left bar starts at 320 - gap - length + 1: 320 - 4 - 5 + 1 = 312 at rest and 320 - 8 - 7 + 1
// = 306 after the shot, while the right one starts at 320 + gap. Alpha goes from 200 to 202 in the
// quiet frame, then to 162 with the shot.
TEST_F(CrosshairTest, DynamicBarsOfAKnownState) {
  // The AK47 at rest on the ground: gap 4, bars of 5 in the default colour.
  EXPECT_EQ(Frame(), (std::vector<std::vector<long long>>{{312, 240, 5, 1, 50, 250, 50, 202},
                                                          {324, 240, 5, 1, 50, 250, 50, 202},
                                                          {320, 232, 1, 5, 50, 250, 50, 202},
                                                          {320, 244, 1, 5, 50, 250, 50, 202}}));
  // A shot widens the spread by the step (4) and dims the bars by 40.
  g_LocalShotCount = 1;
  EXPECT_EQ(Frame(), (std::vector<std::vector<long long>>{{306, 240, 7, 1, 50, 250, 50, 162},
                                                          {328, 240, 7, 1, 50, 250, 50, 162},
                                                          {320, 226, 1, 7, 50, 250, 50, 162},
                                                          {320, 248, 1, 7, 50, 250, 50, 162}}));
  // Without a new shot it narrows again and brightens by 2.
  const std::vector<std::vector<long long>> next = Frame();
  ASSERT_EQ(next.size(), 4u);
  EXPECT_EQ(next[0][7], 164);
  EXPECT_EQ(next[1][0], 327);  // 320 + integer(8 - 8 x 0.013 - 0.1)
}

// The rifle's gap of 4 becomes 6 when moving and 8 in the air, and ducking doesn't narrow it. The
// pistol shows 12 even at speed 0 and 4 when ducking. With the dynamic setting off the rifle in
// the air is back at 4.
TEST_F(CrosshairTest, GapFollowsTheMovementAndTheWeapon) {
  struct Case {
    const char* what;
    int weapon;
    int flags;
    float speed;
    int state;
    const char* dynamic;
    long long left;  // x of the left bar: 316 - gap
  };
  const Case kCases[] = {
      {"rifle at rest", 28, kFlOnGround, 0.0f, 0, "1", 312},
      {"rifle moving", 28, kFlOnGround, 140.0f, 0, "1", 310},
      {"rifle in the air", 28, 0, 0.0f, 0, "1", 308},
      {"rifle ducking", 28, kFlOnGround | kFlDucking, 0.0f, 0, "1", 312},
      {"rifle in the air, dynamic off", 28, 0, 0.0f, 0, "0", 312},
      {"pistol at rest is wider", 26, kFlOnGround, 0.0f, 0, "1", 304},
      {"pistol ducking", 26, kFlOnGround | kFlDucking, 0.0f, 0, "1", 312},
      {"silenced pistol", 16, kFlOnGround, 0.0f, 1, "1", 300},
      {"burst rifle", 15, kFlOnGround, 0.0f, 0x10, "1", 311},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    host.SetCvar("cl_dynamiccrosshair", c.dynamic);
    g_PlayerFlags = c.flags;
    g_PlayerSpeed = c.speed;
    g_CurWeaponState = c.state;
    // Hold comes in every case, also when the weapon is the same, because a wider spread left by
    // the case before would otherwise still be narrowing in this frame.
    Hold(c.weapon);
    const std::vector<std::vector<long long>> bars = Frame();
    ASSERT_EQ(bars.size(), 4u);
    EXPECT_EQ(bars[0][0], c.left);
  }
}

// A weapon state of 0x20 hides the bars of a rifle that otherwise has them. Observer mode 2 hides
// them too, but mode 4 keeps them.
TEST_F(CrosshairTest, NoBarsForSnipersShieldsAndSpectators) {
  Hold(18);
  EXPECT_TRUE(Frame().empty());
  Hold(28);
  g_CurWeaponState = 0x20;
  EXPECT_TRUE(Frame().empty());
  // Cleared so that the next empty frame is due to the observer mode alone.
  g_CurWeaponState = 0;
  g_ObserverMode = 2;
  EXPECT_TRUE(Frame().empty());
  g_ObserverMode = 4;
  EXPECT_EQ(Frame().size(), 4u);
}

// Each frame here sees one new shot. Alpha falls from 200 to 160 and 120 and is held there; the
// spread is held at 15, however many shots follow.
TEST_F(CrosshairTest, SpreadStopsAtFifteenAndTheShotCountWraps) {
  for (int shot = 1; shot <= 10; ++shot) {
    g_LocalShotCount = shot;
    Frame();
  }
  EXPECT_EQ(Ammo().m_Spread, 15.0f);
  EXPECT_EQ(Ammo().m_CrosshairAlpha, 120);
  // The drawing writes the wrapped count back to the global and remembers the same value, so the
  // next frame doesn't take the wrap for another shot.
  g_LocalShotCount = 601;
  Frame();
  EXPECT_EQ(g_LocalShotCount, 1);
  EXPECT_EQ(Ammo().m_LastShotCount, 1);
}

// Gap and length scale together: at 1280 wide the automatic size doubles them to 8 and 10, so the
// right bar starts at 640 + 8 = 648. Thickness stays 1. The names are matched without regard to
// case, and "1" gives the same bars as "small".
TEST_F(CrosshairTest, SizeSettingScalesTheBars) {
  struct Case {
    const char* size;
    int width, height;
    std::vector<long long> left, right;
  };
  const Case kCases[] = {
      {"auto", 640, 480, {312, 240, 5, 1}, {324, 240, 5, 1}},
      {"auto", 1280, 960, {623, 480, 10, 1}, {648, 480, 10, 1}},
      {"auto", 800, 600, {392, 300, 5, 1}, {404, 300, 5, 1}},
      {"small", 640, 480, {315, 240, 3, 1}, {322, 240, 3, 1}},
      {"1", 640, 480, {315, 240, 3, 1}, {322, 240, 3, 1}},
      {"LARGE", 1280, 960, {623, 480, 10, 1}, {648, 480, 10, 1}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.size) + " at " + std::to_string(c.width));
    host.SetCvar("cl_crosshair_size", c.size);
    g_Hud.m_ScreenInfo.width = c.width;
    g_Hud.m_ScreenInfo.height = c.height;
    Hold(28);
    std::vector<std::vector<long long>> bars = Frame();
    ASSERT_EQ(bars.size(), 4u);
    // Only position and size are compared; colour and alpha are cut off.
    bars[0].resize(4);
    bars[1].resize(4);
    EXPECT_EQ(bars[0], c.left);
    EXPECT_EQ(bars[1], c.right);
  }
  g_Hud.m_ScreenInfo.width = 640;
  g_Hud.m_ScreenInfo.height = 480;
}

// The valid "medium" first gives a base of 800 that a bad text could disturb. Two frames follow
// each bad text but one usage line is expected, so the text is judged when it changes and not in
// every frame.
TEST_F(CrosshairTest, InvalidSizePrintsItsUsageOnceAndKeepsTheBase) {
  host.SetCvar("cl_crosshair_size", "medium");
  Frame();
  EXPECT_EQ(Ammo().m_SizeBase, 800);
  for (const char* invalid : {"huge", "4", "-1"}) {
    SCOPED_TRACE(invalid);
    host.ClearConsole();
    host.SetCvar("cl_crosshair_size", invalid);
    Frame();
    Frame();
    EXPECT_EQ(host.Console(HostChannel::kConsole),
              "usage: cl_crosshair_size <auto|small|medium|large>\n");
    EXPECT_EQ(Ammo().m_SizeBase, 800);
  }
  // An invalid text from the start leaves no base: the bars stay unscaled.
  Ammo().ResetCrosshairs();
  Hold(28);
  EXPECT_EQ(Frame()[0][0], 312);
}

// Components are clamped to 0..255, so 300 becomes 255 and -5 becomes 0. The members are read
// after a Frame call, since a changed cvar takes effect when the crosshair is drawn.
TEST_F(CrosshairTest, ColourAndTranslucencySettings) {
  host.SetCvar("cl_crosshair_color", "300 -5 16");
  EXPECT_EQ(Frame()[0][4], 255);
  EXPECT_EQ(Ammo().m_CrosshairG, 0);
  EXPECT_EQ(Ammo().m_CrosshairB, 16);
  host.SetCvar("cl_crosshair_color", "10 20");  // blue keeps its value
  Frame();
  EXPECT_EQ(Ammo().m_CrosshairR, 10);
  EXPECT_EQ(Ammo().m_CrosshairG, 20);
  EXPECT_EQ(Ammo().m_CrosshairB, 16);

  host.SetCvar("cl_crosshair_translucent", "0");
  EXPECT_EQ(Frame("FillRectangleBlend").size(), 4u);
  // A bad value is handled over two frames: the first prints the usage, writes "1" back to the
  // cvar and still draws opaque bars, and the second follows the corrected cvar.
  host.SetCvar("cl_crosshair_translucent", "2");
  host.ClearConsole();
  EXPECT_EQ(Frame("FillRectangleBlend").size(), 4u);  // the mode stays
  EXPECT_EQ(host.Console(HostChannel::kConsole), "usage: cl_crosshair_translucent <1|0>\n");
  EXPECT_EQ(CvarText("cl_crosshair_translucent"), "1");
  EXPECT_EQ(Frame().size(), 4u);
}

// The first frame proves that the bars were translucent and in their own colour before, so the
// switch to red and opaque comes from the message and not from the settings.
TEST_F(CrosshairTest, NightVisionDrawsRedOpaqueBarsUntilItIsOff) {
  host.SetCvar("cl_crosshair_color", "10 20 30");
  ASSERT_EQ(Frame().size(), 4u);  // translucent by default
  ASSERT_EQ(host.SendMessage("NVGToggle", {1}), 1);
  const std::vector<std::vector<long long>> red = Frame("FillRectangleBlend");
  ASSERT_EQ(red.size(), 4u);
  for (const std::vector<long long>& bar : red)
    EXPECT_EQ(std::vector<long long>(bar.begin() + 4, bar.begin() + 7),
              (std::vector<long long>{250, 50, 50}));
  EXPECT_TRUE(host.Calls("FillRectangle").empty());

  // The settings, also one changed meanwhile, take over again once it is off.
  host.SetCvar("cl_crosshair_color", "40 50 60");
  ASSERT_EQ(host.SendMessage("NVGToggle", {0}), 1);
  const std::vector<std::vector<long long>> bars = Frame();
  ASSERT_EQ(bars.size(), 4u);
  EXPECT_EQ(std::vector<long long>(bars[0].begin() + 4, bars[0].begin() + 7),
            (std::vector<long long>{40, 50, 60}));
}

// The rows build on each other, so their order matters. The number's last digit picks the colour
// by its remainder by five, and 5 or more means opaque: 7 gives colour 2, opaque, and 99999999999
// ends in 9, so colour 4, opaque. The plain step right after -3 still keeps the colour.
TEST_F(CrosshairTest, AdjustCrosshairStepsThroughTheColours) {
  struct Case {
    const char* command;
    const char* color;
    const char* translucent;
  };
  const Case kCases[] = {
      {"adjust_crosshair", "250 50 50", "1"},
      {"adjust_crosshair", "50 50 250", "1"},
      {"adjust_crosshair 7", "50 50 250", "0"},
      {"adjust_crosshair 8", "250 250 50", "0"},
      {"adjust_crosshair -3", "250 250 50", "1"},  // a negative index keeps the colour
      {"adjust_crosshair", "250 250 50", "1"},
      {"adjust_crosshair 4", "50 250 250", "1"},
      {"adjust_crosshair", "50 250 50", "1"},
      {"adjust_crosshair 99999999999", "50 250 250", "0"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.command);
    ASSERT_TRUE(host.RunCommand(c.command));
    EXPECT_EQ(CvarText("cl_crosshair_color"), c.color);
    EXPECT_EQ(CvarText("cl_crosshair_translucent"), c.translucent);
  }
}

// The answer 0 doesn't mean that the message was ignored. The empty message must set the field
// again, because the first one left it at 0.
TEST_F(CrosshairTest, CrosshairMessageIsTakenButAnswersZero) {
  EXPECT_EQ(host.SendMessage("Crosshair", {0}), 0);
  EXPECT_EQ(Ammo().m_CrosshairEnabled, 0);
  EXPECT_EQ(host.SendMessage("Crosshair", {}), 0);
  EXPECT_EQ(Ammo().m_CrosshairEnabled, 1);
}

// Corner pairs of the quads drawn: vertices 0 and 2 of each.
std::vector<std::vector<double>> Quads(const EngineHost& host) {
  std::vector<std::vector<double>> out;
  const std::vector<HostCall> vertices = host.Calls("AddVertex");
  // Four vertices make one quad, and an incomplete one at the end is left out.
  for (std::size_t i = 0; i + 3 < vertices.size(); i += 4)
    out.push_back({std::get<double>(vertices[i].args[0]), std::get<double>(vertices[i].args[1]),
                   std::get<double>(vertices[i + 2].args[0]),
                   std::get<double>(vertices[i + 2].args[1])});
  return out;
}

// The state calls are compared in order up to the first BeginPrimitive, as the quads depend on
// them. The lower and right bars start one thickness further out than the upper and left ones: 240
// + 1 + 4 = 245, but 240 - 4 - 4 = 232.
TEST_F(CrosshairTest, ConfigurableCrosshairDrawsThroughTheTriangles) {
  g_HostVersion = 4190;
  g_Hud.m_Scale = 1.0f;
  host.SetCvar("xhair_enable", "1");
  EXPECT_TRUE(Frame().empty());
  std::vector<std::string> state;
  for (const HostCall& c : host.Calls()) {
    if (c.name == "BeginPrimitive") break;
    state.push_back(c.name);
  }
  EXPECT_EQ(state, (std::vector<std::string>{"SetBrightness", "SetCullMode", "SelectTextureUnit",
                                             "BindTexture", "SetRenderMode", "SetColor4f"}));
  EXPECT_EQ(Ints(host.Calls("BindTexture")[0]),
            (std::vector<long long>{0, g_Hud.m_WhiteTexture}));
  EXPECT_EQ(Ints(host.Calls("SetRenderMode")[0]), std::vector<long long>{4});
  // Gap 4 (the fixed value), length 4, thickness 1 around (320, 240).
  EXPECT_EQ(Quads(host), (std::vector<std::vector<double>>{{320, 232, 321, 236},
                                                           {320, 245, 321, 249},
                                                           {312, 240, 316, 241},
                                                           {325, 240, 329, 241}}));

  // Additive, with the dot, no top bar, a pad of 1 and the colour's alpha.
  host.SetCvar("xhair_additive", "1");
  host.SetCvar("xhair_dot", "1");
  host.SetCvar("xhair_t", "1");
  host.SetCvar("xhair_pad", "1");
  host.SetCvar("xhair_color", "255 0 0 128");
  Frame();
  EXPECT_EQ(host.Calls("SetRenderMode").size(), 2u);
  EXPECT_EQ(Ints(host.Calls("SetRenderMode")[0]), std::vector<long long>{5});
  EXPECT_EQ(Ints(host.Calls("SetRenderMode")[1]), std::vector<long long>{4});
  const std::vector<std::vector<double>> quads = Quads(host);
  // The dot and three bars make four quads, and each gets four strips of padding after them, so
  // the dot's first strip is at index 4. The padding is black with the same alpha, and goes back
  // to render mode 4 after the additive bars.
  ASSERT_EQ(quads.size(), 4u + 4u * 4u);
  EXPECT_EQ(quads[0], (std::vector<double>{320, 240, 321, 241}));  // the dot
  EXPECT_EQ(quads[4], (std::vector<double>{319, 239, 322, 240}));  // the dot's top strip
  const std::vector<HostCall> colors = host.Calls("SetColor4f");
  ASSERT_EQ(colors.size(), 2u);
  EXPECT_EQ(colors[0].args, (std::vector<HostArg>{HostFloat(1.0f), HostFloat(0.0f), HostFloat(0.0f),
                                                  HostFloat(128 / 255.0f)}));
  EXPECT_EQ(colors[1].args, (std::vector<HostArg>{HostFloat(0.0f), HostFloat(0.0f), HostFloat(0.0f),
                                                  HostFloat(128 / 255.0f)}));
  // The whole text is refused, not just the missing part: the colour falls back to opaque green.
  host.SetCvar("xhair_color", "1 2 3");  // not four numbers
  Frame();
  EXPECT_EQ(host.Calls("SetColor4f")[0].args,
            (std::vector<HostArg>{HostFloat(0.0f), HostFloat(1.0f), HostFloat(0.0f), HostFloat(1.0f)}));
}

// XhairGap compares the speed strictly: at speed 0 with threshold 0 the pistol keeps 8, where the
// bars of DrawCrosshair already show 12. At speed 1 it is 8 x 1.5 = 12.
TEST_F(CrosshairTest, ConfigurableGapWidensOnlyAboveTheSpeedThreshold) {
  host.SetCvar("xhair_gap_useweaponvalue", "1");
  host.SetCvar("xhair_dynamic_scale", "1");
  Hold(26);  // the pistol: gap 8, threshold 0
  EXPECT_EQ(Ammo().XhairGap(26), 8.0f);
  g_PlayerSpeed = 1.0f;
  EXPECT_EQ(Ammo().XhairGap(26), 12.0f);
  // A shot adds the step times the scale, up to 15.
  g_LocalShotCount += 1;
  EXPECT_EQ(Ammo().XhairGap(26), 15.0f);
  // The extra gap is added after the limit, so the result may pass 15: 15 + 2 = 17.
  host.SetCvar("xhair_gap", "2");
  EXPECT_EQ(Ammo().XhairGap(26), 17.0f);
}

}  // namespace
