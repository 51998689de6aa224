// The progress bar at 640 x 480: the timed bar of "BarTime" and "BarTime2"
// with its fill and when it hides, and the bot progress states with their
// caption, kept fraction and localised text.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "localize.h"
#include "round_fixture.h"

namespace {

using Rects = std::vector<std::vector<long long>>;

class ProgressBarTest : public RoundFixture {
 protected:
  // The outlined box of the timed bar and its fill of the given width.
  static Rects TimedBar(long long fill) {
    return {{161, 320, 319, 1, 255, 140, 0, 255},
            {160, 320, 1, 9, 255, 140, 0, 255},
            {479, 321, 1, 9, 255, 140, 0, 255},
            {160, 329, 319, 1, 255, 140, 0, 255},
            {162, 322, fill, 6, 255, 140, 0, 255}};
  }
  // The same under a caption (16-pixel characters): the box is H/30 high.
  static Rects CaptionBar(long long fill) {
    return {{161, 256, 319, 1, 255, 140, 0, 255},
            {160, 256, 1, 15, 255, 140, 0, 255},
            {479, 257, 1, 15, 255, 140, 0, 255},
            {160, 271, 319, 1, 255, 140, 0, 255},
            {162, 258, fill, 12, 255, 140, 0, 255}};
  }
  static std::vector<std::uint8_t> BotProgress(int kind, int percentage, const std::string& caption) {
    std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(kind),
                                       static_cast<std::uint8_t>(percentage)};
    AppendString(bytes, caption);
    return bytes;
  }
  std::string DrawnText() const {
    std::string text;
    for (const DrawnChar& c : DrawnChars()) text += static_cast<char>(c.ch);
    return text;
  }
  bool Shown() const { return g_Hud.m_ProgressBar.m_Flags == kHudDrawn; }
};

TEST_F(ProgressBarTest, BarTimeFillsOverItsDurationAndHidesAfterTheEnd) {
  ASSERT_EQ(host.SendMessage("BarTime", Short(10)), 1);
  EXPECT_TRUE(Shown());
  Frame(6.0f);
  EXPECT_EQ(Fills("FillRectangleBlend"), (Rects{{160, 320, 320, 10, 0, 0, 0, 153}}));
  EXPECT_EQ(Fills(), TimedBar(158));
  // Past the end the bar is drawn full once, then hidden.
  Frame(11.5f);
  EXPECT_EQ(Fills(), TimedBar(316));
  Frame(12.0f);
  EXPECT_TRUE(host.Calls().empty());
  EXPECT_FALSE(Shown());
}

TEST_F(ProgressBarTest, BarTimeWithoutDurationOrWithZeroHides) {
  ASSERT_EQ(host.SendMessage("BarTime", {}), 1);
  EXPECT_EQ(g_Hud.m_ProgressBar.m_Duration, -1);
  Frame(2.0f);
  EXPECT_EQ(Fills(), TimedBar(0));  // an empty bar, never a negative fill
  Frame(3.0f);
  EXPECT_FALSE(Shown());
  EXPECT_TRUE(host.Calls().empty());

  ASSERT_EQ(host.SendMessage("BarTime", Short(0)), 1);
  Frame(4.0f);
  EXPECT_FALSE(Shown());
  EXPECT_TRUE(host.Calls().empty());
}

TEST_F(ProgressBarTest, NonFiniteTimesDrawAnEmptyOrFullBarAndThenHide) {
  for (float time : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
    g_Hud.m_Time = 1.0f;
    ASSERT_EQ(host.SendMessage("BarTime", Short(10)), 1);
    Frame(time);
    EXPECT_EQ(Fills(), TimedBar(time == time ? 316 : 0)) << time;
    Frame(time);
    EXPECT_FALSE(Shown()) << time;
  }
}

TEST_F(ProgressBarTest, BarTime2ResumesAtItsStartPercentage) {
  std::vector<std::uint8_t> message = Short(10);
  Append(message, Short(50));
  ASSERT_EQ(host.SendMessage("BarTime2", message), 1);
  Frame(2.0f);  // half done at the start, one of ten seconds since
  EXPECT_EQ(Fills(), TimedBar(189));
  Frame(6.0f);
  EXPECT_EQ(Fills(), TimedBar(316));
  Frame(6.5f);
  EXPECT_TRUE(Shown());
  Frame(7.0f);
  EXPECT_FALSE(Shown());
}

TEST_F(ProgressBarTest, BarTime2OutsideZeroToHundredPercentHidesAtOnce) {
  for (int percentage : {150, -1}) {
    std::vector<std::uint8_t> message = Short(10);
    if (percentage >= 0) Append(message, Short(percentage));
    ASSERT_EQ(host.SendMessage("BarTime2", message), 1);
    Frame(2.0f);
    EXPECT_FALSE(Shown()) << percentage;
    EXPECT_TRUE(host.Calls().empty()) << percentage;
  }
}

TEST_F(ProgressBarTest, BotProgressShowsItsCaptionAndKeepsTheLargestFraction) {
  ASSERT_EQ(host.SendMessage("BotProgress", BotProgress(0, 60, "Analyzing")), 1);
  Frame(2.0f);
  EXPECT_EQ(DrawnText(), "Analyzing");
  ASSERT_FALSE(DrawnChars().empty());
  EXPECT_EQ(DrawnChars()[0], (DrawnChar{160, 'A', 255, 160, 0}));
  EXPECT_EQ(Fills("FillRectangleBlend"), (Rects{{160, 256, 320, 16, 0, 0, 0, 153}}));
  EXPECT_EQ(Fills(), CaptionBar(189));

  ASSERT_EQ(host.SendMessage("BotProgress", BotProgress(0, 40, "Analyzing")), 1);
  EXPECT_FLOAT_EQ(g_Hud.m_ProgressBar.m_Fraction, 0.6f);
  // Kind 1 starts again from 0 under the same caption.
  ASSERT_EQ(host.SendMessage("BotProgress", {1}), 1);
  Frame(3.0f);
  EXPECT_EQ(DrawnText(), "Analyzing");
  EXPECT_EQ(Fills(), CaptionBar(0));
  ASSERT_EQ(host.SendMessage("BotProgress", BotProgress(0, 40, "Analyzing")), 1);
  EXPECT_FLOAT_EQ(g_Hud.m_ProgressBar.m_Fraction, 0.4f);
}

TEST_F(ProgressBarTest, BotProgressOfAnotherKindHidesAndDropsTheCaption) {
  for (int kind : {2, 255}) {
    ASSERT_EQ(host.SendMessage("BotProgress", BotProgress(0, 60, "Analyzing")), 1);
    std::vector<std::uint8_t> message;
    if (kind != 255) message.push_back(static_cast<std::uint8_t>(kind));
    ASSERT_EQ(host.SendMessage("BotProgress", message), 1);
    EXPECT_FALSE(Shown()) << kind;
    EXPECT_EQ(g_Hud.m_ProgressBar.m_Caption, nullptr);
    EXPECT_EQ(g_Hud.m_ProgressBar.m_CaptionBuffer[0], '\0');
    Frame(2.0f);
    EXPECT_TRUE(host.Calls().empty()) << kind;
  }
}

TEST_F(ProgressBarTest, BotProgressCaptionIsLocalisedAndBounded) {
  Localize_AddString("Bot_Analyze", "Analysing the map");
  struct Case {
    std::string caption;
    std::string shown;
  };
  const Case kCases[] = {
      {"#Bot_Analyze", "Analysing the map"},
      {"#Not_A_Token", "Not_A_Token"},
      {std::string(300, 'w'), std::string(255, 'w')},
  };
  for (const Case& c : kCases) {
    ASSERT_EQ(host.SendMessage("BotProgress", BotProgress(0, 10, c.caption)), 1);
    EXPECT_STREQ(g_Hud.m_ProgressBar.m_Caption, c.shown.c_str());
  }
  // A caption wider than the screen stops at its right edge: 60 characters of 8 pixels.
  Frame(2.0f);
  EXPECT_EQ(DrawnText(), std::string(60, 'w'));
  g_Hud.m_ProgressBar.Reset();
  Localize_Shutdown();
}

TEST_F(ProgressBarTest, EmptyCaptionDrawsNoBarAndHides) {
  ASSERT_EQ(host.SendMessage("BotProgress", BotProgress(0, 50, "")), 1);
  Frame(2.0f);
  // Without a caption the bot's bar has duration 0, so it goes away.
  EXPECT_FALSE(Shown());
  EXPECT_TRUE(host.Calls().empty());
}

TEST_F(ProgressBarTest, ResetHudHidesTheBar) {
  ASSERT_EQ(host.SendMessage("BotProgress", BotProgress(0, 60, "Analyzing")), 1);
  ASSERT_EQ(host.SendMessage("ResetHUD", {}), 1);
  EXPECT_FALSE(Shown());
  EXPECT_EQ(g_Hud.m_ProgressBar.m_Caption, nullptr);
  EXPECT_EQ(g_Hud.m_ProgressBar.m_Fraction, 0.0f);
}

}  // namespace
