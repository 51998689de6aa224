// The round timer at 640 x 480: the stopwatch, minutes, colon and seconds for
// one and two minute digits, the blink of the last 20 seconds, a run-out
// clock, a missing stopwatch and the states that hide it.
#include <gtest/gtest.h>

#include <vector>

#include "round_fixture.h"

namespace {

class RoundTimerTest : public RoundFixture {
 protected:
  // The clock at alpha 100 of the HUD orange and of the blink red.
  static constexpr HudRgb kOrange = {100, 62, 0};
  static constexpr HudRgb kRed = {100, 6, 6};

  void StartRound(int seconds) { ASSERT_EQ(host.SendMessage("RoundTime", Short(seconds)), 1); }

  // The digits' colour of the last frame.
  HudRgb DrawnColor() const {
    const std::vector<DrawnSprite> s = Sprites();
    if (s.empty()) return {-1, -1, -1};
    return {static_cast<int>(s[0].r), static_cast<int>(s[0].g), static_cast<int>(s[0].b)};
  }
};

TEST_F(RoundTimerTest, NineAndTenMinutesKeepTheColonAndSecondsInPlace) {
  struct Case {
    int roundTime;
    std::vector<DrawnSprite> minutes;
    int tens, units;
  };
  // Digits are drawn from the right.
  // Round start at HUD time 1, drawn at 2: one second has gone.
  const Case kCases[] = {
      {599, {Digit(9, kOrange, 311, 444)}, 5, 8},
      {630, {Digit(0, kOrange, 311, 444), Digit(1, kOrange, 291, 444)}, 2, 9},
  };
  for (const Case& c : kCases) {
    StartRound(c.roundTime);
    Frame(2.0f);
    std::vector<DrawnSprite> expected = {Icon(kSpriteStopwatch, kOrange, 259, 444)};
    expected.insert(expected.end(), c.minutes.begin(), c.minutes.end());
    expected.push_back(Digit(c.units, kOrange, 361, 444));
    expected.push_back(Digit(c.tens, kOrange, 341, 444));
    EXPECT_EQ(Sprites(), expected) << c.roundTime;
    const std::vector<std::vector<long long>> colon = {{336, 450, 2, 2, 100, 62, 0, 100},
                                                       {336, 462, 2, 2, 100, 62, 0, 100}};
    EXPECT_EQ(Fills(), colon) << c.roundTime;
    EXPECT_EQ(g_Hud.m_Timer.m_RightEdge, 381);
    g_Hud.m_Time = 1.0f;
  }
}

TEST_F(RoundTimerTest, LastTwentySecondsBlinkBetweenRedAndTheHudColour) {
  StartRound(21);
  Frame(1.5f);  // 20 s left; half a second has passed, so the red state flips at once
  EXPECT_EQ(DrawnColor(), kOrange);
  // Frames 0.06 s apart: the state flips once the accumulator passes 0.1 s.
  const HudRgb kExpected[] = {kOrange, kRed, kRed, kOrange, kOrange, kRed};
  float time = 1.5f;
  for (const HudRgb& c : kExpected) {
    time += 0.06f;
    Frame(time);
    EXPECT_EQ(DrawnColor(), c) << time;
  }
}

TEST_F(RoundTimerTest, MoreThanTwentySecondsStayInTheHudColour) {
  StartRound(30);
  for (float time = 1.1f; time < 2.0f; time += 0.06f) {
    Frame(time);
    EXPECT_EQ(DrawnColor(), kOrange) << time;
  }
}

TEST_F(RoundTimerTest, RunOutClockShowsZeroAndKeepsBlinking) {
  StartRound(5);
  Frame(100.0f);  // the long first frame flips the blink state
  const std::vector<DrawnSprite> expected = {
      Icon(kSpriteStopwatch, kOrange, 259, 444), Digit(0, kOrange, 311, 444),
      Digit(0, kOrange, 361, 444), Digit(0, kOrange, 341, 444)};
  EXPECT_EQ(Sprites(), expected);
  Frame(100.12f);
  EXPECT_EQ(DrawnColor(), kRed);
  Frame(100.24f);
  EXPECT_EQ(DrawnColor(), kOrange);
}

TEST_F(RoundTimerTest, MissingStopwatchLeavesNoGapAndStillDrawsTheDigits) {
  host.AddFile("sprites/hud.txt", GaugeHudTxt());
  g_Hud.Init();
  g_Hud.VidInit();
  EXPECT_EQ(g_Hud.m_Timer.m_StopwatchIndex, -1);
  StartRound(599);
  Frame(2.0f);
  // Without the 32-pixel stopwatch the clock is centred 16 further right and
  // its digits follow the empty sprite directly.
  const std::vector<DrawnSprite> expected = {
      {0, 100, 62, 0, 0, 275, 444, {0, 0, 0, 0}}, Digit(9, kOrange, 295, 444),
      Digit(8, kOrange, 345, 444), Digit(5, kOrange, 325, 444)};
  EXPECT_EQ(Sprites(), expected);
}

TEST_F(RoundTimerTest, ShowTimerAloneShowsTheClockAndNothingHidesIt) {
  EXPECT_EQ(g_Hud.m_Timer.m_Flags, 0);
  Frame(2.0f);
  EXPECT_TRUE(Sprites().empty());
  EXPECT_EQ(host.SendMessage("ShowTimer", {}), 1);
  EXPECT_EQ(g_Hud.m_Timer.m_Flags, kHudDrawn);
  Frame(3.0f);
  EXPECT_EQ(Sprites().size(), 4u);
  Frame(10000.0f);
  EXPECT_EQ(g_Hud.m_Timer.m_Flags, kHudDrawn);
}

TEST_F(RoundTimerTest, HiddenByHideFlagsNoSuitAndInEyeObserving) {
  struct Case {
    int hideFlags;
    bool suit;
    int observerMode;
    bool drawn;
  };
  const Case kCases[] = {{0, true, 0, true},    {kHideAll, true, 0, false},
                         {kHideTimer, true, 0, false}, {kHideMoney, true, 0, true},
                         {0, false, 0, false},  {0, true, 4, false},
                         {0, true, 3, true}};
  StartRound(100);
  for (const Case& c : kCases) {
    g_Hud.m_HideFlags = c.hideFlags;
    g_Hud.m_WeaponBits = c.suit ? static_cast<int>(0x80000000u) : 0;
    g_ObserverMode = c.observerMode;
    // The whole-HUD flag lets only the scoreboard draw: the timer's own Draw is asked.
    host.ClearCalls();
    g_Hud.m_Timer.Draw(2.0f);
    EXPECT_EQ(!Sprites().empty(), c.drawn) << c.hideFlags << " " << c.suit << " " << c.observerMode;
  }
}

TEST_F(RoundTimerTest, ShortRoundTimeMessageCountsFromMinusOne) {
  EXPECT_EQ(host.SendMessage("RoundTime", {7}), 1);
  EXPECT_EQ(g_Hud.m_Timer.m_RoundTime, -1);
  EXPECT_EQ(g_Hud.m_Timer.m_Flags, kHudDrawn);
  Frame(2.0f);
  EXPECT_EQ(Sprites().size(), 4u);
}

}  // namespace
