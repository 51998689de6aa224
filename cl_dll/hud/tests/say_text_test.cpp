// CHudSayText: the chat formats per team and dead state, the speaker's name
// and colour, the console echo, wrapping, scrolling and drawing; and the chat
// destinations of "TextMsg".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "say_text.h"
#include "text_fixture.h"

namespace {

// Drives the chat area either through "SayText" and "TextMsg" payloads or by calling PrintLine
// directly, then checks what came out in the stored lines, the console and the recorded host
// calls. Each case starts with player 2 as Bob of the Counter-Terrorists, since the messages
// mostly leave the name empty and rely on it being filled in from that slot. Health 100 makes the
// local player a living one, so dead chat is held back until a case sends health 0 or sets an
// observer mode. Frame has to run before Pieces can show how a stored line was split and coloured.
class SayTextTest : public TextFixture {
 protected:
  void SetUp() override {
    TextFixture::SetUp();
    host.SetPlayer(2, "Bob");
    g_PlayerHudInfo[2].team = kTeamCt;
    host.SendMessage("Health", {100});
  }
  int SayText(int player, const std::vector<std::string>& strings) {
    return host.SendMessage("SayText", Strings({static_cast<std::uint8_t>(player)}, strings));
  }
  // Copies empty slots too, so a comparison with the whole vector also proves that no stray text
  // is left below the last line.
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (int i = 0; i < kSayLines; ++i) out.emplace_back(g_SayLines[i]);
    return out;
  }
  // (colour, x, text) of each console string drawn, with the colour set before it.
  struct Piece {
    double r, g, b;
    long long x, y;
    std::string text;
    bool operator==(const Piece&) const = default;
  };
  // Walks the calls in order and carries the latest colour forward, so a line with a coloured name
  // and an orange message gives two pieces. A string drawn before any colour was set would show up
  // as -1, -1, -1.
  std::vector<Piece> Pieces() const {
    std::vector<Piece> out;
    double r = -1, g = -1, b = -1;
    for (const HostCall& c : host.Calls()) {
      if (c.name == "SetTextColor") {
        r = std::get<double>(c.args[0]);
        g = std::get<double>(c.args[1]);
        b = std::get<double>(c.args[2]);
      } else if (c.name == "DrawConsoleString") {
        out.push_back({r, g, b, std::get<long long>(c.args[0]), std::get<long long>(c.args[1]),
                       std::get<std::string>(c.args[2])});
      }
    }
    return out;
  }
  // The host records colours as doubles. 0.6f widened to double is not the literal 0.6, so
  // expected values must take the same route to compare equal.
  static double F(float f) { return static_cast<double>(f); }
};

TEST_F(SayTextTest, TeamChatShowsTheNameInTeamColourAndTheMessageInOrange) {
  EXPECT_EQ(SayText(2, {"#Tacops_Chat_CT", "", "hello"}), 1);
  // The byte 3 starts the name's colour and 1 returns to orange; neither reaches the console. The
  // prefix is 26 characters long without them, hence "hello" at 10 + 8 x 26 = 218.
  EXPECT_EQ(std::string(g_SayLines[0]), "\x03(Counter-Terrorist) Bob : \x01hello");
  EXPECT_EQ(host.Console(HostChannel::kConsole), "(Counter-Terrorist) Bob : hello");
  ASSERT_EQ(host.Calls("PlaySoundByName").size(), 1u);
  EXPECT_EQ(host.Calls("PlaySoundByName")[0].args,
            (std::vector<HostArg>{HostText("misc/talk.wav"), HostFloat(1.0f)}));
  // Lines end 60 pixels above the bottom, room for six lines of 16.
  EXPECT_EQ(g_SayYStart, 480 - 60 - 6 * 16);
  Frame(10.5f);
  const std::vector<Piece> expected = {
      {F(0.6f), F(0.8f), F(1.0f), 10, 324, "(Counter-Terrorist) Bob : "},
      {F(1.0f), F(0.7f), F(0.0f), 10 + 8 * 26, 324, "hello"}};
  EXPECT_EQ(Pieces(), expected);
}

TEST_F(SayTextTest, FormatsEachChatKind) {
  host.SendMessage("Health", {0});  // dead: every kind reaches the local player
  struct Case {
    std::vector<std::string> strings;
    const char* line;
  };
  // An empty second string takes the sender's name, while "Ann" replaces it. The spectator kinds
  // have 3 instead of 1 before the message, so it keeps the name's colour. Literals are split
  // before "Bob" because B is a hex digit: "\x03B" would be the single character 0x3B.
  const Case kCases[] = {
      {{"#Tacops_Chat_T", "", "hi"}, "\x03(Terrorist) Bob : \x01hi"},
      {{"#Tacops_Chat_CT_Dead", "", "hi"}, "\x03*DEAD*(Counter-Terrorist) Bob : \x01hi"},
      {{"#Tacops_Chat_T_Dead", "", "hi"}, "\x03*DEAD*(Terrorist) Bob : \x01hi"},
      {{"#Tacops_Chat_Spec", "", "hi"}, "\x03(Spectator) Bob : \x03hi"},
      {{"#Tacops_Chat_All", "", "hi"}, "\x03" "Bob : \x01hi"},
      {{"#Tacops_Chat_AllDead", "", "hi"}, "\x03*DEAD* Bob: \x01hi"},
      {{"#Tacops_Chat_AllSpec", "", "hi"}, "\x03*SPEC* Bob: \x03hi"},
      {{"#Tacops_Name_Change", "", "Robert"}, "\x03* Bob changed name to Robert"},
      {{"#Tacops_Chat_T_Loc", "", "hi", "Bombsite A"}, "\x03*(Terrorist) Bob @ Bombsite A : \x01hi"},
      {{"#Tacops_Chat_CT_Loc", "Ann", "hi", "Spawn"}, "\x03*(Counter-Terrorist) Ann @ Spawn : \x01hi"},
      {{"#Spec_PlayerItem", "Knife"}, "Knife"},
      // Not a chat format: the text itself, with the arguments read.
      {{"#Unknown %s", "x"}, "#Unknown x"},
      {{"plain %s1 and %s2", "one", "two"}, "plain one and two"},
      {{""}, ""},
  };
  for (const Case& c : kCases) {
    // Each case must land in slot 0. Without the clearing, the last case would find an earlier
    // line there instead of the empty one it expects.
    g_Hud.m_SayText.InitHUDData();
    EXPECT_EQ(SayText(2, c.strings), 1);
    EXPECT_EQ(std::string(g_SayLines[0]), c.line) << c.strings[0];
  }
}

TEST_F(SayTextTest, DeadChatDoesNotReachALivingPlayer) {
  EXPECT_EQ(SayText(2, {"#Tacops_Chat_AllDead", "", "boo"}), 1);
  EXPECT_EQ(Lines()[0], "");
  EXPECT_EQ(host.Console(HostChannel::kConsole), "");
  EXPECT_TRUE(host.Calls("PlaySoundByName").empty());
  // Observing or dead, it does.
  g_ObserverMode = 3;
  // Health is still 100 here, so the observer mode alone lets the message in. It lands in slot 0
  // because the refused one took no slot, and the next goes to slot 1.
  SayText(2, {"#Tacops_Chat_AllDead", "", "boo"});
  EXPECT_EQ(Lines()[0], "\x03*DEAD* Bob: \x01" "boo");
  g_ObserverMode = 0;
  host.SendMessage("Health", {0});
  SayText(2, {"#Tacops_Chat_AllSpec", "", "boo"});
  EXPECT_EQ(Lines()[1], "\x03*SPEC* Bob: \x03" "boo");
}

TEST_F(SayTextTest, SixthLinePushesTheOldestOut) {
  for (int i = 1; i <= 6; ++i) g_Hud.m_SayText.PrintLine((Numbered("line ", i)).c_str(), 6, -1);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"line 2", "line 3", "line 4", "line 5", "line 6"}));
}

TEST_F(SayTextTest, TopLineScrollsAwayAfterTheSayTextTime) {
  g_Hud.m_SayText.PrintLine("first", 5, -1);
  EXPECT_FLOAT_EQ(g_SayScrollTime, 15.0f);
  Frame(14.9f);
  EXPECT_EQ(Lines()[0], "first");
  Frame(15.0f);
  EXPECT_EQ(Lines()[0], "");
  // The frame that scrolls the last line out still leaves the element drawn; the flag goes in a
  // later frame that finds nothing to show.
  EXPECT_NE(g_Hud.m_SayText.m_Flags & kHudDrawn, 0);
  Frame(20.0f);
  EXPECT_EQ(g_Hud.m_SayText.m_Flags & kHudDrawn, 0);
}

TEST_F(SayTextTest, LongLineWrapsAtTheLastBlankIntoTheNextLine) {
  std::string text;
  for (int i = 0; i < 24; ++i) text += i == 0 ? "abcd" : " abcd";
  g_Hud.m_SayText.PrintLine(text.c_str(), static_cast<int>(text.size()), -1);
  // 8-pixel characters from x 10 pass 600 at the 74th; the last blank before it is the 70th.
  EXPECT_EQ(Lines()[0], text.substr(0, 69));
  // The blank at index 69 is kept as the first character of the second line, where it also marks a
  // continuation for scrolling.
  EXPECT_EQ(Lines()[1], text.substr(69));
  EXPECT_EQ(Lines()[2], "");
}

TEST_F(SayTextTest, WrappingAlwaysMakesProgress) {
  // No blank: cut before the character that passes the margin, a blank leads the rest.
  const std::string xs(300, 'x');
  g_Hud.m_SayText.PrintLine(xs.c_str(), 300, -1);
  const std::string rest = std::string(" ").append(71, 'x');
  // The inserted blank uses one of the 72 columns, leaving 71 for text: 72 + 3 x 71 + 15 = 300, so
  // no character is lost and the five slots are exactly full.
  EXPECT_EQ(Lines(), (std::vector<std::string>{std::string(72, 'x'), rest, rest, rest,
                                               std::string(" ").append(15, 'x')}));

  // Characters wider than the room: one per line, and the wrapping ends.
  g_Hud.m_SayText.InitHUDData();
  // Even the leading blank of a continuation is now too wide. Cutting there again would give back
  // the same remainder for ever, so each line has to take one new character.
  host.charWidth = 700;
  g_Hud.VidInit();
  g_Hud.m_SayText.PrintLine("abc", 3, -1);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"a", " b", " c", "", ""}));
}

TEST_F(SayTextTest, WrappingKeepsTheLineItWrapsWhileScrolling) {
  for (int i = 1; i <= 4; ++i) g_Hud.m_SayText.PrintLine((Numbered("old ", i)).c_str(), 5, -1);
  std::string text;
  for (int i = 0; i < 300; ++i) text += Numbered("w", i % 10) + "  ";
  text.resize(1023);
  // At some 70 characters a line, 1023 characters need far more than five slots, so the area
  // scrolls repeatedly while this one text is still being wrapped.
  g_Hud.m_SayText.PrintLine(text.c_str(), 1023, -1);
  // The tail of the text is on screen, each line continuing the one above;
  // continuation lines that reach the top leave with the line they continue.
  std::string shown, last;
  bool ended = false;
  for (const std::string& line : Lines()) {
    if (line.empty()) {
      ended = true;
      continue;
    }
    EXPECT_FALSE(ended) << "a gap between chat lines";
    shown += line.substr(line[0] == ' ' || line[0] == '\x02' ? 1 : 0);
    last = line;
  }
  ASSERT_GT(last.size(), 1u);
  // Stripping the first character also drops blanks the text was cut at, so the joined lines need
  // not occur in the text as a whole; only their start is looked up.
  EXPECT_NE(text.find(shown.substr(0, 20)), std::string::npos);
  // The size check above keeps substr(1) and the subtraction valid. Past its marker, the last line
  // must equal the text's own ending.
  EXPECT_EQ(last.substr(1), text.substr(text.size() - (last.size() - 1)));
}

TEST_F(SayTextTest, ParenthesisedRunsAreNotMeasured) {
  // "/(" ... ")" takes no room: the line stays whole.
  const std::string run = "/(" + std::string(100, 'y') + ") short";
  // The run is 109 characters, 872 pixels if measured, which would wrap. Only " short" counts, 48
  // pixels.
  g_Hud.m_SayText.PrintLine(run.c_str(), static_cast<int>(run.size()), -1);
  EXPECT_EQ(Lines()[0], run);
  EXPECT_EQ(Lines()[1], "");
  // A "/(" with no ")" ends the measuring at the terminator.
  g_Hud.m_SayText.InitHUDData();
  const std::string open = "/(" + std::string(198, 'y');
  g_Hud.m_SayText.PrintLine(open.c_str(), static_cast<int>(open.size()), -1);
  EXPECT_EQ(Lines()[0], open);
  EXPECT_EQ(Lines()[1], "");
}

TEST_F(SayTextTest, ScrollingTakesContinuationLinesWithTheirHead) {
  const char* lines[] = {"head", " continued", "next"};
  for (int i = 0; i < 3; ++i) std::snprintf(g_SayLines[i], kSayLineSize, "%s", lines[i]);
  // The slots were written directly, so the leading blank is all that ties the second line to the
  // first. The result counts the lines removed, here the head and its continuation.
  EXPECT_EQ(g_Hud.m_SayText.ScrollLines(), 2);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"next", "", "", "", ""}));
}

TEST_F(SayTextTest, SettingsKeepChatOutOfTheConsoleOrOffTheScreen) {
  host.SetCvar("hud_saytext_console", "0");
  g_Hud.m_SayText.PrintLine("quiet", 5, -1);
  EXPECT_EQ(host.Console(HostChannel::kConsole), "");
  host.SetCvar("hud_saytext_console", "1");
  host.SetCvar("hud_saytext_internal", "0");
  g_Hud.m_SayText.PrintLine("hidden", 6, -1);
  EXPECT_EQ(host.Console(HostChannel::kConsole), "hidden");
  // The sound depends on neither setting: it played for the line kept from the console and for the
  // one kept off the screen.
  EXPECT_EQ(host.Calls("PlaySoundByName").size(), 2u);
  Frame(10.5f);
  EXPECT_TRUE(host.Calls("DrawConsoleString").empty());
}

TEST_F(SayTextTest, TextMessagesReachTheChatArea) {
  Localize_AddString("Game_radio", "%s1 (RADIO): %s2");
  Localize_AddString("Fire_in_the_hole", "Fire in the hole!");
  EXPECT_EQ(host.SendMessage("TextMsg", Strings({3}, {"Round over %s1", "now"})), 1);
  EXPECT_EQ(Lines()[0], "\x02Round over now");
  EXPECT_EQ(g_SayNameColors[0], nullptr);
  // Destination 5 takes its first string as the sender's index, so %s1 is "Bob". Both the format
  // and the argument beginning with # are looked up, and the index 2 gives the line a name colour
  // that destination 3 leaves null.
  EXPECT_EQ(host.SendMessage("TextMsg", Strings({5}, {"2", "#Game_radio", "Bob", "#Fire_in_the_hole"})), 1);
  EXPECT_EQ(Lines()[1], "\x02" "Bob (RADIO): Fire in the hole!");
  ASSERT_NE(g_SayNameColors[1], nullptr);
  EXPECT_FLOAT_EQ(g_SayNameColors[1][0], 0.6f);
  // A sender index out of range colours nothing.
  host.SendMessage("TextMsg", Strings({5}, {"99999999999999999999", "x"}));
  EXPECT_EQ(g_SayNameColors[2], nullptr);
}

TEST_F(SayTextTest, CentreTextIsDrawnOnceCentredAtAThird) {
  EXPECT_EQ(host.SendMessage("TextMsg", Strings({4}, {"Bomb planted"})), 1);
  // No frame has run: the message handler itself draws the text, at x (640 - 96) / 2 = 272 and y
  // 480 / 3 = 160.
  const std::vector<HostCall> draws = host.Calls("DrawConsoleString");
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].args, (std::vector<HostArg>{HostInt((640 - 8 * 12) / 2), HostInt(160),
                                                 HostText("Bomb planted")}));
  EXPECT_EQ(host.Console(HostChannel::kCenter), "Bomb planted");
}

TEST_F(SayTextTest, TakesShortAndEmptyPayloads) {
  EXPECT_EQ(host.SendMessage("SayText", {}), 1);
  EXPECT_EQ(host.SendMessage("SayText", {2}), 1);
  EXPECT_EQ(host.SendMessage("SayText", {2, '#', 'T'}), 1);
  // The string has no terminator and ends with the payload. The two shorter messages before it
  // left slot 0 free.
  EXPECT_EQ(Lines()[0], "#T");
  // An empty argument in the middle counts; one at the end does not.
  host.SendMessage("SayText", Strings({0}, {"%s1|%s2|%s3", "", "b", ""}));
  // If the empty first argument were skipped, "b" would move up to %s1 and the line would read
  // "b||".
  EXPECT_EQ(Lines()[1], "|b|");
}

}  // namespace
