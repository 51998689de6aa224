// The scoreboard through the stand-in on a 1024 x 768 screen: the board's
// rectangle, columns and rows for a free-for-all and a team game, the custom
// board, the safe area and when the board shows.
#include <gtest/gtest.h>

#include "scores_fixture.h"
#include "user_command.h"

namespace {

// Columns at 1024 x 768 with the fixture's titles (8 pixels a character):
// name 143..453, status ..607, health ..665, money ..731, score ..781,
// deaths ..839, ping ..881; right-aligned texts end at those edges.
constexpr long long kNameX = 143;

// Players enter through the fixture's messages, Show presses the score key, and DrawBoard records
// one draw whose text and rectangles the tests compare with exact pixels.
class ScoreboardTest : public ScoresFixture {
 protected:
  // A failed ASSERT here leaves this helper, not the test that called it, so the test would go on
  // with a hidden board.
  void Show() { ASSERT_TRUE(host.RunCommand("+showscores")); }
  // Recorded calls are dropped first, so the expectations see one draw alone. Draw is called
  // directly and also runs while the board is hidden, which the visibility test relies on.
  void DrawBoard() {
    host.ClearCalls();
    g_Hud.m_Scoreboard.Draw(1.0f);
  }
  // (x, text) of every run on one line.
  std::vector<std::pair<long long, std::string>> Row(long long y) const {
    // The runs keep their drawing order, not their order from left to right: a team's line gives
    // its score at 773 before its name at 143, and the expected lists must follow that.
    std::vector<std::pair<long long, std::string>> out;
    for (const DrawnText& t : Texts())
      if (t.y == y) out.emplace_back(t.x, t.text);
    return out;
  }
  using RowTexts = std::vector<std::pair<long long, std::string>>;
};

// Alice, Bob and Carl tie on 10 frags, so the order rests on deaths (3, 3 and 5) and then on the
// index: Bob, Carl, Alice, with Dan's 2 frags last.
TEST_F(ScoreboardTest, FreeForAllListsPlayersBestFirstWithTheirColumns) {
  Player(1, "Alice", 10, 5, 4);
  Player(2, "Bob", 10, 3, 20);
  Player(3, "Carl", 10, 3, 50);
  Player(4, "Dan", 2, 0, 3);
  // The bot mark takes the place of the ping: Dan's 3 is not drawn, and "BOT" starts at 881 - 24 =
  // 857.
  host.SetPlayerInfoValue(4, "*bot", "1");
  g_PlayerHudInfo[2].health = 100;
  g_PlayerHudInfo[2].money = 800;
  // Carl has health but is dead, so his line shows "Dead" in the status column and leaves out the
  // 50.
  g_PlayerHudInfo[3].health = 50;
  g_PlayerHudInfo[3].isDead = 1;
  Show();
  DrawBoard();

  const std::vector<std::vector<long long>> blends = Ints("FillRectangleBlend");
  // An ASSERT, because the lines below index both entries: the background first, then the local
  // player's row.
  ASSERT_EQ(blends.size(), 2u);
  // The board is centred: 128 + 768 = 896 leaves 128 at the right, and 90 + 588 = 678 leaves 90 at
  // the bottom.
  EXPECT_EQ(blends[0], (std::vector<long long>{128, 90, 768, 588, 0, 0, 0, 153}));
  // The local player's row is lit.
  EXPECT_EQ(blends[1], (std::vector<long long>{128, 162, 768, 15, 255, 255, 255, 15}));
  // Top, left, right and bottom border, then the line under the titles at 90 + 30 = 120. The
  // border lines are shifted so that no corner is drawn twice: the top one starts at 129 and
  // leaves pixel (128, 90) to the left one.
  EXPECT_EQ(Ints("FillRectangle"),
            (std::vector<std::vector<long long>>{{129, 90, 767, 1, 255, 140, 0, 255},
                                                 {128, 90, 1, 587, 255, 140, 0, 255},
                                                 {895, 91, 1, 587, 255, 140, 0, 255},
                                                 {128, 677, 767, 1, 255, 140, 0, 255},
                                                 {128, 120, 768, 1, 255, 140, 0, 255}}));

  // A title starts at its column's right edge less 8 a character: "Money" at 731 - 40 = 691. The
  // status column has no title.
  EXPECT_EQ(Row(95), (RowTexts{{kNameX, "PLAYERS"},
                               {649, "HP"},
                               {691, "Money"},
                               {741, "Score"},
                               {791, "Deaths"},
                               {849, "Ping"}}));
  // Equal frags: fewer deaths first, then the lower index; without teams the
  // status, score and deaths show.
  EXPECT_EQ(
      Row(132),
      (RowTexts{
          {kNameX, "Bob"}, {641, "100"}, {699, "$800"}, {765, "10"}, {831, "3"}, {865, "20"}}));
  // Rows are 15 pixels apart, so the second one is at 132 + 15 = 147. "Dead" ends at the status
  // edge: 575 + 32 = 607.
  EXPECT_EQ(Row(147),
            (RowTexts{{kNameX, "Carl"}, {575, "Dead"}, {765, "10"}, {831, "3"}, {865, "50"}}));
  EXPECT_EQ(Row(162), (RowTexts{{kNameX, "Alice"}, {765, "10"}, {831, "5"}, {873, "4"}}));
  EXPECT_EQ(Row(177), (RowTexts{{kNameX, "Dan"}, {773, "2"}, {831, "0"}, {857, "BOT"}}));
  const DrawnText bob = Find("Bob");
  EXPECT_EQ((std::vector<long long>{bob.r, bob.g, bob.b}), (std::vector<long long>{204, 204, 204}));
}

// Bob's team leads on 9 points although the terrorists have more frags, which proves that a
// TeamScore message replaces the sum. Eve is given no team and ends up below the spectators.
TEST_F(ScoreboardTest, TeamGameListsTeamsBestFirstThenSpectatorsThenTheUnassigned) {
  g_Hud.m_GameMode = 1;
  Player(1, "Alice", 3, 1, 30, "TERRORIST");
  Player(2, "Bob", 5, 2, 40, "CT");
  Player(3, "Carl", 4, 0, 50, "TERRORIST");
  Player(4, "Sam", 0, 0, 10, "SPECTATOR");
  Player(5, "Eve", 1, 1, 60);
  // The payload is the team's name as a string, then its score as a short.
  std::vector<std::uint8_t> score;
  AppendString(score, "CT");
  Append(score, Short(9));
  EXPECT_EQ(host.SendMessage("TeamScore", score), 1);
  Show();
  DrawBoard();

  EXPECT_EQ(Row(95).front(), (std::pair<long long, std::string>{kNameX, "TEAMS"}));
  // The server's score of the CTs beats the terrorists' sum of 7.
  EXPECT_EQ(Row(132), (RowTexts{{773, "9"}, {kNameX, "CTs    -   1 player"}, {865, "40"}}));
  // A team's players start 24 pixels below its line (132 + 24 = 156) and are indented by 10.
  EXPECT_EQ(Row(156), (RowTexts{{kNameX + 10, "Bob"}, {773, "5"}, {831, "2"}, {865, "40"}}));
  // A team's ping is the average of its players: (30 + 50) / 2 = 40.
  EXPECT_EQ(Row(201), (RowTexts{{773, "7"}, {kNameX, "Terrorists    -   2 players"}, {865, "40"}}));
  EXPECT_EQ(Row(225), (RowTexts{{kNameX + 10, "Carl"}, {773, "4"}, {831, "0"}, {865, "50"}}));
  EXPECT_EQ(Row(240), (RowTexts{{kNameX + 10, "Alice"}, {773, "3"}, {831, "1"}, {865, "30"}}));
  // Spectators: no score, and their players show neither frags nor deaths.
  EXPECT_EQ(Row(285), (RowTexts{{kNameX, "Spectators"}, {865, "10"}}));
  EXPECT_EQ(Row(309), (RowTexts{{kNameX + 10, "Sam"}, {865, "10"}}));
  // The row is looked up by name because its y may be a pixel off. Eve belongs to no team, so her
  // name is not indented.
  const DrawnText eve = Find("Eve");
  EXPECT_EQ(Row(eve.y), (RowTexts{{kNameX, "Eve"}, {773, "1"}, {831, "1"}, {865, "60"}}));
  // Row 21.6 after the sums of fractional rows: 414 less the float error truncated away.
  EXPECT_NEAR(eve.y, 414, 1);

  const DrawnText ct = Find("CTs    -   1 player");
  EXPECT_EQ((std::vector<long long>{ct.r, ct.g, ct.b}), (std::vector<long long>{153, 204, 255}));
  // Entries 0 to 4 are the border and the title line, so the team lines start at 5. Each lies 18
  // pixels below its team's text, as 132 + 18 = 150, and the CTs' line has the colour of their
  // text.
  const std::vector<std::vector<long long>> lines = Ints("FillRectangle");
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[5], (std::vector<long long>{128, 150, 768, 1, 153, 204, 255, 255}));
  EXPECT_EQ(lines[6], (std::vector<long long>{128, 219, 768, 1, 255, 63, 63, 255}));
  EXPECT_EQ(lines[7], (std::vector<long long>{128, 303, 768, 1, 255, 178, 0, 255}));
}

// The first row is at 132, so the 37th is at 132 + 36 * 15 = 672, still above the board's bottom
// of 678. The next would start at 687 and is left out.
TEST_F(ScoreboardTest, RowsStopAtTheBottomOfTheBoard) {
  // Frags fall from 63 to 0, so the players are listed by index.
  for (int i = 1; i <= 64; ++i) Player(i, std::string("P").append(std::to_string(i)), 64 - i, 0);
  Show();
  DrawBoard();
  int names = 0;
  long long lastY = 0;
  // The test on y keeps out the title "PLAYERS", which also starts with P at the name column but
  // lies at 95.
  for (const DrawnText& t : Texts())
    if (t.x == kNameX && t.text[0] == 'P' && t.y > 120) ++names, lastY = t.y;
  EXPECT_EQ(names, 37);
  EXPECT_EQ(lastY, 672);
}

// The numbers are written by the board itself: signs, the int16 extremes of
// the scores and a ping of 0 come out as decimal text does.
TEST_F(ScoreboardTest, NumbersAreDrawnAsSignedDecimals) {
  const int kValues[] = {0, 7, 10, -1, -32768, 32767};
  for (int value : kValues) {
    // Negating -32768 gives 32768, which a short can't hold, so that round uses the largest short
    // instead.
    const int deathCount = value == -32768 ? 32767 : -value;
    Player(1, "Alice", value, deathCount, 0);
    // Money is kept at 0 or more, and a 0 is still drawn, as "$0".
    g_PlayerHudInfo[1].money = value < 0 ? 0 : value;
    Show();
    DrawBoard();
    const std::string frags = std::to_string(value), deaths = std::to_string(deathCount);
    const std::string money = std::string("$").append(std::to_string(value < 0 ? 0 : value));
    // The texts are right-aligned, so x depends on the length: "-32768" has six characters and
    // starts at 781 - 48 = 733 in the score column.
    EXPECT_EQ(Row(132), (RowTexts{{kNameX, "Alice"},
                                  {731 - 8 * static_cast<long long>(money.size()), money},
                                  {781 - 8 * static_cast<long long>(frags.size()), frags},
                                  {839 - 8 * static_cast<long long>(deaths.size()), deaths},
                                  {873, "0"}}))
        << value;
  }
}

// The first command lacks its four colour arguments: the usage is printed, yet the board is shown,
// with 0 for the colour and alpha.
TEST_F(ScoreboardTest, CustomBoardTakesFractionsAndColourWithAUsageForMissingArguments) {
  ASSERT_TRUE(host.RunCommand("showscoreboard2 0.1 0.9 0.2 0.8"));
  EXPECT_EQ(host.Console(HostChannel::kConsole),
            "showscoreboard2 <xstart> <xend> <ystart> <yend> <r> <g> <b> <a>");
  DrawBoard();
  // The edges are rounded and the size is their difference: 102.4 and 921.6 become 102 and 922, a
  // width of 820; 153.6 and 614.4 become 154 and 614, a height of 460.
  EXPECT_EQ(Ints("FillRectangleBlend"),
            (std::vector<std::vector<long long>>{{102, 154, 820, 460, 0, 0, 0, 0}}));
  // No border: only the line under the titles.
  EXPECT_EQ(Ints("FillRectangle"),
            (std::vector<std::vector<long long>>{{102, 184, 820, 1, 255, 140, 0, 255}}));

  // Without this the usage printed above would still be in the console and the check for silence
  // would fail.
  host.ClearConsole();
  ASSERT_TRUE(host.RunCommand("showscoreboard2 0 1 0 1 10 20 30 40"));
  EXPECT_EQ(host.Console(HostChannel::kConsole), "");
  DrawBoard();
  EXPECT_EQ(Ints("FillRectangleBlend"),
            (std::vector<std::vector<long long>>{{0, 0, 1024, 768, 10, 20, 30, 40}}));

  // Fractions outside 0..1, or no number at all, stop at the edges.
  ASSERT_TRUE(host.RunCommand("showscoreboard2 nan 1e30 -5 0.5 10 20 30 40"));
  DrawBoard();
  // nan puts the left edge at 0, 1e30 the right one at 1024, -5 the top at 0, and 0.5 * 768 = 384
  // is the bottom.
  EXPECT_EQ(Ints("FillRectangleBlend"),
            (std::vector<std::vector<long long>>{{0, 0, 1024, 384, 10, 20, 30, 40}}));

  ASSERT_TRUE(host.RunCommand("hidescoreboard2"));
  DrawBoard();
  EXPECT_TRUE(host.Calls("FillRectangleBlend").empty());
}

// Insets are fractions of the screen in the order left, top, right, bottom. Each is held between 0
// and 0.5, then opposite sides that add up to 1 are both dropped: 0.5 and 0.6 become 0.5 and 0.5,
// hence 0 and 0, while 0.3 and 0.7 become 0.3 and 0.5 and stay.
TEST_F(ScoreboardTest, SafeAreaCapsInsetsAndDropsImpossibleOnes) {
  struct Case {
    bool present;
    float insets[4];
    float expected[4];
  } cases[] = {
      {false, {0.1f, 0.1f, 0.1f, 0.1f}, {0, 0, 0, 0}},  // no insets object: no insets
      {true, {0.6f, 0, 0, 0}, {0.5f, 0, 0, 0}},
      {true, {0.5f, 0, 0.5f, 0}, {0, 0, 0, 0}},
      {true, {0, 0.3f, 0, 0.7f}, {0, 0.3f, 0, 0.5f}},  // capped before the sum
      {true, {0, 0.5f, 0, 0.6f}, {0, 0, 0, 0}},
      {true, {0.1f, -0.2f, 0.05f, 0.25f}, {0.1f, 0, 0.05f, 0.25f}},
  };
  // Read before BindMobile, when no insets are expected yet.
  const ScreenSafeArea unbound = UTIL_ScreenSafeArea();
  EXPECT_EQ(unbound.left + unbound.top + unbound.right + unbound.bottom, 0.0f);
  BindMobile();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.insets[0]);
    host.windowInsetsPresent = c.present;
    std::copy(std::begin(c.insets), std::end(c.insets), host.windowInsets);
    const ScreenSafeArea a = UTIL_ScreenSafeArea();
    EXPECT_EQ((std::vector<float>{a.left, a.top, a.right, a.bottom}),
              std::vector<float>(std::begin(c.expected), std::end(c.expected)));
  }
  // The last case left an inset of 0.1 at the left, so a 0 here comes from the cvar.
  host.SetCvar("touch_safearea", "0");
  const ScreenSafeArea off = UTIL_ScreenSafeArea();
  EXPECT_EQ(off.left, 0.0f);
  // The insets must count again for the board drawn below.
  host.RemoveCvar("touch_safearea");

  // The default board is clamped into the safe rectangle.
  host.windowInsetsPresent = true;
  const float left[4] = {0.6f, 0, 0, 0};
  std::copy(std::begin(left), std::end(left), host.windowInsets);
  Show();
  DrawBoard();
  ASSERT_FALSE(host.Calls("FillRectangleBlend").empty());
  // The inset of 0.6 is capped to half the screen, so the left edge moves from 128 to 512 while
  // the right one stays at 896: 896 - 512 = 384.
  EXPECT_EQ(Ints("FillRectangleBlend")[0],
            (std::vector<long long>{512, 90, 384, 588, 0, 0, 0, 153}));
}

// IsVisible, the score bit in the command's buttons and the drawing must agree in each case.
TEST_F(ScoreboardTest, BoardShowsAndSetsTheScoreBitWhileAskedFor) {
  struct Case {
    const char* name;
    const char* command;
    int intermission;
    const char* onDeath;
    int health;
    bool visible;
  } cases[] = {
      {"nothing", nullptr, 0, "0", 100, false},
      {"key held", "+showscores", 0, "0", 100, true},
      {"key released", "-showscores", 0, "0", 100, false},
      {"server board", "showscoreboard2 0 1 0 1 0 0 0 0 0", 0, "0", 100, true},
      {"intermission", nullptr, 1, "0", 100, true},
      {"dead, setting off", nullptr, 0, "0", 0, false},
      {"dead, setting on", nullptr, 0, "1", 0, true},
      {"alive, setting on", nullptr, 0, "1", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share the global HUD, so the state a former case left must go first.
    g_Hud.m_Scoreboard.m_KeyHeld = g_Hud.m_Scoreboard.m_CustomShown = 0;
    if (c.command != nullptr) {
      // The key is pressed before the case's own command, so that "-showscores" has something to
      // release.
      ASSERT_TRUE(host.RunCommand("+showscores"));
      ASSERT_TRUE(host.RunCommand(c.command));
    }
    g_Hud.m_Intermission = c.intermission;
    // The number is stored beside the string, so code that reads either form sees the setting.
    host.SetCvar("cl_show_scoreboard_on_death", c.onDeath)->value =
        static_cast<float>(std::atof(c.onDeath));
    g_Hud.m_Health.m_Health = c.health;
    EXPECT_EQ(g_Hud.m_Scoreboard.IsVisible(), c.visible);
    EXPECT_EQ((IN_CollectButtonBits(0) & kCmdScore) != 0, c.visible);
    DrawBoard();
    EXPECT_EQ(host.Calls("FillRectangleBlend").empty(), !c.visible);
  }
  // The fixture's TearDown resets the key, the custom board and the intermission but not the
  // health, which would stay at 1.
  g_Hud.m_Health.m_Health = 100;
}

// The player is chosen when InitHUDData runs, so it is called again after each change of the
// observer state.
TEST_F(ScoreboardTest, InitHudFindsTheViewedPlayer) {
  host.localPlayerIndex = 3;
  g_Hud.m_Scoreboard.InitHUDData();
  EXPECT_EQ(g_Hud.m_Scoreboard.m_LocalPlayer, 3);
  g_ObserverMode = 4;
  g_ObserverTarget = 5;
  g_Hud.m_Scoreboard.InitHUDData();
  EXPECT_EQ(g_Hud.m_Scoreboard.m_LocalPlayer, 5);
  // In mode 3 the choice depends on the cvar: 3 still follows the target, player 5, and 1 falls
  // back to the host's own player, 3.
  g_ObserverMode = 3;
  host.SetCvar("spec_pip_internal", "3");
  g_Hud.m_Scoreboard.InitHUDData();
  EXPECT_EQ(g_Hud.m_Scoreboard.m_LocalPlayer, 5);
  host.SetCvar("spec_pip_internal", "1");
  g_Hud.m_Scoreboard.InitHUDData();
  EXPECT_EQ(g_Hud.m_Scoreboard.m_LocalPlayer, 3);
}

}  // namespace
