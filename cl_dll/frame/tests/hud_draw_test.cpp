// The HUD sprite lookups and drawing helpers against the engine stand-in:
// the digit drawers' positions and results, string escapes, colours,
// alignment and widths, the UTF-8 mapping into the two code pages.
#include "hud_draw.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "hud_fixture.h"
#include "player_hud_info.h"

namespace {

using Digits = std::vector<std::pair<long long, long long>>;

// The positions expected below rest on the fixture's metrics: digit sprites advance 20 pixels and
// ordinary characters 8.
class HudDrawTest : public HudFixture {};

TEST_F(HudDrawTest, SpriteListKeepsThe640EntriesInListOrder) {
  EXPECT_EQ(g_Hud.m_SpriteCount, 13);
  EXPECT_EQ(g_Hud.m_Number0Index, 0);
  EXPECT_EQ(GetSpriteIndex("number_9"), 9);
  EXPECT_EQ(GetSpriteIndex("cross"), 12);
  SpriteRect rect;
  HudSprite_GetRect(&rect, 12);
  EXPECT_EQ(rect.left, 4);
  EXPECT_EQ(rect.right, 20);
  EXPECT_EQ(rect.top, 8);
  EXPECT_EQ(rect.bottom, 40);
  EXPECT_NE(HudSprite_GetHandle(12), 0);
  EXPECT_EQ(g_Hud.m_DigitWidth, 20);
  EXPECT_EQ(g_Hud.m_DigitHeight, 24);
  EXPECT_EQ(host.Console(HostChannel::kConsole), "");
}

TEST_F(HudDrawTest, SpriteNamesCompareOn24Characters) {
  // The letters a to x are exactly 24 characters, so the suffix lies beyond the comparison and
  // both spellings give entry 10.
  EXPECT_EQ(GetSpriteIndex("abcdefghijklmnopqrstuvwx_two"), 10);
  EXPECT_EQ(g_Hud.GetSpriteIndex("abcdefghijklmnopqrstuvwx"), 10);
}

TEST_F(HudDrawTest, MissingSpriteGivesMinusOneAndNothingToDraw) {
  EXPECT_EQ(GetSpriteIndex("bomb"), -1);
  EXPECT_EQ(host.Console(HostChannel::kConsole), "GetSpriteIndex: bomb sprite not found\n");
  // The -1 of a failed lookup can be passed straight on: the handle becomes 0 and the rectangle is
  // zeroed, overwriting what the caller had in it.
  EXPECT_EQ(HudSprite_GetHandle(-1), 0);
  SpriteRect rect{1, 2, 3, 4};
  EXPECT_EQ(HudSprite_GetRect(&rect, -1), &rect);
  // The OR is zero only if all four edges are zero.
  EXPECT_EQ(rect.left | rect.right | rect.top | rect.bottom, 0);
}

TEST_F(HudDrawTest, NumberFlagsPlacesDigitsInTheirFields) {
  struct Case {
    int flags, number;
    Digits digits;
    int result;
  };
  // Flag 4 reserves three digit fields and flag 2 two, so at x 100 a lone 7 lands at 140 or 120;
  // without them it starts at 100. Flag 1 allows a zero to be drawn. Otherwise zero, like a
  // negative number, draws nothing and returns x unchanged, with no field skipped. Numbers above
  // three digits show as 999.
  const Case kCases[] = {
      {4, 7, {{7, 140}}, 160},
      {2, 7, {{7, 120}}, 140},
      {0, 7, {{7, 100}}, 120},
      {0, 0, {}, 100},
      {2, -3, {}, 100},
      {1, 0, {{0, 100}}, 120},
      {5, 0, {{0, 140}}, 160},
      {4, 42, {{4, 120}, {2, 140}}, 160},
      {0, 42, {{4, 100}, {2, 120}}, 140},
      {0, 305, {{3, 100}, {0, 120}, {5, 140}}, 160},
      {0, 1234, {{9, 100}, {9, 120}, {9, 140}}, 160},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.flags << " " << c.number);
    host.ClearCalls();
    EXPECT_EQ(HudDraw_NumberFlags(100, 50, c.flags, c.number, 1, 2, 3), c.result);
    EXPECT_EQ(DrawnDigits(), c.digits);
  }
  // The calls were cleared before each row, so these three belong to the last one, 1234 drawn as
  // 999.
  const std::vector<HostCall> sets = host.Calls("SetSprite");
  ASSERT_EQ(sets.size(), 3u);
  EXPECT_EQ(sets[0].args, (std::vector<HostArg>{HostInt(HudSprite_GetHandle(9)), HostInt(1),
                                                HostInt(2), HostInt(3)}));
}

TEST_F(HudDrawTest, NumberDrawsEveryDigitFromTheRight) {
  struct Case {
    int number;
    Digits digits;
    int result;
  };
  // The digit count fixes the right end first: 12345 needs five fields, so its 5 goes to 100 + 4 *
  // 20 = 180 and the result is 200. There is no cap at 999 here, and a negative number is drawn as
  // a single 0.
  const Case kCases[] = {
      {0, {{0, 100}}, 120},
      {-7, {{0, 100}}, 120},
      {305, {{5, 140}, {0, 120}, {3, 100}}, 160},
      {12345, {{5, 180}, {4, 160}, {3, 140}, {2, 120}, {1, 100}}, 200},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.number);
    host.ClearCalls();
    EXPECT_EQ(HudDraw_Number(100, 50, c.number, 255, 0, 0), c.result);
    EXPECT_EQ(DrawnDigits(), c.digits);
  }
}

TEST_F(HudDrawTest, NumberPaddedFillsItsField) {
  struct Case {
    bool zeros;
    int digits, number;
    Digits drawn;
    int result;
  };
  // The result is x plus the field width, whatever the number. Digits are laid from the field's
  // right end, so 123 in a field of two runs over to the left and its 1 lands at 80, before x.
  // Without zeros the unused places stay blank, but the ones digit is drawn even for 0.
  const Case kCases[] = {
      {true, 3, 5, {{5, 140}, {0, 120}, {0, 100}}, 160},
      {false, 3, 5, {{5, 140}}, 160},
      {false, 3, 0, {{0, 140}}, 160},
      {true, 3, -4, {{0, 140}, {0, 120}, {0, 100}}, 160},
      {false, 2, 123, {{3, 120}, {2, 100}, {1, 80}}, 140},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.zeros << " " << c.digits << " " << c.number);
    host.ClearCalls();
    EXPECT_EQ(HudDraw_NumberPadded(100, 50, c.zeros, c.digits, c.number, 0, 255, 0), c.result);
    EXPECT_EQ(DrawnDigits(), c.drawn);
  }
}

TEST_F(HudDrawTest, NoDigitIsDrawnWithoutNumber0) {
  // All three drawers must return x unchanged. The flags call passes flag 1 with number 0, which
  // would draw a zero if the digit sprites were known.
  auto expectNoDigits = [this]() {
    host.ClearCalls();
    EXPECT_EQ(HudDraw_Number(100, 50, 42, 1, 1, 1), 100);
    EXPECT_EQ(HudDraw_NumberPadded(100, 50, true, 3, 42, 1, 1, 1), 100);
    EXPECT_EQ(HudDraw_NumberFlags(100, 50, 1, 0, 1, 1, 1), 100);
    EXPECT_TRUE(host.Calls("DrawSpriteAdditive").empty());
    EXPECT_TRUE(host.Calls("SetSprite").empty());
  };
  {
    SCOPED_TRACE("a new game forgot the list, the next VidInit has not run");
    g_Hud.Init();
    expectNoDigits();
  }
  {
    SCOPED_TRACE("number_0 is not in the list");
    // The replacement list has to be in place before VidInit reads it; Init drops the entries
    // loaded earlier.
    host.AddFile("sprites/hud.txt", "1\ncross 640 crosshairs 0 0 16 16\n");
    g_HostVersion = 0;  // no error report: VidInit goes on
    g_Hud.Init();
    g_Hud.VidInit();
    expectNoDigits();
  }
}

using Chars = std::vector<DrawnChar>;

TEST_F(HudDrawTest, StringDrawsEscapesAndColours) {
  struct Case {
    const char* text;
    // The right limit for a character's end, with 0 meaning no limit. At 34 the C drawn from 26 to
    // 34 still fits; at 33 it does not, and drawing stops at 26.
    int maxX;
    bool colored;
    Chars chars;
    int result;
  };
  // An unknown escape loses its backslash and draws the letter, while a trailing backslash or a
  // caret without a digit is drawn itself. A caret and digit are always swallowed, but change the
  // colour only with hud_colored on; ^9 leaves the current colour, here the red of ^1. A newline
  // ends the drawing.
  const Case kCases[] = {
      {"AB", 0, false, {{10, 'A', 1, 2, 3}, {18, 'B', 1, 2, 3}}, 26},
      {"\\rA\\yB\\wC\\dD",
       0,
       false,
       {{10, 'A', 255, 16, 16},
        {18, 'B', 255, 160, 0},
        {26, 'C', 255, 255, 255},
        {34, 'D', 128, 128, 128}},
       42},
      {"\\qA", 0, false, {{10, 'q', 1, 2, 3}, {18, 'A', 1, 2, 3}}, 26},
      {"^1A", 0, false, {{10, 'A', 1, 2, 3}}, 18},
      {"^1A^9B^8C^7D",
       0,
       true,
       {{10, 'A', 255, 0, 0},
        {18, 'B', 255, 0, 0},
        {26, 'C', 100, 100, 100},
        {34, 'D', 240, 180, 24}},
       42},
      {"^A", 0, true, {{10, '^', 1, 2, 3}, {18, 'A', 1, 2, 3}}, 26},
      {"A\\", 0, false, {{10, 'A', 1, 2, 3}, {18, '\\', 1, 2, 3}}, 26},
      {"AB\nC", 0, false, {{10, 'A', 1, 2, 3}, {18, 'B', 1, 2, 3}}, 26},
      {"ABCDE", 34, false, {{10, 'A', 1, 2, 3}, {18, 'B', 1, 2, 3}, {26, 'C', 1, 2, 3}}, 34},
      {"ABCDE", 33, false, {{10, 'A', 1, 2, 3}, {18, 'B', 1, 2, 3}}, 26},
      {"", 0, false, {}, 10},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    // The cvar outlives the row, so it is written for the plain rows as well.
    host.SetCvar("hud_colored", c.colored ? "1" : "0");
    host.ClearCalls();
    EXPECT_EQ(HudDraw_String(10, 20, c.maxX, c.text, 1, 2, 3, 0.0f), c.result);
    EXPECT_EQ(DrawnChars(), c.chars);
  }
}

TEST_F(HudDrawTest, StringSwitchesToRightAlignmentAtHalfTheScreen) {
  // The text after \R is laid leftwards from 320: B at 312, A at 304. The result is then the left
  // edge, not the end of the text.
  EXPECT_EQ(HudDraw_String(10, 20, 0, "\\RAB", 1, 2, 3, 0.0f), 304);
  EXPECT_EQ(DrawnChars(), (Chars{{312, 'B', 1, 2, 3}, {304, 'A', 1, 2, 3}}));
}

TEST_F(HudDrawTest, StringRightEndsAtXAndStopsAtMinX) {
  struct Case {
    const char* text;
    int minX;
    Chars chars;
    int result;
  };
  // Characters are placed from the last to the first, and the result is the left edge reached.
  // With minX 90 the A would start at 84, so it is left out. A colour escape still applies to the
  // text after it although that is drawn first. Unlike HudDraw_String, an unknown escape draws
  // nothing at all, so only the A of \qA appears.
  const Case kCases[] = {
      {"AB", 0, {{92, 'B', 1, 2, 3}, {84, 'A', 1, 2, 3}}, 84},
      {"AB", 90, {{92, 'B', 1, 2, 3}}, 92},
      {"\\qA", 0, {{92, 'A', 1, 2, 3}}, 92},
      {"\\rA", 0, {{92, 'A', 255, 16, 16}}, 92},
      {"A\nB", 0, {{92, 'A', 1, 2, 3}}, 92},
      {"", 0, {}, 100},
      // Before \R: right-aligned at x; after it: left-aligned from minX up to x.
      {"AB\\RCD",
       0,
       {{92, 'B', 1, 2, 3}, {84, 'A', 1, 2, 3}, {0, 'C', 1, 2, 3}, {8, 'D', 1, 2, 3}},
       16},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    host.ClearCalls();
    EXPECT_EQ(HudDraw_StringRight(100, 20, c.minX, c.text, 1, 2, 3, 0.0f), c.result);
    EXPECT_EQ(DrawnChars(), c.chars);
  }
}

TEST_F(HudDrawTest, StringWidthMeasuresAsStringDraws) {
  struct Case {
    const char* text;
    int width;
  };
  const Case kCases[] = {
      {"AB", 16}, {"\\rA", 8}, {"\\qA", 16}, {"^1AB", 16}, {"AB\nCD", 16}, {"", 0}, {"A\\", 16},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(HudDraw_StringWidth(c.text), c.width);
    host.ClearCalls();
    // Starting at x 0 makes the returned end position equal to the width, so measuring and drawing
    // can be compared directly.
    EXPECT_EQ(HudDraw_String(0, 0, 0, c.text, 1, 1, 1, 0.0f), c.width);
  }
  // Kept out of the table because drawing \R moves the text to the middle of the screen, where the
  // returned position is no longer a width.
  EXPECT_EQ(HudDraw_StringWidth("\\RA"), 8);
}

TEST_F(HudDrawTest, WidthsAreIndexedByTheUnsignedByte) {
  // Where plain char is signed, 0xE9 is negative and would index before the table unless converted
  // to an unsigned byte.
  g_Hud.m_ScreenInfo.charWidths[0xE9] = 13;
  EXPECT_EQ(HudDraw_StringWidth("\xE9\xE9"), 26);
}

TEST_F(HudDrawTest, Utf8MapsIntoTheConsoleCodePage) {
  struct Case {
    const char* charset;
    const char* text;
    int width;
  };
  g_Hud.m_ScreenInfo.charWidths[0xDF] = 11;  // cp1251 Я
  g_Hud.m_ScreenInfo.charWidths[0xE9] = 13;  // cp1252 é
  g_Hud.m_ScreenInfo.charWidths['?'] = 5;
  // The two UTF-8 bytes count as one character, measured by its code in the console page. The page
  // name ignores case. With a page that is not supported, such as koi8-r here, the width of '?' is
  // used. The last row adds a plain A: 8 + 11 = 19.
  const Case kCases[] = {
      {"cp1251", "\xD0\xAF", 11},
      {"CP1252", "\xC3\xA9", 13},
      {"koi8-r", "\xD0\xAF", 5},
      {"cp1251", "A\xD0\xAF", 19},
  };
  host.SetCvar("cl_charset", "UTF-8");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.charset);
    host.SetCvar("con_charset", c.charset);
    // The charset cvars take effect through Redraw, so it must follow each change and precede the
    // measuring.
    g_Hud.Redraw(2.0f, 0);
    ASSERT_EQ(g_HudUtf8, 1);
    EXPECT_EQ(HudDraw_StringWidth(c.text), c.width);
  }
  // Each string starts a fresh sequence: a lead byte left open does not leak.
  host.SetCvar("con_charset", "cp1251");
  g_Hud.Redraw(2.0f, 0);
  HudDraw_MapChar(0xD0);
  EXPECT_EQ(HudDraw_StringWidth("A"), 8);
}

TEST_F(HudDrawTest, StringRightKeepsAUtf8CharacterTogether) {
  g_Hud.m_ScreenInfo.charWidths[0xDF] = 11;
  host.SetCvar("cl_charset", "utf-8");
  host.SetCvar("con_charset", "cp1251");
  g_Hud.Redraw(2.0f, 0);
  host.ClearCalls();
  // The left edge comes from the mapped character's width, 100 - 11 = 89. The original bytes are
  // then drawn in reading order, the second one 8 further on; going backwards byte by byte would
  // hand the engine a broken sequence.
  EXPECT_EQ(HudDraw_StringRight(100, 20, 0, "\xD0\xAF", 1, 2, 3, 0.0f), 89);
  EXPECT_EQ(DrawnChars(), (Chars{{89, 0xD0, 1, 2, 3}, {97, 0xAF, 1, 2, 3}}));
}

TEST_F(HudDrawTest, MapCharWithoutUtf8IsTheByte) {
  host.SetCvar("cl_charset", "default");
  g_Hud.Redraw(2.0f, 0);
  EXPECT_EQ(g_HudUtf8, 0);
  EXPECT_EQ(HudDraw_MapChar(0xD0), 0xD0);
  EXPECT_EQ(HudDraw_MapChar('A'), 'A');
}

TEST_F(HudDrawTest, ScaledCharactersUseTheMobileTableAndTheHudScale) {
  // The table holds a plain function pointer, so the lambda cannot capture the fixture and reaches
  // the host through Current.
  g_MobileApi.DrawScaledCharacter = +[](int x, int y, int ch, int r, int g, int b, float scale) {
    EngineHost::Current().Record("DrawScaledCharacter",
                                 {HostInt(x), HostInt(ch), HostFloat(scale)});
    return 25;
  };
  host.SetCvar("vid_width", "1280");
  g_Hud.VidInit();
  ASSERT_EQ(g_Hud.m_Scale, 2.0f);
  host.ClearCalls();
  EXPECT_EQ(HudDraw_Char(5, 6, 'A', 1, 2, 3, 1.5f), 8);  // no mobile table: the engine font
  g_MobileApiPresent = 2;
  // The mobile call reports 25 real pixels, which divided by the HUD scale of 2.0 and truncated
  // gives 12 HUD units.
  EXPECT_EQ(HudDraw_Char(5, 6, 'A', 1, 2, 3, 1.5f), 12);
  // A scale of zero selects the engine font even when the mobile table is present.
  EXPECT_EQ(HudDraw_Char(5, 6, 'A', 1, 2, 3, 0.0f), 8);
  EXPECT_EQ(host.Calls("DrawScaledCharacter").size(), 1u);
  EXPECT_EQ(host.Calls("DrawCharacter").size(), 2u);
}

TEST_F(HudDrawTest, HudScaleFallsBackToOneWithoutWidths) {
  for (const char* width : {"0", "1280"}) {
    host.SetCvar("vid_width", width);
    // One width is zero in each pass: first vid_width, then the screen width, which would
    // otherwise be a divisor.
    host.screenWidth = std::string(width) == "0" ? 640 : 0;
    g_Hud.VidInit();
    EXPECT_EQ(g_Hud.m_Scale, 1.0f) << width;
  }
}

TEST_F(HudDrawTest, FillRectDrawsOneQuad) {
  // The arguments are the left, top, right and bottom edges, not a position and size. Each texture
  // coordinate must come before the vertex it belongs to.
  HudDraw_FillRect(1.0f, 2.0f, 3.0f, 4.0f);
  std::vector<std::string> names;
  for (const HostCall& c : host.Calls()) names.push_back(c.name);
  EXPECT_EQ(names, (std::vector<std::string>{"BeginPrimitive", "SetTexCoord", "AddVertex",
                                             "SetTexCoord", "AddVertex", "SetTexCoord", "AddVertex",
                                             "SetTexCoord", "AddVertex", "EndPrimitive"}));
  const std::vector<HostCall> calls = host.Calls();
  EXPECT_EQ(calls[0].args, (std::vector<HostArg>{HostInt(2)}));
  const std::vector<std::vector<HostArg>> expected = {
      {HostFloat(0), HostFloat(0)}, {HostFloat(1), HostFloat(2), HostFloat(0)},
      {HostFloat(0), HostFloat(1)}, {HostFloat(1), HostFloat(4), HostFloat(0)},
      {HostFloat(1), HostFloat(1)}, {HostFloat(3), HostFloat(4), HostFloat(0)},
      {HostFloat(1), HostFloat(0)}, {HostFloat(3), HostFloat(2), HostFloat(0)}};
  // Offset by one because call 0 is BeginPrimitive.
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(calls[i + 1].args, expected[i]) << i;
}

TEST_F(HudDrawTest, TeamColoursFollowThePlayersTeam) {
  struct Case {
    int index, team;
    float r, g, b;
  };
  // Teams 1, 2 and 4 have colours of their own; others get grey. Indices 0, 65 and -1 ask for team
  // 1 yet expect grey, since they are no player slots.
  const Case kCases[] = {
      {1, 1, 1.0f, 0.25f, 0.25f}, {2, 2, 0.6f, 0.8f, 1.0f},  {64, 4, 0.0f, 1.0f, 0.0f},
      {3, 3, 0.8f, 0.8f, 0.8f},   {4, 0, 0.8f, 0.8f, 0.8f},  {0, 1, 0.8f, 0.8f, 0.8f},
      {65, 1, 0.8f, 0.8f, 0.8f},  {-1, 1, 0.8f, 0.8f, 0.8f},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.index);
    // Slot 0 exists in the array and is given its team, so its grey result shows that the index
    // itself is rejected. The other outside indices must not be written.
    if (c.index >= 0 && c.index <= kMaxPlayers)
      g_PlayerHudInfo[c.index].team = static_cast<std::int16_t>(c.team);
    const float* color = UTIL_PlayerTeamColor(c.index);
    EXPECT_EQ(color[0], c.r);
    EXPECT_EQ(color[1], c.g);
    EXPECT_EQ(color[2], c.b);
  }
}

}  // namespace
