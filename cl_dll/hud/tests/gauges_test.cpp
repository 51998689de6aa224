// The five gauges against the stand-in: their messages with full, short and
// empty payloads, and their drawing on the fixture's known screen.
#include "gauges.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gauge_fixture.h"
#include "hud_random.h"

namespace {

// The same colour as the fixture's packed 0xFFA000. An element scales it by its alpha: at alpha
// 100 the green is 160 x 100 / 255, cut to 62.
constexpr HudRgb kHud{255, 160, 0};

// The accessors return references into g_Hud, so a test reads and changes the very elements that
// the messages and Draw work on.
class GaugesTest : public GaugeFixture {
 protected:
  // Runs even after a failed ASSERT, so the scripted random source never outlives its test. It is
  // removed before the base class takes the fixture down.
  void TearDown() override {
    UTIL_SetRandFunc(nullptr);
    GaugeFixture::TearDown();
  }
  CHudAmmoSecondary& Ammo() { return g_Hud.m_AmmoSecondary; }
  CHudBattery& Battery() { return g_Hud.m_Battery; }
  CHudFlashlight& Flashlight() { return g_Hud.m_Flashlight; }
  CHudGeiger& Geiger() { return g_Hud.m_Geiger; }
  CHudTrain& Train() { return g_Hud.m_Train; }
};

// ---- secondary ammunition -------------------------------------------------------

TEST_F(GaugesTest, SecAmmoValStoresTheValueOfItsIndex) {
  // A message is an index and a value. Values not yet sent are -1, which is not 0, so they do not
  // count towards hiding the counters.
  struct Case {
    std::vector<std::uint8_t> message;
    int values[4];
    bool drawn;
    float fade;
  };
  // Each case follows the one before it.
  const Case kCases[] = {
      {{1, 7}, {-1, 7, -1, -1}, true, 200.0f},
      {{3, 0}, {-1, 7, -1, 0}, true, 200.0f},
      {{4, 9}, {-1, 7, -1, 0}, true, 0.0f},   // index past the four: ignored
      {{}, {-1, 7, -1, 0}, true, 0.0f},       // index 255: ignored
      {{2}, {-1, 7, 255, 0}, true, 200.0f},   // a missing value reads 255
      {{2, 0}, {-1, 7, 0, 0}, true, 200.0f},
      {{1, 0}, {-1, 0, 0, 0}, false, 0.0f},   // every value 0 hides the counters
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.message));
    // Starting from 0 shows what the message did: 200 means it restarted the fade, and 0 means it
    // was ignored or hid the counters.
    Ammo().m_Fade = 0.0f;
    EXPECT_EQ(host.SendMessage("SecAmmoVal", c.message), 1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Ammo().m_Values[i], c.values[i]) << i;
    EXPECT_EQ((Ammo().m_Flags & kHudDrawn) != 0, c.drawn);
    EXPECT_EQ(Ammo().m_Fade, c.fade);
  }
}

// A failed lookup does not keep the old icon: the index becomes -1 and the name is printed. An
// empty payload is looked up as an empty name and ends the same way.
TEST_F(GaugesTest, SecAmmoIconLooksUpItsSprite) {
  EXPECT_EQ(host.SendMessage("SecAmmoIcon", {'g', 'r', 'e', 'n', 'a', 'd', 'e', 0}), 1);
  EXPECT_EQ(Ammo().m_Icon, kSpriteGrenade);
  EXPECT_EQ(host.Console(HostChannel::kConsole), "");
  EXPECT_EQ(host.SendMessage("SecAmmoIcon", {'n', 'o', 'n', 'e', 0}), 1);
  EXPECT_EQ(Ammo().m_Icon, -1);
  EXPECT_EQ(host.SendMessage("SecAmmoIcon", {}), 1);
  EXPECT_EQ(Ammo().m_Icon, -1);
  // The console was not cleared between the two failed lookups, so both lines are expected here.
  EXPECT_EQ(host.Console(HostChannel::kConsole),
            "GetSpriteIndex: none sprite not found\nGetSpriteIndex:  sprite not found\n");
}

// Index 1 was never sent and keeps -1, so it is skipped and takes no room. The others are laid out
// from the highest index leftwards: 12, then 0, then 3.
TEST_F(GaugesTest, SecondaryAmmoDrawsRightToLeftLeftOfItsIcon) {
  host.SendMessage("SecAmmoIcon", {'g', 'r', 'e', 'n', 'a', 'd', 'e', 0});
  host.SendMessage("SecAmmoVal", {0, 3});
  host.SendMessage("SecAmmoVal", {2, 0});
  host.SendMessage("SecAmmoVal", {3, 12});
  host.ClearCalls();
  g_Hud.m_FrameTime = 0.5;
  EXPECT_EQ(Ammo().Draw(2.0f), 1);

  // Fade 200 gives alpha 200; the icon sits at (640 - 20 - 16, 480 - 96 + 20).
  const HudRgb c{200, 125, 0};
  // A number is as wide as its digits, with 10 pixels on either side of a bar. 12 covers 554 to
  // 594 and ends 10 short of the icon at 604. The bar stands at 544, 0 covers 514 to 534, the next
  // bar stands at 504, and 3 covers 474 to 494.
  const std::vector<DrawnSprite> expected = {
      Icon(kSpriteGrenade, c, 604, 404), Digit(1, c, 554, 404), Digit(2, c, 574, 404),
      Digit(0, c, 514, 404),             Digit(3, c, 474, 404),
  };
  EXPECT_EQ(Sprites(), expected);
  const std::vector<HostCall> bars = host.Calls("FillRectangle");
  ASSERT_EQ(bars.size(), 2u);
  const std::vector<HostArg> first = {HostInt(544), HostInt(404), HostInt(2),   HostInt(24),
                                      HostInt(200), HostInt(125), HostInt(0),   HostInt(200)};
  EXPECT_EQ(bars[0].args, first);
  EXPECT_EQ(std::get<long long>(bars[1].args[0]), 504);
  // The fade falls by 20 a second, here 0.5 x 20. The colour above still matches 200, so this
  // element takes its alpha before lowering the fade.
  EXPECT_EQ(Ammo().m_Fade, 190.0f);
}

// With no icon the number is placed from a fixed point near the right edge: one digit of 20 and
// the gap of 10 put the 5 at 570. The alpha does not sink below 100 once the fade has run out.
TEST_F(GaugesTest, SecondaryAmmoWithoutIconAndWhenHidden) {
  host.SendMessage("SecAmmoVal", {0, 5});
  Ammo().m_Fade = 0.0f;
  host.ClearCalls();
  Ammo().Draw(2.0f);
  const HudRgb c{100, 62, 0};  // alpha 100 once faded
  EXPECT_EQ(Sprites(), (std::vector<DrawnSprite>{Digit(5, c, 600 - 30, 408)}));

  // Either flag alone must stop the drawing before any engine call is made.
  for (int hide : {kHideWeapons, kHideAll}) {
    host.ClearCalls();
    g_Hud.m_HideFlags = hide;
    Ammo().Draw(2.0f);
    EXPECT_TRUE(host.Calls().empty()) << hide;
  }
}

// ---- armour ------------------------------------------------------------------------

TEST_F(GaugesTest, BatteryRestartsTheFadeOnlyForANewValue) {
  // The value is a short with its low byte first.
  std::vector<std::uint8_t> fifty = Short(50);
  EXPECT_EQ(host.SendMessage("Battery", fifty), 1);
  EXPECT_EQ(Battery().m_Value, 50);
  EXPECT_EQ(Battery().m_Fade, 100.0f);
  EXPECT_NE(Battery().m_Flags & kHudDrawn, 0);
  // Moved away from 100, so a restart by the repeated value would show.
  Battery().m_Fade = 30.0f;
  EXPECT_EQ(host.SendMessage("Battery", fifty), 1);
  EXPECT_EQ(Battery().m_Fade, 30.0f);

  // A message with a new value also puts the kind back to the plain suit, so a helmet set before
  // it is lost and ArmorType has to follow it.
  Battery().m_Kind = kArmorSuitHelmet;
  EXPECT_EQ(host.SendMessage("Battery", {5}), 1);  // too short: -1, back to the plain suit
  EXPECT_EQ(Battery().m_Value, -1);
  EXPECT_EQ(Battery().m_Kind, kArmorSuit);
  Battery().m_Fade = 30.0f;
  EXPECT_EQ(host.SendMessage("Battery", {}), 1);  // empty: -1 again, unchanged
  EXPECT_EQ(Battery().m_Fade, 30.0f);
}

TEST_F(GaugesTest, ArmorTypeTakesOnlyTheTwoKinds) {
  struct Case {
    std::vector<std::uint8_t> message;
    int kind;
  };
  // The cases run in order and an ignored message keeps the kind before it: 7 and the empty
  // payload, read as 255, leave 1, and 2 leaves 0. Only the first byte is read, so the 1 after the
  // 2 and the 9 after the 1 have no effect.
  const Case kCases[] = {{{1}, 1}, {{7}, 1}, {{}, 1}, {{0}, 0}, {{2, 1}, 0}, {{1, 9}, 1}};
  for (const Case& c : kCases) {
    EXPECT_EQ(host.SendMessage("ArmorType", c.message), 1);
    EXPECT_EQ(Battery().m_Kind, c.kind) << testing::PrintToString(c.message);
  }
}

TEST_F(GaugesTest, BatteryOverlaysTheEmptyIconByTheValue) {
  // Icons 40 high; the empty icon's rectangle starts at 8. x = 640 / 5, y = 480 - 24 - 12.
  struct Case {
    int value, kind;
    int overlayTop;  // -1: no overlay
    std::vector<std::pair<int, int>> digits;  // digit, x
  };
  // The overlay's top is 8 + 40 x (100 - value) / 100: 50 gives 28 and 75 gives 18. Values above
  // 100 count as 100 for the overlay, but the digits still show 150. At 0 the top would reach the
  // bottom edge, so there is no overlay.
  const Case kCases[] = {
      {0, 0, -1, {{0, 208}}},
      {50, 0, 28, {{5, 188}, {0, 208}}},
      {100, 0, 8, {{1, 168}, {0, 188}, {0, 208}}},
      {150, 0, 8, {{1, 168}, {5, 188}, {0, 208}}},
      {75, 1, 18, {{7, 188}, {5, 208}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.value);
    Battery().m_Value = c.value;
    Battery().m_Kind = c.kind;
    Battery().m_Fade = 0.0f;
    host.ClearCalls();
    EXPECT_EQ(Battery().Draw(2.0f), 1);
    const HudRgb a{100, 62, 0};
    const int full = c.kind == 0 ? kSpriteSuitFull : kSpriteSuitHelmetFull;
    const int empty = c.kind == 0 ? kSpriteSuitEmpty : kSpriteSuitHelmetEmpty;
    std::vector<DrawnSprite> expected = {Icon(full, a, 128, 444)};
    if (c.overlayTop >= 0) {
      // Screen position and rectangle top move down by the same amount, so the lower edge stays
      // put. For 50 the part from 28 down is drawn at 444 + 20.
      DrawnSprite overlay = Icon(empty, a, 128, 444 + c.overlayTop - 8);
      overlay.rect[2] = c.overlayTop;
      expected.push_back(overlay);
    }
    // Digits are right-aligned in three places at 168, 188 and 208. Leading places stay blank, but
    // a value of 0 still shows one digit.
    for (auto [d, x] : c.digits) expected.push_back(Digit(d, a, x, 444));
    EXPECT_EQ(Sprites(), expected);
  }
}

// Here the fade is lowered before the alpha is taken, unlike the secondary ammunition. 100 less
// 0.5 x 20 is 90, and 100 + 128 x 90 / 100 is cut to 215.
TEST_F(GaugesTest, BatteryFadesFromBrightToItsRestingAlpha) {
  Battery().m_Value = 5;
  struct Step {
    double frameTime;
    float fade;
    int red;  // 255 x alpha / 255
  };
  // From 100: 90 gives alpha 215; 0 gives 100.
  const Step kSteps[] = {{0.5, 90.0f, 215}, {10.0, 0.0f, 100}, {0.5, 0.0f, 100}};
  Battery().m_Fade = 150.0f;  // capped at 100 first
  // The steps continue from each other. The second would take 200 off 90 and stops at 0, and the
  // third shows that the fade stays there.
  for (const Step& s : kSteps) {
    g_Hud.m_FrameTime = s.frameTime;
    host.ClearCalls();
    Battery().Draw(2.0f);
    EXPECT_EQ(Battery().m_Fade, s.fade);
    ASSERT_FALSE(Sprites().empty());
    EXPECT_EQ(Sprites()[0].r, s.red);
  }
}

TEST_F(GaugesTest, BatteryNeedsTheSuitAndNoHealthHiding) {
  Battery().m_Value = 50;
  // Every bit but the highest. The suit is the highest bit, so no set of the other bits can stand
  // in for it.
  g_Hud.m_WeaponBits = 0x7FFFFFFF;
  Battery().Draw(2.0f);
  // The suit is put back, so only the hide flag can stop the second draw. The single check at the
  // end covers both.
  g_Hud.m_WeaponBits = static_cast<int>(0x80000000u);
  g_Hud.m_HideFlags = kHideHealth;
  Battery().Draw(2.0f);
  EXPECT_TRUE(host.Calls().empty());
}

// ---- flashlight -----------------------------------------------------------------------

TEST_F(GaugesTest, FlashlightMessagesKeepTheFractionWithinItsIcon) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> message;
    int on, raw;
    float fraction;
  };
  // The fraction is the charge over 100, held at 1, so a missing charge, read as 255, gives a full
  // bar. FlashBat carries only the charge and leaves the on state of the message before it.
  const Case kCases[] = {
      {"Flashlight", {1, 50}, 1, 50, 0.5f}, {"FlashBat", {10}, 1, 10, 0.1f},
      {"Flashlight", {0}, 0, 255, 1.0f},    {"FlashBat", {100}, 0, 100, 1.0f},
      {"Flashlight", {}, 255, 255, 1.0f},   {"FlashBat", {}, 255, 255, 1.0f},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.name << " " << testing::PrintToString(c.message));
    EXPECT_EQ(host.SendMessage(c.name, c.message), 1);
    EXPECT_EQ(Flashlight().m_On, c.on);
    EXPECT_EQ(Flashlight().m_Raw, c.raw);
    EXPECT_EQ(Flashlight().m_Fraction, c.fraction);
  }
  // The last messages left m_On at 255, so the 0 below is the work of the reset.
  g_Hud.ResetElements();
  EXPECT_EQ(Flashlight().m_On, 0);
}

// Switched on the alpha is 225, switched off it is 100. A low charge swaps the HUD colour for a
// red one, as 19 does here and 50 does not.
TEST_F(GaugesTest, FlashlightDrawsItsBarAndTurnsRedWhenLow) {
  // Icons 32 wide and high: empty at 640 - 48, beam at 640 - 16, y 16.
  struct Case {
    std::vector<std::uint8_t> message;
    HudRgb color;
    int barOffset;  // -1: no bar
  };
  // The bar offset is the used part of the 32 pixel icon, cut to a whole number: 50 gives 16, and
  // 19 gives 32 x 0.81 = 25.92, so 25. At 0 nothing of the bar is left to draw.
  const Case kCases[] = {
      {{1, 50}, {225, 141, 0}, 16},
      {{0, 50}, {100, 62, 0}, 16},
      {{1, 19}, {225, 14, 14}, 25},
      {{1, 100}, {225, 141, 0}, 0},
      {{1, 0}, {225, 14, 14}, -1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.message));
    host.SendMessage("Flashlight", c.message);
    host.ClearCalls();
    EXPECT_EQ(Flashlight().Draw(2.0f), 1);
    std::vector<DrawnSprite> expected = {Icon(kSpriteFlashEmpty, c.color, 592, 16)};
    // The beam belongs to the on state only, and it is drawn between the empty icon and the bar.
    if (c.message[0] != 0) expected.push_back(Icon(kSpriteFlashBeam, c.color, 624, 16));
    if (c.barOffset >= 0) {
      // Position and left edge of the rectangle shift together, so the remaining part of the full
      // icon covers the same pixels of the empty one.
      DrawnSprite bar = Icon(kSpriteFlashFull, c.color, 592 + c.barOffset, 16);
      bar.rect[0] += c.barOffset;
      expected.push_back(bar);
    }
    EXPECT_EQ(Sprites(), expected);
  }
}

TEST_F(GaugesTest, FlashlightIsHiddenByFlagsSuitAndInEyeObserving) {
  host.SendMessage("Flashlight", {1, 50});
  struct Case {
    int hide, weaponBits, observerMode;
  };
  // Each case breaks a single condition and keeps the others met, so every one is shown to be
  // enough alone.
  const Case kCases[] = {{kHideFlashlight, static_cast<int>(0x80000000u), 0},
                         {kHideAll, static_cast<int>(0x80000000u), 0},
                         {0, 1, 0},
                         {0, static_cast<int>(0x80000000u), 4}};
  for (const Case& c : kCases) {
    g_Hud.m_HideFlags = c.hide;
    g_Hud.m_WeaponBits = c.weaponBits;
    g_ObserverMode = c.observerMode;
    Flashlight().Draw(2.0f);
  }
  EXPECT_TRUE(host.Calls().empty());
  g_Hud.m_HideFlags = 0;
  // Mode 3 does not hide the flashlight as mode 4 does: the empty icon, the beam and the bar are
  // all drawn.
  g_ObserverMode = 3;
  g_Hud.m_WeaponBits = static_cast<int>(0x80000000u);
  Flashlight().Draw(2.0f);
  EXPECT_EQ(Sprites().size(), 3u);
}

// ---- geiger counter -------------------------------------------------------------------

std::vector<int> g_Rands;
// Place of the next scripted value, and so also the number of values taken since it was last set
// to 0.
std::size_t g_RandNext;

// Gives the scripted values in order. Past the end it returns 0 and leaves the index where it is.
int ScriptedRand() { return g_RandNext < g_Rands.size() ? g_Rands[g_RandNext++] : 0; }

TEST_F(GaugesTest, GeigerShowsUpToByte250) {
  struct Case {
    std::vector<std::uint8_t> message;
    int range;
    bool drawn;
  };
  // The range is the byte times 4, so 250 gives 1000, the last one shown. A missing byte reads as
  // 255 and gives 1020, which hides the counter.
  const Case kCases[] = {{{200}, 800, true}, {{250}, 1000, true}, {{251}, 1004, false},
                         {{0}, 0, true},     {{}, 1020, false}};
  for (const Case& c : kCases) {
    EXPECT_EQ(host.SendMessage("Geiger", c.message), 1);
    EXPECT_EQ(Geiger().m_Range, c.range);
    EXPECT_EQ((Geiger().m_Flags & kHudDrawn) != 0, c.drawn);
  }
}

// The first random number decides whether there is a click: its low 7 bits must be below the
// chance. The numbers after it choose the sample, which is 1 plus their sum in these cases: 1 and
// 1 give geiger3, 0 and 1 give geiger2. More possible clicks take one more number.
TEST_F(GaugesTest, GeigerClicksByChanceOfItsRange) {
  struct Case {
    int range;
    std::vector<int> rands;
    const char* sample;  // "" for no click
    std::size_t randsUsed;
  };
  const Case kCases[] = {
      {800, {1, 1}, "player/geiger2.wav", 2},      // chance 2 of 128, two clicks
      {800, {2}, "", 1},
      {601, {0x181, 0}, "player/geiger1.wav", 2},  // only the low 7 bits count
      {450, {7, 1, 1}, "player/geiger3.wav", 3},   // chance 8, three clicks
      {100, {79, 0, 1}, "player/geiger2.wav", 3},  // above 75: chance 80
      {100, {80}, "", 1},
      {50, {94, 1}, "player/geiger2.wav", 2},      // 50 or less: chance 95, two clicks
      {0, {}, "", 0},
      {801, {}, "", 0},
  };
  UTIL_SetRandFunc(ScriptedRand);
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.range << " " << testing::PrintToString(c.rands));
    g_Rands = c.rands;
    g_RandNext = 0;
    // Set directly because a message can only give multiples of 4, and limits such as 601, 801 and
    // 50 are not.
    Geiger().m_Range = c.range;
    host.ClearCalls();
    // The queued value must come back as the volume of the sound, which ties the two engine calls
    // together.
    host.QueueRandomFloat(0.75f);
    EXPECT_EQ(Geiger().Draw(2.0f), 1);
    EXPECT_EQ(g_RandNext, c.randsUsed);
    const std::vector<HostCall> volume = host.Calls("RandomFloat");
    const std::vector<HostCall> sounds = host.Calls("PlaySoundByName");
    // At range 0 and above 800 neither random source is touched.
    if (c.randsUsed == 0) {
      EXPECT_TRUE(volume.empty());
      continue;
    }
    // The volume is asked for before the chance is known, so there is one request even when no
    // click follows.
    ASSERT_EQ(volume.size(), 1u);
    EXPECT_EQ(volume[0].args, (std::vector<HostArg>{HostFloat(0.25f), HostFloat(25.0f)}));
    if (c.sample[0] == '\0') {
      EXPECT_TRUE(sounds.empty());
    } else {
      ASSERT_EQ(sounds.size(), 1u);
      EXPECT_EQ(sounds[0].args, (std::vector<HostArg>{HostText(c.sample), HostFloat(0.75f)}));
    }
  }
}

// ---- train ------------------------------------------------------------------------------

TEST_F(GaugesTest, TrainShowsWhileAPositionIsSet) {
  struct Case {
    std::vector<std::uint8_t> message;
    int position;
    bool drawn;
  };
  // Only 0 hides the train. A missing byte reads as 255, which counts as a position, and bytes
  // after the first are not read.
  const Case kCases[] = {{{3}, 3, true}, {{0}, 0, false}, {{}, 255, true}, {{1, 9}, 1, true}};
  for (const Case& c : kCases) {
    EXPECT_EQ(host.SendMessage("Train", c.message), 1);
    EXPECT_EQ(Train().m_Position, c.position);
    EXPECT_EQ((Train().m_Flags & kHudDrawn) != 0, c.drawn);
  }
}

TEST_F(GaugesTest, TrainDrawsTheFrameOfItsPosition) {
  host.SetSpriteSize("sprites/640_train.spr", 96, 48);
  struct Case {
    int position;
    int frame;  // -1: nothing drawn
  };
  // The frame is the position less one. Positions above 5 have no frame, so 6 and 255 draw nothing
  // although the element is active.
  const Case kCases[] = {{1, 0}, {3, 2}, {5, 4}, {6, -1}, {255, -1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.position);
    Train().m_Position = c.position;
    host.ClearCalls();
    EXPECT_EQ(Train().Draw(2.0f), 1);
    const std::vector<DrawnSprite> drawn = Sprites();
    if (c.frame < 0) {
      EXPECT_TRUE(drawn.empty());
      continue;
    }
    // The division is in whole numbers: 96 / 4 is 24 and 640 / 3 is 213, together 237.
    ASSERT_EQ(drawn.size(), 1u);
    // x = 96 / 4 + 640 / 3, y = 480 - 24 - 48, whole frame, HUD colour.
    EXPECT_EQ(drawn[0], (DrawnSprite{drawn[0].handle, kHud.r, kHud.g, kHud.b, c.frame, 237, 408, {}}));
  }
  // Loaded on the first draw only, and again after a video mode change.
  host.ClearCalls();
  // The loop above has already drawn once, so the sprite must be at hand here without another
  // load.
  Train().m_Position = 2;
  Train().Draw(2.0f);
  EXPECT_TRUE(host.Calls("LoadSprite").empty());
  // After this the old handle no longer counts. The load itself waits for the next Draw.
  Train().VidInit();
  Train().Draw(2.0f);
  ASSERT_EQ(host.Calls("LoadSprite").size(), 1u);
  EXPECT_EQ(std::get<std::string>(host.Calls("LoadSprite")[0].args[0]), "sprites/640_train.spr");
}

}  // namespace
