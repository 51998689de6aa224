// CHudMessage: titles and server texts, their slots and pool, placement, the
// three effects and their timing, and the game title.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "hud_random.h"
#include "text_fixture.h"
#include "title_message.h"

namespace {

// Messages go in through the host, and results are read from the recorded draw calls or straight
// from the slots of g_Hud.m_Message. The base fixture sets the HUD time to 10, so a title sent at
// the start of a case has age t in Frame(10 + t).
class TitleMessageTest : public TextFixture {
 protected:
  int HudText(const std::string& name) { return host.SendMessage("HudText", Strings({}, {name})); }
  // The hint is a single byte after the name's terminating zero. A nonzero hint restyles the
  // message, see the hint cases below.
  int HudTextPro(const std::string& name, int hint) {
    std::vector<std::uint8_t> bytes;
    AppendString(bytes, name);
    bytes.push_back(static_cast<std::uint8_t>(hint));
    return host.SendMessage("HudTextPro", bytes);
  }
  // The texts of the occupied slots, in slot order.
  std::vector<std::string> SlotTexts() const {
    std::vector<std::string> out;
    // A null message marks a free slot. Slots are emptied when a frame finds their message ended,
    // so an expired text stays listed until the next Frame.
    for (const CHudMessage::Slot& s : g_Hud.m_Message.m_Slots)
      if (s.message != nullptr) out.push_back(s.message->message);
    return out;
  }
  // The cast through unsigned char keeps codes above 127 positive, the way the draw calls report
  // them.
  static PlacedChar At(long long x, long long y, char ch, long long r, long long g, long long b) {
    return {x, y, static_cast<unsigned char>(ch), r, g, b};
  }
};

// With no title of that name the name itself becomes the text, in a default style and place: x is
// (640 - 5 x 8) / 2 = 300 and y is 0.7 x 480 = 336.
TEST_F(TitleMessageTest, UnknownNameIsWrittenOutInGreyWithAnOrangeHighlight) {
  EXPECT_EQ(HudText("Hello"), 1);
  EXPECT_NE(g_Hud.m_Message.m_Flags & kHudDrawn, 0);
  // 5 characters of 8 pixels centred; 70 percent of 480 down.
  Frame(10.0f);  // nothing reached yet: black
  std::vector<PlacedChar> black;
  for (int i = 0; i < 5; ++i) black.push_back(At(300 + 8 * i, 336, "Hello"[i], 0, 0, 0));
  EXPECT_EQ(Chars(), black);

  // The first character just written: its highlight fades from orange.
  Frame(10.0155f);
  std::vector<PlacedChar> first = black;
  // Characters are reached 0.01 seconds apart. At age 0.0155 the 'H' (0.01) has been reached and
  // the 'e' (0.02) has not, so only the first entry differs from black.
  first[0] = At(300, 336, 'H', 235, 109, 2);
  EXPECT_EQ(Chars(), first);

  // All written and past their highlight: grey.
  Frame(11.0f);
  std::vector<PlacedChar> grey;
  for (int i = 0; i < 5; ++i) grey.push_back(At(300 + 8 * i, 336, "Hello"[i], 99, 99, 99));
  EXPECT_EQ(Chars(), grey);

  // Ends after 5 x 0.01 + 1.5 + 5 seconds.
  Frame(16.5f);
  EXPECT_EQ(Chars().size(), 5u);
  Frame(16.6f);
  EXPECT_TRUE(Chars().empty());
  EXPECT_TRUE(SlotTexts().empty());
  EXPECT_EQ(g_Hud.m_Message.m_Flags & kHudDrawn, 0);
}

TEST_F(TitleMessageTest, FadeEffectBlendsInAndOut) {
  // Phases by age: fading in until 1, held until 2, fading out until 4. The place is 0.25 x 640 =
  // 160 and 0.5 x 480 = 240, and the second line starts 16 lower at the same left edge.
  host.SetTitle({.name = "Fade", .effect = 0, .color1 = {200, 200, 200, 255}, .x = 0.25f,
                 .y = 0.5f, .fadein = 1.0f, .fadeout = 2.0f, .holdtime = 1.0f,
                 .text = "AB\nCDE"});
  EXPECT_EQ(HudText("#Fade"), 1);
  struct Step {
    float t;
    long long shade;
  };
  // Blend 127 halfway in and halfway out, 0 while held.
  for (const Step& s : {Step{0.5f, 100}, Step{1.5f, 199}, Step{3.0f, 100}}) {
    Frame(10.0f + s.t);
    const std::vector<PlacedChar> expected = {
        At(160, 240, 'A', s.shade, s.shade, s.shade), At(168, 240, 'B', s.shade, s.shade, s.shade),
        At(160, 256, 'C', s.shade, s.shade, s.shade), At(168, 256, 'D', s.shade, s.shade, s.shade),
        At(176, 256, 'E', s.shade, s.shade, s.shade)};
    EXPECT_EQ(Chars(), expected) << s.t;
  }
  Frame(14.01f);
  EXPECT_TRUE(Chars().empty());
}

// The flicker draws from the HUD's rand(): below 10 of 100 the effect colour
// is drawn over each character in that frame.
TEST_F(TitleMessageTest, FlickerDrawsTheEffectColourOverSomeFrames) {
  host.SetTitle({.name = "Flick", .effect = 1, .color1 = {200, 200, 200, 255},
                 .color2 = {10, 20, 30, 255}, .x = 0.0f, .y = 0.0f, .holdtime = 10.0f,
                 .text = "ab"});
  HudText("Flick");
  // 105 modulo 100 is 5, below the limit of 10, so each character is drawn a second time in the
  // effect colour. The later value 10 is the first that no longer flickers.
  const HudRandFunc previous = UTIL_SetRandFunc(+[]() { return 105; });
  Frame(11.0f);
  EXPECT_EQ(Chars(), (std::vector<PlacedChar>{At(0, 0, 'a', 199, 199, 199), At(0, 0, 'a', 10, 20, 30),
                                              At(8, 0, 'b', 199, 199, 199), At(8, 0, 'b', 10, 20, 30)}));
  UTIL_SetRandFunc(+[]() { return 10; });
  Frame(11.5f);
  EXPECT_EQ(Chars(), (std::vector<PlacedChar>{At(0, 0, 'a', 199, 199, 199), At(8, 0, 'b', 199, 199, 199)}));
  // The random function is shared by the whole process, so it must be put back. Only EXPECT checks
  // stand before this line, because a failing ASSERT would return without restoring it.
  UTIL_SetRandFunc(previous);
}

TEST_F(TitleMessageTest, PlacesByScreenFractions) {
  struct Case {
    float x, y;
    long long left, top;  // of a 3-character, 2-line text "abc\nd"
  };
  // The text block is 3 x 8 = 24 wide and 2 x 16 = 32 high. Centred that gives (640 - 24) / 2 =
  // 308 and (480 - 32) / 2 = 224. For -0.5 and -0.25 the far edges lie at 320 and 360, so the
  // block starts at 296 and 328. At 0.99 it would run off the screen and is moved back to 640 - 24
  // and 480 - 32.
  const Case kCases[] = {
      {-1.0f, -1.0f, 308, 224},   // centred; the short line centred on its own
      {-0.5f, -0.25f, 296, 328},  // from the right and bottom edges
      {0.99f, 0.99f, 616, 448},   // kept on the screen
      {0.0f, 0.0f, 0, 0},
  };
  for (const Case& c : kCases) {
    host.SetTitle({.name = "Pos", .effect = 0, .x = c.x, .y = c.y, .fadein = 0.0f,
                   .fadeout = 0.0f, .holdtime = 10.0f, .text = "abc\nd"});
    // The title of the previous round is held for 10 seconds and would still be in its slot, so it
    // is dropped before the next place is tried.
    g_Hud.m_Message.Reset();
    HudText("Pos");
    Frame(11.0f);
    const std::vector<PlacedChar> chars = Chars();
    ASSERT_EQ(chars.size(), 4u);
    EXPECT_EQ(chars[0].x, c.left) << c.x;
    EXPECT_EQ(chars[0].y, c.top) << c.y;
    EXPECT_EQ(chars[3].y, c.top + 16) << c.y;
  }
}

TEST_F(TitleMessageTest, WidthsOfHighBytesComeFromTheirOwnEntries) {
  // As a signed char 0xE9 is -23, so the width lookup has to use the unsigned value. Two
  // characters of 20 make 40, which centres the text at 300.
  g_Hud.m_ScreenInfo.charWidths[0xE9] = 20;
  host.SetTitle({.name = "High", .effect = 0, .x = -1.0f, .y = 0.0f, .holdtime = 5.0f,
                 .text = "\xE9\xE9"});
  HudText("High");
  Frame(11.0f);
  const std::vector<PlacedChar> chars = Chars();
  ASSERT_EQ(chars.size(), 2u);
  EXPECT_EQ(chars[0].x, (640 - 40) / 2);
  EXPECT_EQ(chars[0].ch, 0xE9);
}

// Two separate rules are checked: a text already showing takes no second slot, and a different
// text at the same place takes over from the old one.
TEST_F(TitleMessageTest, SameTextTwiceShowsOnceAndSamePlaceReplaces) {
  HudText("Hello");
  HudText("Hello");
  EXPECT_EQ(SlotTexts(), std::vector<std::string>{"Hello"});
  HudText("World");  // same default place
  EXPECT_EQ(SlotTexts(), std::vector<std::string>{"World"});
  Frame(11.0f);
  EXPECT_EQ(CharText(), "World");
}

TEST_F(TitleMessageTest, SeventeenthMessageIsDropped) {
  for (int i = 0; i < 17; ++i)
    host.SetTitle({.name = Numbered("T", i), .x = 0.05f * i, .y = 0.05f * i,
                   .holdtime = 5.0f, .text = Numbered("text ", i)});
  for (int i = 0; i < 17; ++i) EXPECT_EQ(HudText(Numbered("T", i)), 1);
  const std::vector<std::string> texts = SlotTexts();
  ASSERT_EQ(texts.size(), 16u);
  EXPECT_EQ(texts.back(), "text 15");
}

TEST_F(TitleMessageTest, HintRestylesACopyAndSpecDuckStaysSixSeconds) {
  // No title or dictionary entry has this key, so the text is the key without its '#'. By length
  // it would be held for 9 / 25 seconds, raised to 1; this key gets 6 instead.
  HudTextPro("#Spec_Duck", 1);
  ASSERT_EQ(SlotTexts(), std::vector<std::string>{"Spec_Duck"});
  const TextMessage& duck = *g_Hud.m_Message.m_Slots[0].message;
  EXPECT_EQ(duck.effect, 2);
  EXPECT_EQ(duck.r1, 40);
  EXPECT_EQ(duck.g1, 255);
  EXPECT_EQ(duck.holdtime, 6.0f);
  // 9 characters x 0.01 + 0.7 + 6 seconds.
  Frame(16.7f);
  EXPECT_EQ(CharText(), "Spec_Duck");
  Frame(16.8f);
  EXPECT_EQ(CharText(), "");

  // A short text is held for at least a second.
  HudTextPro("#Short", 1);
  EXPECT_EQ(g_Hud.m_Message.m_Slots[0].message->holdtime, 1.0f);
}

// The record belongs to the engine and is used again for later messages, so the hint style must go
// into a copy. The bytes are compared before and after, and the plain HudText at the end must find
// the original effect.
TEST_F(TitleMessageTest, HintNeverWritesTheEnginesRecord) {
  host.SetTitle({.name = "Eng", .effect = 0, .color1 = {1, 2, 3, 4}, .x = 0.1f, .y = 0.2f,
                 .fadein = 0.5f, .fadeout = 0.5f, .holdtime = 30.0f, .text = "engine text"});
  const std::vector<std::uint8_t> before = host.TitleRecord("Eng");
  HudTextPro("Eng", 1);
  EXPECT_EQ(host.TitleRecord("Eng"), before);
  const TextMessage* shown = g_Hud.m_Message.m_Slots[0].message;
  ASSERT_NE(shown, nullptr);
  EXPECT_STREQ(shown->message, "engine text");
  EXPECT_EQ(shown->effect, 2);
  EXPECT_EQ(shown->holdtime, 1.0f);  // 11 characters / 25, at least 1

  // Without a hint the engine's record itself is shown.
  g_Hud.m_Message.Reset();
  HudText("Eng");
  EXPECT_EQ(g_Hud.m_Message.m_Slots[0].message, g_Engine.GetTextMessage("Eng"));
  EXPECT_EQ(g_Hud.m_Message.m_Slots[0].message->effect, 0);
  EXPECT_EQ(host.TitleRecord("Eng"), before);
}

// The pool hands out its records in turn but skips those a slot still holds.
TEST_F(TitleMessageTest, PoolNeverHandsOutAHeldRecord) {
  // The text is a dictionary key, so what is shown differs from the engine's record. Each title
  // also gets its own place, so that none replaces another.
  auto title = [&](const std::string& name, int place, float hold) {
    host.SetTitle({.name = name, .effect = 0, .x = 0.03f * place, .y = 0.03f * place,
                   .holdtime = hold, .text = "#Loc_" + name});
    Localize_AddString(("Loc_" + name).c_str(), ("text of " + name).c_str());
  };
  title("A", 0, 1.0f);
  // A and K1 to K15 fill the 16 slots. A ends at 11 and K7 at 13, while the others outlast the
  // case, so C and D each find exactly one slot free.
  for (int i = 1; i < 16; ++i) title(Numbered("K", i), i, i == 7 ? 3.0f : 100.0f);
  title("C", 20, 100.0f);
  title("D", 21, 100.0f);

  HudText("A");
  for (int i = 1; i < 16; ++i) HudText(Numbered("K", i));
  ASSERT_EQ(SlotTexts().size(), 16u);
  Frame(12.0f);  // A has ended
  // Set by hand so that C counts its time from 12 and not from 10.
  g_Hud.m_Time = 12.0f;
  HudText("C");
  Frame(14.0f);  // K7 has ended
  g_Hud.m_Time = 14.0f;
  HudText("D");

  // If D were given a record still in use, that slot's text would turn into "text of D" and the
  // older text would be missing. Comparing as sets ignores slot order; the separate size check
  // catches a text shown twice.
  std::set<std::string> expected = {"text of C", "text of D"};
  for (int i = 1; i < 16; ++i)
    if (i != 7) expected.insert(Numbered("text of K", i));
  const std::vector<std::string> texts = SlotTexts();
  EXPECT_EQ(std::set<std::string>(texts.begin(), texts.end()), expected);
  EXPECT_EQ(texts.size(), 16u);
}

TEST_F(TitleMessageTest, HudTextArgsKeepsUpToFourLocalisedArguments) {
  Localize_AddString("Arg_One", "first");
  std::vector<std::uint8_t> bytes;
  AppendString(bytes, "Hello");
  bytes.push_back(0);  // hint
  // The count comes from the message and can exceed the slot's room. It is cut to 4, so "five" is
  // not kept and args[3] is the last one filled.
  bytes.push_back(9);  // count, kept as 4
  for (const char* a : {"#Arg_One", "two", "three", "four", "five"}) AppendString(bytes, a);
  EXPECT_EQ(host.SendMessage("HudTextArgs", bytes), 1);
  const CHudMessage::Slot& slot = g_Hud.m_Message.m_Slots[0];
  ASSERT_NE(slot.message, nullptr);
  EXPECT_EQ(slot.argCount, 4);
  EXPECT_STREQ(slot.args[0], "first");
  EXPECT_STREQ(slot.args[3], "four");

  // No count: the message alone, and it is drawn.
  g_Hud.m_Message.Reset();
  // The first message left the drawn flag set. Clearing it makes the last check prove that a
  // message without arguments turns drawing on by itself.
  g_Hud.m_Message.m_Flags = 0;
  std::vector<std::uint8_t> bare;
  AppendString(bare, "World");
  bare.push_back(0);  // hint
  bare.push_back(0);  // count
  EXPECT_EQ(host.SendMessage("HudTextArgs", bare), 1);
  EXPECT_EQ(g_Hud.m_Message.m_Slots[0].argCount, 0);
  EXPECT_NE(g_Hud.m_Message.m_Flags & kHudDrawn, 0);
}

TEST_F(TitleMessageTest, GameTitleDrawsTheTwoSpritesFaded) {
  g_Hud.m_Message.m_Flags = 0;
  EXPECT_EQ(host.SendMessage("GameTitle", {}), 1);
  EXPECT_EQ(g_Hud.m_Message.m_Flags & kHudDrawn, 0);  // no GAMETITLE record
  host.SetTitle({.name = "GAMETITLE", .color1 = {200, 100, 50, 255}, .x = -1.0f, .y = -1.0f,
                 .fadein = 1.0f, .fadeout = 1.0f, .holdtime = 2.0f, .text = "Game"});
  EXPECT_EQ(host.SendMessage("GameTitle", {}), 1);
  // Halfway through the fade in the colour is half of 200, 100, 50. The sprites are 100 and 60
  // wide and 40 high, so the pair starts at (640 - 160) / 2 = 240 and (480 - 40) / 2 = 220, with
  // the right half at 240 + 100 = 340.
  Frame(10.5f);
  const std::vector<HostCall> sets = host.Calls("SetSprite");
  const std::vector<HostCall> draws = host.Calls("DrawSpriteAdditive");
  ASSERT_EQ(sets.size(), 2u);
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(sets[0].args, (std::vector<HostArg>{HostInt(HudSprite_GetHandle(kSpriteTitleLeft)),
                                                HostInt(100), HostInt(50), HostInt(25)}));
  EXPECT_EQ(draws[0].args, (std::vector<HostArg>{HostInt(0), HostInt(240), HostInt(220),
                                                 HostInt(0), HostInt(100), HostInt(0), HostInt(40)}));
  EXPECT_EQ(draws[1].args, (std::vector<HostArg>{HostInt(0), HostInt(340), HostInt(220),
                                                 HostInt(100), HostInt(160), HostInt(0), HostInt(40)}));
  Frame(14.01f);
  EXPECT_TRUE(host.Calls("DrawSpriteAdditive").empty());
  EXPECT_EQ(g_Hud.m_Message.m_Flags & kHudDrawn, 0);
}

TEST_F(TitleMessageTest, StartTimesAheadOfTheHudTimeAreMovedBack) {
  HudText("Hello");
  // No frame has run yet, so the time of the last one is set by hand. The start at 10 then becomes
  // 10 + 1 - 10 + 0.2 = 1.2; left at 10, the text would have to wait nine seconds.
  g_Hud.m_Message.m_LastTime = 10.0f;
  // A level change: the HUD time starts again near 1.
  Frame(1.0f);
  EXPECT_FLOAT_EQ(g_Hud.m_Message.m_StartTimes[0], 10.0f + 1.0f - 10.0f + 0.2f);
}

TEST_F(TitleMessageTest, TakesShortAndEmptyPayloads) {
  for (const char* name : {"HudText", "HudTextPro", "HudTextArgs", "GameTitle"})
    EXPECT_EQ(host.SendMessage(name, {}), 1) << name;
  // An empty name shows nothing.
  EXPECT_TRUE(SlotTexts().empty());
  // Neither a terminating zero nor a hint byte follows, so the name ends where the payload does
  // and the text is still shown.
  EXPECT_EQ(host.SendMessage("HudTextPro", {'H', 'i'}), 1);
  EXPECT_EQ(SlotTexts(), std::vector<std::string>{"Hi"});
}

}  // namespace
