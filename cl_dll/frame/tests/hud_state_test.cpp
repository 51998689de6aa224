// CHud state that the engine does not see directly: the HUD colour, the hide
// flags and intermission in the draw loop, thinking, the zoom sensitivity, the
// game type, the fog record and the helpers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "hud_fixture.h"
#include "player_hud_info.h"

namespace {

// Counts how often the manager calls Draw and Think. The tests set m_Flags themselves, because
// those flags decide which of the two calls reach it.
struct ProbeElement : CHudBase {
  int Draw(float time) override {
    ++draws;
    return 1;
  }
  void Think() override { ++thinks; }
  int draws = 0;
  int thinks = 0;
};

class HudStateTest : public HudFixture {};

// Logs every operation the manager calls, with the element's name.
struct LoggingElement : CHudBase {
  // Carries kHudDrawn so that Redraw does not skip it. Both pointers are only borrowed, so the
  // string and the name must outlive the element.
  LoggingElement(std::string* log, const char* name) : log(log), name(name) { m_Flags = kHudDrawn; }
  int VidInit() override { return Log("VidInit"); }
  int Draw(float time) override { return Log("Draw"); }
  void Reset() override { Log("Reset"); }
  void InitHUDData() override { Log("InitHUDData"); }
  void Shutdown() override { Log("Shutdown"); }
  // Returns 1 so that VidInit and Draw can log and report success in one statement.
  int Log(const char* op) {
    *log += std::string(op) + " " + name + "; ";
    return 1;
  }
  std::string* log;
  const char* name;
};

TEST_F(HudStateTest, ElementsAreDrivenInTheOrderTheyWereAdded) {
  std::string log;
  LoggingElement first(&log, "first"), second(&log, "second");
  // The manager keeps the address of a local object. The Init near the end of the test drops it
  // from the list before the object goes out of scope.
  g_Hud.AddElement(&first);
  g_Hud.AddElement(&second);
  g_Hud.VidInit();
  g_Hud.Redraw(2.0f, 0);
  // Accounts for the first pair of Reset entries in the expected log. The ResetHUD message below
  // accounts for the second, since it resets the elements as well.
  g_Hud.ResetElements();
  host.SendMessage("ResetHUD", {});
  host.SendMessage("InitHUD", {});
  g_Hud.Shutdown();
  EXPECT_EQ(log,
            "VidInit first; VidInit second; Draw first; Draw second; Reset first; Reset second; "
            "Reset first; Reset second; InitHUDData first; InitHUDData second; "
            "Shutdown first; Shutdown second; ");
  // Init starts a new draw list.
  const std::string before = log;
  // After this Init the Redraw must leave the log unchanged, which shows that both elements are
  // off the list.
  g_Hud.Init();
  g_Hud.Redraw(3.0f, 0);
  EXPECT_EQ(log, before);
}

// Three numbers are needed, each clamped to 0 to 255, and a fourth is ignored. "300 -5 16" becomes
// 255, 0, 16, or 0xFF0010. Fewer than three numbers give 0xFFA000 and not the previous colour: "1
// 2" comes right after black.
TEST_F(HudStateTest, HudColorIsParsedAndClamped) {
  struct Case {
    const char* text;
    int color;
  };
  const Case kCases[] = {
      {"255 160 0", 0xFFA000},   {"300 -5 16", 0xFF0010}, {"0 0 0", 0x000000},
      {"1 2", 0xFFA000},         {"red", 0xFFA000},       {"", 0xFFA000},
      {"10 20 30 40", 0x0A141E},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    host.SetCvar("hud_color", c.text);
    // The colour text is parsed during Redraw, so a changed cvar takes effect with the next frame.
    g_Hud.Redraw(1.0f, 0);
    EXPECT_EQ(g_Hud.m_HudColor, c.color);
  }
}

// In play an element needs kHudDrawn, and during intermission it needs kHudIntermission as well.
// Hide flag 4 suppresses drawing in play but not in intermission, while flag 1 does not stop this
// element. hud_draw "0" stops it too.
TEST_F(HudStateTest, RedrawHonoursHideFlagsIntermissionAndHudDraw) {
  struct Case {
    int hide, intermission, flags;
    const char* hudDraw;
    bool drawn;
  };
  const Case kCases[] = {
      {0, 0, kHudDrawn, "1", true},
      {0, 0, 0, "1", false},
      {0, 0, kHudDrawn, "0", false},
      {4, 0, kHudDrawn | kHudIntermission, "1", false},
      {4, 1, kHudDrawn | kHudIntermission, "1", true},
      {0, 1, kHudDrawn, "1", false},
      {0, 1, kHudIntermission, "1", false},
      {1, 0, kHudDrawn, "1", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message()
                 << c.hide << " " << c.intermission << " " << c.flags << " " << c.hudDraw);
    ProbeElement probe;
    probe.m_Flags = c.flags;
    // Each pass has a new probe on the stack. Init removes the address of the last one, which no
    // longer exists, before anything is drawn.
    g_Hud.Init();
    g_Hud.AddElement(&probe);
    g_Hud.m_HideFlags = c.hide;
    host.SetCvar("hud_draw", c.hudDraw);
    g_Hud.Redraw(2.0f, c.intermission);
    EXPECT_EQ(probe.draws, c.drawn ? 1 : 0);
    EXPECT_EQ(g_Hud.m_Intermission, c.intermission);
  }
  // Takes the last probe off the list now that the loop has destroyed it.
  g_Hud.Init();
}

TEST_F(HudStateTest, RedrawKeepsTimes) {
  g_Hud.Redraw(5.0f, 0);
  g_Hud.Redraw(5.5f, 0);
  EXPECT_EQ(g_Hud.m_OldTime, 5.0f);
  EXPECT_EQ(g_Hud.m_Time, 5.5f);
  // 0.5 is exact in binary, so plain equality is enough here.
  EXPECT_EQ(g_Hud.m_FrameTime, 0.5);
  // Time goes back from 5.5 to 4.0. The frame time is held at 0 and does not become -1.5.
  g_Hud.Redraw(4.0f, 0);
  EXPECT_EQ(g_Hud.m_FrameTime, 0.0);
}

// Only kHudThinks makes the manager call Think. The idle element is on the same list but has just
// kHudDrawn.
TEST_F(HudStateTest, ThinkReachesOnlyThinkingElements) {
  ProbeElement thinking, idle;
  thinking.m_Flags = kHudThinks;
  idle.m_Flags = kHudDrawn;
  g_Hud.AddElement(&thinking);
  g_Hud.AddElement(&idle);
  g_Hud.Think();
  EXPECT_EQ(thinking.thinks, 1);
  EXPECT_EQ(idle.thinks, 0);
  // Both elements are locals, so they must leave the draw list before the test returns.
  g_Hud.Init();
}

TEST_F(HudStateTest, SetFovGivesZoomSensitivity) {
  struct Case {
    std::vector<std::uint8_t> message;
    const char* defaultFov;
    int fov;
    float zoom;
  };
  // The zoom is FOV / default_fov x sensitivity x 1.2, so 45 over 90 with sensitivity 3 gives 1.8.
  // It is 0 when the FOV equals the default, and also when the default is 0 or negative, which
  // avoids dividing by it. The factors stand in this order because the floats are compared
  // exactly.
  const Case kCases[] = {
      {{45}, "90", 45, 45.0f / 90.0f * 3.0f * 1.2f}, {{0}, "90", 90, 0.0f}, {{90}, "90", 90, 0.0f},
      {{}, "90", 255, 255.0f / 90.0f * 3.0f * 1.2f}, {{45}, "0", 45, 0.0f}, {{45}, "-90", 45, 0.0f},
  };
  host.SetCvar("sensitivity", "3");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.defaultFov);
    host.SetCvar("default_fov", c.defaultFov);
    EXPECT_EQ(host.SendMessage("SetFOV", c.message), 1);
    EXPECT_EQ(g_Hud.m_Fov, c.fov);
    EXPECT_EQ(g_Hud.m_ZoomSensitivity, c.zoom);
    // Think derives the same values from the server FOV.
    g_Hud.Think();
    EXPECT_EQ(g_Hud.m_ZoomSensitivity, c.zoom);
  }
  EXPECT_EQ(host.SendMessage("ResetHUD", {}), 1);
  EXPECT_EQ(g_Hud.m_ZoomSensitivity, 0.0f);
}

TEST_F(HudStateTest, ThinkWithDefaultFovOfZeroFallsBackTo90) {
  host.SetCvar("default_fov", "0");
  // With no server FOV, Think turns to default_fov. As that is 0 too, the last fallback of 90
  // applies, and the zoom stays 0 as for an unzoomed view.
  g_ServerFov = 0.0f;
  g_Hud.Think();
  EXPECT_EQ(g_Hud.m_Fov, 90);
  EXPECT_EQ(g_Hud.m_ZoomSensitivity, 0.0f);
}

TEST_F(HudStateTest, ConcussionReachesTheView) {
  EXPECT_EQ(host.SendMessage("Concuss", {3}), 1);
  // The incoming FOV is 0, so the 90 checked below must have been written by UpdateClientData. The
  // other fields travel the other way, from this record into g_Hud.
  HudClientData data{{1, 2, 3}, {4, 5, 6}, 0x20, 0.0f};
  EXPECT_EQ(g_Hud.UpdateClientData(&data, 1.0f), 1);
  EXPECT_EQ(g_ViewConcussion, 3.0f);
  EXPECT_EQ(g_Hud.m_WeaponBits, 0x20);
  EXPECT_EQ(g_Hud.m_Origin[2], 3.0f);
  EXPECT_EQ(g_Hud.m_Angles[0], 4.0f);
  EXPECT_EQ(data.fov, 90.0f);
  EXPECT_EQ(host.SendMessage("Concuss", {}), 1);
  EXPECT_EQ(g_Hud.m_Concussion, 255);
}

TEST_F(HudStateTest, GameModeLogoAndServerNameTakeShortMessages) {
  EXPECT_EQ(host.SendMessage("GameMode", {}), 1);
  EXPECT_EQ(g_Hud.m_GameMode, 255);
  EXPECT_EQ(host.SendMessage("GameMode", {1}), 1);
  EXPECT_EQ(g_Hud.m_GameMode, 1);
  // Longer than the buffer and without a terminator. 63 characters are kept, and the name must
  // still end properly.
  std::vector<std::uint8_t> name(100, 'n');
  EXPECT_EQ(host.SendMessage("ServerName", name), 1);
  EXPECT_EQ(std::string(g_Hud.m_ServerName), std::string(63, 'n'));
  EXPECT_EQ(host.SendMessage("ServerName", {}), 1);
  EXPECT_EQ(std::string(g_Hud.m_ServerName), "");
}

// Missing bytes are filled in one at a time, even inside the density. With only 00 00 received,
// the float is built from 00 00 FF FF, which is 0xFFFF0000 in little-endian order.
TEST_F(HudStateTest, FogReadsMissingBytesAs0xFF) {
  struct Case {
    std::vector<std::uint8_t> message;
    float r, g, b;
    std::uint32_t densityBits;
  };
  const Case kCases[] = {
      {{}, 255, 255, 255, 0xFFFFFFFFu},
      {{1, 2, 3}, 1, 2, 3, 0xFFFFFFFFu},
      {{1, 2, 3, 0x00, 0x00}, 1, 2, 3, 0xFFFF0000u},
      {{1, 2, 3, 0x00, 0x00, 0x80, 0x3F}, 1, 2, 3, 0x3F800000u},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.message.size());
    EXPECT_EQ(host.SendMessage("Fog", c.message), 1);
    EXPECT_EQ(g_Fog.color[0], c.r);
    EXPECT_EQ(g_Fog.color[1], c.g);
    EXPECT_EQ(g_Fog.color[2], c.b);
    std::uint32_t bits;
    // The density is compared as bits because two of the expected patterns are NaN, which is
    // unequal even to itself.
    std::memcpy(&bits, &g_Fog.density, 4);
    EXPECT_EQ(bits, c.densityBits);
    EXPECT_EQ(g_Fog.skybox, 0);
  }
  EXPECT_EQ(host.SendMessage("InitHUD", {}), 1);
  EXPECT_EQ(g_Fog.color[0], 0.0f);
  EXPECT_EQ(g_Fog.density, 0.0f);
}

TEST_F(HudStateTest, InitHudClearsRecordsBeforeTheScoreboardMarksThemUnknown) {
  // Leftovers from an earlier game, in a player's record and in record 0, which the scoreboard
  // does not mark.
  g_PlayerHudInfo[5].frags = 9;
  g_PlayerHudInfo[0].health = 7;
  EXPECT_EQ(host.SendMessage("InitHUD", {}), 1);
  EXPECT_EQ(g_PlayerHudInfo[5].frags, 0);
  EXPECT_EQ(g_PlayerHudInfo[0].health, 0);
  // The -1 values survive only if the scoreboard runs after the clearing. In the opposite order
  // health and money would end as 0, which reads as a real value.
  for (int i = 1; i <= kMaxPlayers; ++i) {
    EXPECT_EQ(g_PlayerHudInfo[i].health, -1) << i;
    EXPECT_EQ(g_PlayerHudInfo[i].money, -1) << i;
  }
}

// Only the last path component counts, split at either kind of slash and compared as a whole
// without regard to case. "tzone/" has an empty last component and gives 0.
TEST_F(HudStateTest, GameTypeFollowsTheGameDirectory) {
  struct Case {
    const char* dir;
    int type;
  };
  const Case kCases[] = {{"tzoner", 2}, {"TZONE", 1}, {"games/tzone", 1}, {"c:\\games\\TzoneR", 2},
                         {"basis", 0},  {"", 0},      {"tzone/", 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.dir);
    host.gameDirectory = c.dir;
    g_Hud.DetectGameType();
    EXPECT_EQ(g_Hud.m_GameType, c.type);
  }
}

TEST_F(HudStateTest, FileBaseNameTakesTheDestinationSize) {
  struct Case {
    const char* path;
    int size;
    const char* base;
  };
  // Only the last dot of the file name is cut, so c.tar.gz keeps ".tar" and the dot in dir.v2 is
  // left alone. The size includes the terminator, so 4 leaves room for "de_".
  const Case kCases[] = {
      {"maps/de_dust.bsp", 64, "de_dust"}, {"a\\b/c.tar.gz", 64, "c.tar"}, {"noext", 64, "noext"},
      {"dir.v2/file", 64, "file"},         {"maps/de_dust.bsp", 4, "de_"}, {"", 8, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    char out[64];
    // Filling the buffer with x makes a missing terminator visible as extra characters, even for
    // the empty path.
    std::memset(out, 'x', sizeof(out));
    UTIL_FileBaseName(c.path, out, c.size);
    EXPECT_EQ(std::string(out), c.base);
  }
}

TEST_F(HudStateTest, BuildNumberCountsDaysFromTheDate) {
  struct Case {
    const char* date;
    int number;
  };
  // The day may be padded with a second space, and the month may be in lower case. An unknown
  // month gives the same number as December, so it does not fail. The dates around 29 February
  // 2016 check the leap day.
  const Case kCases[] = {
      {"Nov 9 2026", 4027}, {"Oct 31 2015", 0}, {"Nov  1 2015", 1},   {"Mar 1 2016", 122},
      {"Feb 29 2016", 121}, {"jan 1 2016", 62}, {"Dec 31 2016", 427}, {"Xyz 31 2016", 427},
  };
  for (const Case& c : kCases) EXPECT_EQ(UTIL_BuildNumberFromDate(c.date), c.number) << c.date;
}

}  // namespace
