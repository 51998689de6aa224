// The death notice against the stand-in: the console line of each kind of
// kill, the kill sound rule, the feed's rows and their time, the drawing on
// the fixture's known screen, and the console-font helpers in both text modes.
#include "death_notice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_text.h"
#include "gauge_fixture.h"

namespace {

// Player 1 is the local player and shares a team with player 3, while player 2 is an enemy; the
// expected colours and lines rest on this. Tests feed kills in through the real message, then look
// at the global rows directly or draw a frame at a chosen time and compare the recorded calls.
class DeathNoticeTest : public GaugeFixture {
 protected:
  void SetUp() override {
    GaugeFixture::SetUp();
    host.SetPlayer(1, "Alice", 0, true);
    host.SetPlayer(2, "Bob");
    host.SetPlayer(3, "Carol");
    g_PlayerHudInfo[1].team = kTeamTerrorist;
    g_PlayerHudInfo[2].team = kTeamCt;
    g_PlayerHudInfo[3].team = kTeamTerrorist;
  }

  CHudDeathNotice& Notice() { return g_Hud.m_DeathNotice; }

  // Killer and victim are player numbers, where 0 is no player and 255 a victim that is not one.
  // The weapon's text comes last and is sent without the "d_" of its icon.
  int Kill(int killer, int victim, int headshot, const std::string& weapon) {
    std::vector<std::uint8_t> m = {static_cast<std::uint8_t>(killer),
                                   static_cast<std::uint8_t>(victim),
                                   static_cast<std::uint8_t>(headshot)};
    AppendString(m, weapon);
    return host.SendMessage("DeathMsg", m);
  }

  // Used rows are kept together from index 0, so the first sprite of 0 ends the count. A row
  // without an icon of its own holds -1 and still counts.
  int Rows() const {
    int n = 0;
    while (n < kDeathNoticeRows && g_DeathNotices[n].sprite != 0) ++n;
    return n;
  }

  std::vector<std::string> ConsoleStrings() const {
    std::vector<std::string> out;
    // The third argument is the text, after x and y.
    for (const HostCall& c : host.Calls("DrawConsoleString"))
      out.push_back(std::get<std::string>(c.args[2]));
    return out;
  }
};

// A killer of 0 reads as a suicide unless the weapon is "world", which gives the plain "died". The
// rows past the fourth push older ones out of the feed, which doesn't matter here as only the
// console is read.
TEST_F(DeathNoticeTest, EachKindOfDeathPrintsItsLine) {
  struct Case {
    int killer, victim, headshot;
    const char* weapon;
    const char* line;
  };
  const Case kCases[] = {
      {1, 2, 0, "ak47", "Alice killed Bob with ak47\n"},
      {1, 2, 1, "ak47", "*** Alice killed Bob with a headshot from ak47 ***\n"},
      {2, 2, 0, "grenade", "Bob killed self with grenade\n"},
      {0, 2, 0, "grenade", "Bob killed self with grenade\n"},
      {0, 2, 0, "world", "Bob died\n"},
      {1, 3, 0, "teammate", "Alice killed his teammate Carol\n"},
      {1, 255, 0, "hostage", "Alice killed a hostage\n"},
      {9, 2, 0, "ak47", " killed Bob with ak47\n"},  // an empty slot has no name
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    host.ClearConsole();
    EXPECT_EQ(Kill(c.killer, c.victim, c.headshot, c.weapon), 1);
    // After the not-found message of a weapon without an icon.
    const std::string console = host.Console(HostChannel::kConsole);
    const std::string line = c.line;
    // Without this check the unsigned subtraction below would wrap on a short console, and substr
    // would throw.
    ASSERT_GE(console.size(), line.size());
    EXPECT_EQ(console.substr(console.size() - line.size()), line);
    const std::string before = console.substr(0, console.size() - line.size());
    // The message is 17 characters long with its line break. Finding its first occurrence right at
    // the end means it was printed once at most.
    EXPECT_TRUE(before.empty() || before.find("sprite not found\n") == before.size() - 17) << before;
  }
}

// For a victim that is no player, the row keeps the weapon's text as the victim's name. A suicide
// is stored as having no killer, yet its headshot value is kept.
TEST_F(DeathNoticeTest, EntryRecordsTheKindOfDeath) {
  Kill(1, 3, 0, "teammate");
  Kill(2, 2, 1, "knife");
  Kill(3, 255, 0, "hostage");
  Kill(1, 2, 0, "unknown");  // no icon: drawn with the skull
  const DeathNoticeItem& team = g_DeathNotices[0];
  EXPECT_TRUE(team.teamKill);
  EXPECT_FALSE(team.noKiller);
  EXPECT_EQ(team.sprite, kSpriteTeammate);
  EXPECT_EQ(team.killerColor, UTIL_PlayerTeamColor(1));
  EXPECT_EQ(team.killerColor[1], 0.25f);
  const DeathNoticeItem& self = g_DeathNotices[1];
  EXPECT_TRUE(self.noKiller);
  EXPECT_EQ(self.headshot, 1);
  const DeathNoticeItem& hostage = g_DeathNotices[2];
  EXPECT_TRUE(hostage.victimNotPlayer);
  EXPECT_EQ(std::string(hostage.victim), "hostage");
  EXPECT_EQ(g_DeathNotices[3].sprite, -1);
  EXPECT_NE(host.Console(HostChannel::kConsole).find("GetSpriteIndex: d_unknown sprite not found\n"),
            std::string::npos);
  EXPECT_FLOAT_EQ(team.displayUntil, 7.0f);  // hud_deathnotice_time 6 from HUD time 1
  EXPECT_NE(Notice().m_Flags & kHudDrawn, 0);
}

// The killer must be the local player, or the observed one when there is a target, and the victim
// another player: suicides and the hostage case stay silent. The cvar's value is passed on as the
// volume, and zero or less plays nothing.
TEST_F(DeathNoticeTest, KillSoundPlaysForTheLocalOrObservedKiller) {
  struct Case {
    const char* volume;
    int observed;
    int killer, victim;
    bool plays;
  };
  const Case kCases[] = {
      {"0.5", 0, 1, 2, true},   {"0", 0, 1, 2, false},   {"1", 0, 2, 3, false},
      {"1", 2, 2, 3, true},     {"1", 0, 1, 1, false},   {"1", 0, 1, 255, false},
      {"-1", 0, 1, 2, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.volume << " " << c.killer << " " << c.victim);
    host.SetCvar("cl_killsound", c.volume);
    g_ObserverTarget = c.observed;
    host.ClearCalls();
    Kill(c.killer, c.victim, 0, "ak47");
    const std::vector<HostCall> sounds = host.Calls("PlaySoundByName");
    if (!c.plays) {
      EXPECT_TRUE(sounds.empty());
      continue;
    }
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].args, (std::vector<HostArg>{HostText("buttons/bell1.wav"),
                                                    HostFloat(host.FindCvar("cl_killsound")->value)}));
  }
}

// Victim 2 is dropped and the others move up one place. The slot after the last row must be free
// again, as a sprite of 0 marks the end of the feed.
TEST_F(DeathNoticeTest, AFifthKillPushesTheOldestOut) {
  for (int victim = 2; victim <= 6; ++victim) Kill(1, victim, 0, "ak47");
  EXPECT_EQ(Rows(), 4);
  // Victims 3 to 6 remain, oldest first (slots 4 to 6 have no names).
  EXPECT_EQ(std::string(g_DeathNotices[0].victim), "Carol");
  EXPECT_EQ(g_DeathNotices[4].sprite, 0);
}

// The kill at time 1 with a setting of 10 would last until 11, but is gone by 7.1, just as with 6.
// With 3 it ends at 4. Once the last row goes, the drawing also clears the drawn flag.
TEST_F(DeathNoticeTest, RowsLastTheirTimeButAtMostSixSeconds) {
  struct Case {
    const char* setting;
    float lastShown, gone;
  };
  const Case kCases[] = {{"10", 6.9f, 7.1f}, {"3", 3.9f, 4.1f}, {"6", 6.9f, 7.1f}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.setting);
    host.SetCvar("hud_deathnotice_time", c.setting);
    Notice().InitHUDData();
    Kill(1, 2, 0, "ak47");  // at HUD time 1
    Notice().Draw(1.0f);
    Notice().Draw(c.lastShown);
    EXPECT_EQ(Rows(), 1);
    EXPECT_NE(Notice().m_Flags & kHudDrawn, 0);
    Notice().Draw(c.gone);
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(Notice().m_Flags & kHudDrawn, 0);
  }
}

TEST_F(DeathNoticeTest, ExpiredRowsMoveTheRestUp) {
  Kill(1, 2, 0, "ak47");
  // A new row takes its time from m_Time, while Draw works with the time it is given. The rows
  // thus end at 1 + 6 = 7 and 3 + 6 = 9, and 7.5 falls between the two.
  g_Hud.m_Time = 3.0f;
  Kill(1, 3, 0, "ak47");
  host.ClearCalls();
  Notice().Draw(7.5f);  // the first row is gone; the second takes row 0
  EXPECT_EQ(Rows(), 1);
  EXPECT_EQ(std::string(g_DeathNotices[0].victim), "Carol");
  // 34 is the height of the top row, so the remaining row was moved before it was drawn.
  EXPECT_EQ(std::get<long long>(host.Calls("DrawConsoleString")[0].args[1]), 34);
}

// Rows are laid out from the right edge: victim, then headshot icon, weapon icon and killer. In
// the first one left, the headshot icon is at 640 - 24 - 36 = 580, the weapon at 580 - 48 = 532
// and the killer's name at 532 - 40 - 5 = 487.
TEST_F(DeathNoticeTest, RowsAreDrawnAtTheTopRight) {
  Kill(1, 2, 0, "ak47");
  Kill(1, 2, 1, "ak47");
  Kill(2, 2, 0, "world");
  Kill(1, 255, 0, "hostage");
  Kill(1, 3, 0, "teammate");  // the fifth: the first row leaves
  host.ClearCalls();
  Notice().Draw(2.0f);

  // Console characters 8 wide: "Bob" 24, "Alice" 40. Icons: ak47 48, headshot
  // 36, world 32, teammate 32. Rows from y 32 + 2, 20 apart.
  const HudRgb kill{255, 80, 0};
  const HudRgb team{10, 240, 10};
  const std::vector<DrawnSprite> icons = {
      Icon(kSpriteAk47, kill, 640 - 48 - 24 - 36, 34),
      Icon(kSpriteHeadshot, kill, 640 - 24 - 36, 34),
      Icon(kSpriteWorld, kill, 640 - 32 - 24, 54),
      Icon(kSpriteSkull, kill, 640 - 32 - 56, 74),  // no d_hostage icon; victim text "hostage"
      Icon(kSpriteTeammate, team, 640 - 32 - 40, 94),
  };
  EXPECT_EQ(Sprites(), icons);

  // The hostage row has no victim string, though the 56 pixels of "hostage" are still left free to
  // the right of its skull.
  const std::vector<std::vector<HostArg>> strings = {
      {HostInt(640 - 48 - 24 - 36 - 40 - 5), HostInt(34), HostText("Alice")},
      {HostInt(640 - 24), HostInt(34), HostText("Bob")},
      {HostInt(640 - 24), HostInt(54), HostText("Bob")},  // the world's kill has no killer
      {HostInt(640 - 32 - 56 - 40 - 5), HostInt(74), HostText("Alice")},
      {HostInt(640 - 32 - 40 - 40 - 5), HostInt(94), HostText("Alice")},
      {HostInt(640 - 40), HostInt(94), HostText("Carol")},
  };
  std::vector<std::vector<HostArg>> drawn;
  for (const HostCall& c : host.Calls("DrawConsoleString")) drawn.push_back(c.args);
  EXPECT_EQ(drawn, strings);

  const std::vector<HostCall> colors = host.Calls("SetTextColor");
  // One colour is set for each string, so equal indexes in the two lists belong together: Alice in
  // her team's red, then Bob in his team's blue.
  ASSERT_EQ(colors.size(), strings.size());
  EXPECT_EQ(colors[0].args, (std::vector<HostArg>{HostFloat(1.0f), HostFloat(0.25f), HostFloat(0.25f)}));
  EXPECT_EQ(colors[1].args, (std::vector<HostArg>{HostFloat(0.6f), HostFloat(0.8f), HostFloat(1.0f)}));
}

// The feed starts at a fifth of the screen's height for observers: 96 + 2 = 98 instead of 34.
TEST_F(DeathNoticeTest, ObserversSeeTheFeedLower) {
  Kill(1, 2, 0, "ak47");
  g_ObserverMode = 3;
  host.ClearCalls();
  Notice().Draw(2.0f);
  ASSERT_FALSE(Sprites().empty());
  EXPECT_EQ(Sprites()[0].y, 480 / 5 + 2);
}

// Of the 40 characters 29 are kept, which with "d_" makes 31 and leaves room for the closing zero
// in 32 bytes. The victim's text is cut in the same way.
TEST_F(DeathNoticeTest, LongWeaponNamesAreCutToTheIconName) {
  const std::string weapon(40, 'w');
  Kill(1, 255, 0, weapon);
  EXPECT_EQ(std::string(g_DeathNotices[0].victim), std::string(29, 'w'));
  EXPECT_NE(host.Console(HostChannel::kConsole)
                .find("GetSpriteIndex: d_" + std::string(29, 'w') + " sprite not found\n"),
            std::string::npos);
}

// Each message lacks more or less of its end, and every missing byte reads as 255. Such a message
// still makes a row, so three rows are expected.
TEST_F(DeathNoticeTest, ShortAndEmptyMessagesReadTheDefaults) {
  EXPECT_EQ(host.SendMessage("DeathMsg", {}), 1);  // 255 killed 255: a kill of "a "
  EXPECT_EQ(host.SendMessage("DeathMsg", {1}), 1);
  EXPECT_EQ(host.SendMessage("DeathMsg", {1, 2}), 1);
  EXPECT_EQ(Rows(), 3);
  EXPECT_EQ(g_DeathNotices[2].headshot, 255);
  EXPECT_TRUE(g_DeathNotices[0].victimNotPlayer);
  host.ClearCalls();
  Notice().Draw(2.0f);
  // Any headshot value but zero adds the icon, which makes 3 x 2 sprites.
  EXPECT_EQ(Sprites().size(), 6u);  // a missing headshot byte reads 255: skull and headshot each
}

// This goes through the message and not InitHUDData itself, so it also covers the way from the HUD
// to the element.
TEST_F(DeathNoticeTest, InitHudDataClearsTheFeed) {
  Kill(1, 2, 0, "ak47");
  host.SendMessage("InitHUD", {});
  EXPECT_EQ(Rows(), 0);
}

// ---- console-font text ------------------------------------------------------------

TEST_F(DeathNoticeTest, ConsoleTextUsesTheEngineFont) {
  // Drawing returns the x after the text, 10 + 3 x 8 = 34, so that callers can go on from there. A
  // null text has no width and leaves x as it was, but still reaches the engine as an empty
  // string.
  EXPECT_EQ(GetConsoleStringWidth("abc"), 24);
  EXPECT_EQ(GetConsoleStringWidth(nullptr), 0);
  SetConsoleTextColor(0.5f, 0.25f, 1.0f);
  EXPECT_EQ(DrawConsoleString(10, 20, "abc"), 34);
  EXPECT_EQ(DrawConsoleString(10, 20, nullptr), 10);
  EXPECT_EQ(host.Calls("SetTextColor").size(), 1u);
  EXPECT_EQ(ConsoleStrings(), (std::vector<std::string>{"abc", ""}));
}

// The colour set is used up by the next string, which is why "c" comes out white. Its components
// are cut and not rounded: 0.5 x 255 = 127.5 gives 127. The engine's text calls must not appear at
// all in this mode.
TEST_F(DeathNoticeTest, HudTextModeDrawsWithTheHudFontInTheKeptColour) {
  host.SetCvar("hud_textmode", "1");
  EXPECT_EQ(GetConsoleStringWidth("ab\\rc"), 24);  // the escape has no width
  SetConsoleTextColor(1.0f, 0.5f, 0.0f);
  EXPECT_EQ(DrawConsoleString(10, 20, "ab"), 26);
  EXPECT_EQ(DrawConsoleString(10, 40, "c"), 18);  // white again
  EXPECT_EQ(DrawConsoleString(10, 60, nullptr), 10);
  EXPECT_TRUE(host.Calls("SetTextColor").empty());
  EXPECT_TRUE(host.Calls("DrawConsoleString").empty());
  const std::vector<DrawnChar> expected = {
      {10, 'a', 255, 127, 0}, {18, 'b', 255, 127, 0}, {10, 'c', 255, 255, 255}};
  EXPECT_EQ(DrawnChars(), expected);
  // Puts the engine font back, which the other tests' strings and widths rely on.
  host.SetCvar("hud_textmode", "0");
}

}  // namespace
