// The message of the day against the stand-in: pieces collected into one
// text shown once complete, its line count and longest line, the box and the
// lines of short and scrolling texts, the web-page rule, cl_hide_motd and the
// cap on the text's length.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "overlays_fixture.h"

namespace {

using Lines = std::vector<std::pair<long long, std::string>>;
using Fills = std::vector<std::vector<long long>>;

class MotdTest : public OverlayFixture {
 protected:
  CHudMOTD& Motd() { return g_Hud.m_MOTD; }

  void Draw() {
    host.ClearCalls();
    Motd().Draw(1.0f);
  }

  // "line 0" to "line <count - 1>", one a line.
  static std::string Numbered(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += (i != 0 ? "\nline " : "line ") + std::to_string(i);
    return text;
  }
};

TEST_F(MotdTest, PiecesAreCollectedAndShownOnceComplete) {
  struct Case {
    const char* what;
    std::vector<std::string> pieces;  // the last one is final
    std::string text;
    int lines, longest;
  } kCases[] = {
      {"one piece", {"ab\nabcdef"}, "ab\nabcdef", 2, 7},
      {"a longer first line", {"abcd\na\nab"}, "abcd\na\nab", 3, 4},
      {"three pieces", {"Wel", "come\nto", " the server"}, "Welcome\nto the server", 2, 14},
      {"an empty piece on the way", {"ab", "", "c"}, "abc", 1, 3},
      {"a closing line feed", {"ab\n"}, "ab\n", 2, 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Motd().Reset();
    for (std::size_t i = 0; i + 1 < c.pieces.size(); ++i) {
      EXPECT_EQ(SendMotd(0, c.pieces[i]), 1);
      EXPECT_FALSE(Motd().IsShown());
    }
    EXPECT_EQ(SendMotd(1, c.pieces.back()), 1);
    EXPECT_TRUE(Motd().IsShown());
    EXPECT_EQ(Motd().m_Text.Get(), c.text);
    EXPECT_EQ(Motd().m_LineCount, c.lines);
    EXPECT_EQ(Motd().m_LongestLine, c.longest);
  }
}

TEST_F(MotdTest, ANewMessageAfterAShownOneStartsANewText) {
  ASSERT_EQ(SendMotd(1, "old"), 1);
  ASSERT_EQ(SendMotd(0, "new"), 1);
  EXPECT_FALSE(Motd().IsShown());
  ASSERT_EQ(SendMotd(1, " text"), 1);
  EXPECT_EQ(Motd().m_Text.Get(), std::string("new text"));
}

TEST_F(MotdTest, ShortTextIsCentredInItsBox) {
  ASSERT_EQ(SendMotd(1, "ab\nabcdef"), 1);
  Draw();
  // 7 characters of 8 pixels and 2 lines of 13: left 292, top 227.
  EXPECT_EQ(Ints("FillRectangleBlend"), (Fills{{287, 222, 66, 36, 0, 0, 0, 153}}));
  EXPECT_EQ(Ints("FillRectangle"), (Fills{{288, 222, 65, 1, 255, 140, 0, 255},
                                          {287, 222, 1, 35, 255, 140, 0, 255},
                                          {352, 223, 1, 35, 255, 140, 0, 255},
                                          {287, 257, 65, 1, 255, 140, 0, 255}}));
  EXPECT_EQ(DrawnLines(), (Lines{{227, "ab"}, {240, "abcdef"}}));
  const HostCall first = host.Calls("DrawCharacter").front();
  EXPECT_EQ(std::get<long long>(first.args[0]), 292);
  EXPECT_EQ(std::get<long long>(first.args[3]), 255);
  EXPECT_EQ(std::get<long long>(first.args[4]), 180);
  EXPECT_EQ(std::get<long long>(first.args[5]), 0);
}

TEST_F(MotdTest, AnEmptyTextDrawsOnlyTheBox) {
  ASSERT_EQ(host.SendMessage("MOTD", {}), 1);  // final defaults to 255
  ASSERT_TRUE(Motd().IsShown());
  Draw();
  EXPECT_EQ(Ints("FillRectangleBlend"), (Fills{{315, 228, 10, 23, 0, 0, 0, 153}}));
  EXPECT_TRUE(host.Calls("DrawCharacter").empty());
}

TEST_F(MotdTest, LongTextScrollsInsideABoxFrom30To410) {
  ASSERT_EQ(SendMotd(1, Numbered(100)), 1);
  ASSERT_EQ(Motd().m_LongestLine, 8);  // "line 99" and its line feed
  Draw();
  EXPECT_EQ(Ints("FillRectangleBlend"), (Fills{{283, 25, 74, 390, 0, 0, 0, 153}}));
  Lines lines = DrawnLines();
  ASSERT_EQ(lines.size(), 28u);  // 37, 50, ... 388: a line ends at 410 at the latest
  EXPECT_EQ(lines.front(), (std::pair<long long, std::string>{37, "line 0"}));
  EXPECT_EQ(lines.back(), (std::pair<long long, std::string>{388, "line 27"}));
  // The first line eases up to 34..36 below the top.
  EXPECT_EQ(Motd().m_ScrollPos, -1.0f);

  // Scrolled into the middle: the lines above 30 and below 410 are skipped.
  Motd().m_ScrollPos = -500.0f;
  Draw();
  lines = DrawnLines();
  ASSERT_EQ(lines.size(), 29u);
  EXPECT_EQ(lines.front(), (std::pair<long long, std::string>{31, "line 38"}));
  EXPECT_EQ(lines.back(), (std::pair<long long, std::string>{395, "line 66"}));
  EXPECT_EQ(Motd().m_ScrollPos, -500.0f);

  // Past either end the position eases back by a third of the overshoot.
  Motd().m_ScrollPos = -2000.0f;
  Draw();
  EXPECT_TRUE(DrawnLines().empty());
  EXPECT_EQ(Motd().m_ScrollPos, -2000.0f + 347.0f);  // (480 - 1300 + 1963 - 100) / 3
  for (int i = 0; i < 40; ++i) Draw();
  lines = DrawnLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().second, "line 99");
  EXPECT_LE(lines.back().first + 13, 410);

  Motd().m_ScrollPos = 300.0f;
  for (int i = 0; i < 40; ++i) Draw();
  lines = DrawnLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front().second, "line 0");
  EXPECT_GE(lines.front().first, 34);
  EXPECT_LE(lines.front().first, 36);

  // Any position the mouse leaves stays defined.
  for (float wild : {3.0e38f, -3.0e38f}) {
    Motd().m_ScrollPos = wild;
    Draw();
    EXPECT_EQ(Ints("FillRectangleBlend").size(), 1u);
  }
}

TEST_F(MotdTest, WideTextKeepsThirtyPixelsFromTheEdges) {
  ASSERT_EQ(SendMotd(1, std::string(100, 'w')), 1);
  Draw();
  // 800 pixels of text: left 30, clipped at 610, so the box is 580 + 10 wide.
  EXPECT_EQ(Ints("FillRectangleBlend"), (Fills{{25, 228, 590, 23, 0, 0, 0, 153}}));
  const Lines lines = DrawnLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].second, std::string(72, 'w'));  // 30 + 72 x 8 = 606; one more passes 610
}

TEST_F(MotdTest, AWebPageTurnsTheElementOffUntilTheHudResets) {
  struct Case {
    const char* what;
    std::vector<std::string> pieces;
    bool webPage;
  } kCases[] = {
      {"in one piece", {"<html><!DOCTYPE HTML><body>"}, true},
      {"split over two pieces", {"intro <!DOCTYPE", " HTML> rest"}, true},
      {"in other case", {"<!doctype html>"}, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(host.SendMessage("ResetHUD", {}), 1);
    for (const std::string& piece : c.pieces) EXPECT_EQ(SendMotd(0, piece), 1);
    EXPECT_EQ(SendMotd(1, ""), 1);
    EXPECT_EQ(Motd().IsShown(), !c.webPage);
    EXPECT_EQ(Motd().m_WebPage, c.webPage ? 1 : 0);
    EXPECT_EQ(Motd().m_Text.IsEmpty(), c.webPage);
  }
  // Ignored until a HUD reset.
  EXPECT_EQ(host.SendMessage("ResetHUD", {}), 1);
  ASSERT_EQ(SendMotd(1, "<!DOCTYPE HTML>"), 1);
  EXPECT_EQ(SendMotd(1, "plain"), 1);
  EXPECT_FALSE(Motd().IsShown());
  EXPECT_EQ(host.SendMessage("ResetHUD", {}), 1);
  EXPECT_EQ(SendMotd(1, "plain"), 1);
  EXPECT_TRUE(Motd().IsShown());
}

TEST_F(MotdTest, HideSettingIgnoresTheTextAndClosesAShownBox) {
  host.SetCvar("cl_hide_motd", "1");
  EXPECT_EQ(SendMotd(1, "hidden"), 1);
  EXPECT_FALSE(Motd().IsShown());
  EXPECT_TRUE(Motd().m_Text.IsEmpty());

  host.SetCvar("cl_hide_motd", "0");
  ASSERT_EQ(SendMotd(1, "shown"), 1);
  ASSERT_TRUE(Motd().IsShown());
  host.SetCvar("cl_hide_motd", "1");
  Draw();
  EXPECT_TRUE(host.Calls().empty());
  EXPECT_FALSE(Motd().IsShown());
  EXPECT_TRUE(Motd().m_Text.IsEmpty());
}

TEST_F(MotdTest, TextStopsAt64KiBWithOneNotice) {
  const std::string full(2047, 'a');  // the longest piece a message carries
  for (int i = 0; i < 40; ++i) ASSERT_EQ(SendMotd(0, full), 1);
  ASSERT_EQ(SendMotd(1, "tail"), 1);
  EXPECT_TRUE(Motd().IsShown());
  EXPECT_EQ(Motd().m_Text.Length(), kMotdMaxText);
  EXPECT_EQ(Motd().m_LongestLine, kMotdMaxText);
  EXPECT_EQ(host.Console(HostChannel::kConsole),
            "CHudMOTD: message of the day longer than 65536 bytes, the rest is dropped\n");
  Draw();
  EXPECT_EQ(DrawnLines().size(), 1u);

  // The cut does not split a UTF-8 sequence: 31 bytes are left for two-byte characters.
  Motd().Reset();
  host.ClearConsole();
  for (int i = 0; i < 32; ++i) ASSERT_EQ(SendMotd(0, full), 1);
  ASSERT_EQ(SendMotd(0, "b"), 1);
  std::string accents;
  for (int i = 0; i < 100; ++i) accents += "\xC3\xA9";
  ASSERT_EQ(SendMotd(0, accents), 1);
  // The byte the cut left free takes nothing of a later piece: the text is not spliced.
  ASSERT_EQ(SendMotd(1, "x"), 1);
  const std::string text = Motd().m_Text.Get();
  ASSERT_EQ(text.size(), 32u * 2047u + 1u + 30u);
  EXPECT_EQ(text.substr(text.size() - 2), "\xC3\xA9");
  EXPECT_EQ(host.Console(HostChannel::kConsole).empty(), false);

  // A new text after the full one is collected anew.
  ASSERT_EQ(SendMotd(1, "short"), 1);
  EXPECT_EQ(Motd().m_Text.Get(), std::string("short"));
}

}  // namespace
