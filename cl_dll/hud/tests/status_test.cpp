// CHudStatusIcons and CHudStatusBar: icons shown, replaced and hidden, the
// concussion icon, and the status line's sections, directives and placing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "predicted_state.h"
#include "status.h"
#include "text_fixture.h"

namespace {

// The helpers build the messages' payloads byte by byte and send them through the host, so the
// tests cover the parsing as well as the drawing.
class StatusTest : public TextFixture {
 protected:
  // The payload is the state, the name and three colour bytes. Left without rgb it ends after the
  // name, which is how a short message is tested.
  int StatusIcon(int state, const std::string& name, std::vector<std::uint8_t> rgb = {}) {
    std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(state)};
    AppendString(bytes, name);
    bytes.insert(bytes.end(), rgb.begin(), rgb.end());
    return host.SendMessage("StatusIcon", bytes);
  }
  // The leading 0 is the line number, the one whose text the bar keeps.
  int StatusText(const std::string& text) { return host.SendMessage("StatusText", Strings({0}, {text})); }
  int StatusValue(int index, int value) {
    std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(index)};
    AppendShort(bytes, value);
    return host.SendMessage("StatusValue", bytes);
  }
  // Names in the order of the entries; a freed entry gives an empty string, so gaps remain
  // visible.
  std::vector<std::string> IconNames() const {
    std::vector<std::string> out;
    for (const CHudStatusIcons::Icon& i : g_Hud.m_StatusIcons.m_Icons) out.emplace_back(i.name);
    return out;
  }
  // Rebuilds the line at once, without a frame, from the template and the values sent so far.
  std::string StatusLine() {
    g_Hud.m_StatusBar.BuildStatusText();
    return g_Hud.m_StatusBar.m_StatusText;
  }
};

// An icon's y is the previous one's less its own height and a gap of 5, starting from 240: the
// bomb icon is 32 high, so 240 - 37 = 203, and icon_a is 10 high, so 203 - 15 = 188.
TEST_F(StatusTest, IconsStackUpwardsFromTheCentre) {
  EXPECT_EQ(StatusIcon(1, "c4", {0, 160, 0}), 1);
  EXPECT_EQ(StatusIcon(1, "icon_a", {1, 2, 3}), 1);
  EXPECT_NE(g_Hud.m_StatusIcons.m_Flags & kHudDrawn, 0);
  Frame(10.5f);
  const std::vector<HostCall> sets = host.Calls("SetSprite");
  const std::vector<HostCall> draws = host.Calls("DrawSpriteAdditive");
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(sets[0].args, (std::vector<HostArg>{HostInt(HudSprite_GetHandle(kSpriteC4)), HostInt(0),
                                                HostInt(160), HostInt(0)}));
  EXPECT_EQ(draws[0].args, (std::vector<HostArg>{HostInt(0), HostInt(5), HostInt(240 - 37),
                                                 HostInt(32), HostInt(64), HostInt(0), HostInt(32)}));
  EXPECT_EQ(draws[1].args, (std::vector<HostArg>{HostInt(0), HostInt(5), HostInt(240 - 37 - 15),
                                                 HostInt(0), HostInt(16), HostInt(32), HostInt(42)}));
  // With spectateOnly set the icons stay stored but are not drawn.
  host.spectateOnly = 1;
  Frame(10.6f);
  EXPECT_TRUE(host.Calls("DrawSpriteAdditive").empty());
}

// The colour follows the tenth of a second: 10.5 gives 105, odd and red, and 10.65 gives 106, even
// and in the message's own colour. Outside a zone the odd tenth changes nothing.
TEST_F(StatusTest, BombIconBlinksRedInsideABombZone) {
  EXPECT_EQ(StatusIcon(1, "c4", {0, 160, 0}), 1);
  struct Case {
    int inZone;
    float time;
    std::vector<HostArg> colour;
  };
  const Case kCases[] = {
      {1, 10.5f, {HostInt(255), HostInt(16), HostInt(16)}},  // tenth 105: odd
      {1, 10.65f, {HostInt(0), HostInt(160), HostInt(0)}},   // tenth 106: even
      {0, 10.5f, {HostInt(0), HostInt(160), HostInt(0)}},
  };
  for (const Case& c : kCases) {
    g_InBombZone = c.inZone;
    Frame(c.time);
    const std::vector<HostCall> sets = host.Calls("SetSprite");
    ASSERT_EQ(sets.size(), 1u) << c.time;
    // The first argument is the sprite's handle; the comparison starts at the colour behind it.
    EXPECT_EQ(std::vector<HostArg>(sets[0].args.begin() + 1, sets[0].args.end()), c.colour)
        << c.inZone << " " << c.time;
  }
  // A global that other tests would otherwise find set.
  g_InBombZone = 0;
}

TEST_F(StatusTest, FifthIconReplacesTheFirstAndNamesMatchInAnyCase) {
  for (const char* name : {"icon_a", "icon_b", "icon_c", "icon_d"}) StatusIcon(1, name, {9, 9, 9});
  // The four entries are taken, so the new icon goes into entry 0 and the others keep their
  // places.
  StatusIcon(1, "icon_e", {9, 9, 9});
  EXPECT_EQ(IconNames(), (std::vector<std::string>{"icon_e", "icon_b", "icon_c", "icon_d"}));
  // A name already shown is updated in its own entry, with the new spelling and colour, and takes
  // no second one.
  StatusIcon(1, "ICON_C", {7, 7, 7});
  EXPECT_EQ(IconNames(), (std::vector<std::string>{"icon_e", "icon_b", "ICON_C", "icon_d"}));
  EXPECT_EQ(g_Hud.m_StatusIcons.m_Icons[2].r, 7);
  // Hiding empties the entry without moving the later ones up.
  StatusIcon(0, "Icon_B");
  EXPECT_EQ(IconNames(), (std::vector<std::string>{"icon_e", "", "ICON_C", "icon_d"}));
}

TEST_F(StatusTest, MissingSpriteIsReportedAndDrawsNothing) {
  StatusIcon(1, "no_such_icon", {1, 1, 1});
  EXPECT_EQ(host.Console(HostChannel::kConsole), "GetSpriteIndex: no_such_icon sprite not found\n");
  // Sprite 0 marks an entry with nothing to draw, so the frame below passes over it.
  EXPECT_EQ(g_Hud.m_StatusIcons.m_Icons[0].sprite, 0);
  Frame(10.5f);
  EXPECT_TRUE(host.Calls("DrawSpriteAdditive").empty());
}

TEST_F(StatusTest, ConcussionShowsAndHidesItsIcon) {
  // The message carries no colour; the icon's 255, 160, 0 is the client's own.
  EXPECT_EQ(host.SendMessage("Concuss", {1}), 1);
  const CHudStatusIcons::Icon& icon = g_Hud.m_StatusIcons.m_Icons[0];
  EXPECT_STREQ(icon.name, "dmg_concuss");
  EXPECT_EQ(icon.r, 255);
  EXPECT_EQ(icon.g, 160);
  EXPECT_EQ(icon.b, 0);
  Frame(10.5f);
  ASSERT_EQ(host.Calls("DrawSpriteAdditive").size(), 1u);
  EXPECT_EQ(host.SendMessage("Concuss", {0}), 1);
  // The entry is free again, so the next message puts the icon back into entry 0.
  EXPECT_EQ(g_Hud.m_StatusIcons.m_Icons[0].sprite, 0);
  EXPECT_EQ(host.SendMessage("Concuss", {}), 1);  // 255: concussed
  EXPECT_STREQ(g_Hud.m_StatusIcons.m_Icons[0].name, "dmg_concuss");
}

TEST_F(StatusTest, IconMessagesTakeShortAndEmptyPayloads) {
  // The missing bytes don't make the message fail: it still answers 1.
  EXPECT_EQ(host.SendMessage("StatusIcon", {}), 1);
  // The nameless icon has no sprite, so its entry counts as free.
  EXPECT_EQ(StatusIcon(1, "c4"), 1);  // no colour: 255 each
  EXPECT_STREQ(g_Hud.m_StatusIcons.m_Icons[0].name, "c4");
  EXPECT_EQ(g_Hud.m_StatusIcons.m_Icons[0].r, 255);
  EXPECT_EQ(g_Hud.m_StatusIcons.m_Icons[0].b, 255);
}

TEST_F(StatusTest, TemplateShowsTheSectionsWhoseValuesAreSet) {
  host.SetPlayer(2, "Bob");
  g_PlayerHudInfo[2].team = kTeamCt;
  // A section's first digit names the value that must be set for it to show. Within it %p1 is the
  // name of the player whose index is value 1, %i2 is value 2 as a number, and %% is a percent
  // sign. The line end separates sections and is not shown.
  StatusText("1Name: %p1\n2  Health: %i2%%");
  StatusValue(1, 2);
  EXPECT_EQ(StatusLine(), "Name: Bob");
  StatusValue(2, 75);
  EXPECT_EQ(StatusLine(), "Name: Bob  Health: 75%");
  // Building the line has a side effect: the health shown is also stored for the player named in
  // it.
  EXPECT_EQ(g_PlayerHudInfo[2].seenHealth, 75);
  // A value of 0 counts as not set, so the name's section goes and the spaces that open the next
  // one stay.
  StatusValue(1, 0);
  EXPECT_EQ(StatusLine(), "  Health: 75%");
}

TEST_F(StatusTest, DirectivesNameRelationsHealthAndPlayers) {
  // The title's text is what the line shows for relation 1, hence "Ally" and not "Friend".
  host.SetTitle({.name = "Friend", .text = "Ally"});
  struct Case {
    const char* templ;
    int value;
    const char* line;
  };
  // Sections that start with 0 show whatever value 1 is. A directive with an unknown letter or an
  // index out of range yields nothing but is still consumed with its digits: "%p9 %x1 %i12|"
  // leaves two spaces and the bar. A lone % at the end is dropped.
  const Case kCases[] = {
      {"0%c1", 1, "Ally"},
      {"0%c1", 2, "Enemy"},
      {"0%c1", 3, "Hostage"},
      {"0[%c1]", 4, "[]"},
      {"0%h1: %i1", 40, "Health: 40"},
      {"0%p1", 7, "******"},   // a player slot without a name
      {"0%p1", 90, "******"},  // not a player index
      {"0%p9 %x1 %i12|", 5, "  |"},
      {"0tail %", 1, "tail "},
      {"3never\n0always", 1, "always"},
      {"\n\n0after line ends", 1, "after line ends"},
  };
  for (const Case& c : kCases) {
    // The template and the value come in separate messages, so the line is right once both have
    // arrived.
    StatusText(c.templ);
    StatusValue(1, c.value);
    EXPECT_EQ(StatusLine(), c.line) << c.templ;
  }
}

TEST_F(StatusTest, TemplateKeysAreExpandedAndTheLineIsBounded) {
  // A #key within the template is replaced by its localized text, next to a directive.
  Localize_AddString("Is_here", "is here");
  host.SetPlayer(3, "Ann");
  StatusText("0%p1 #Is_here");
  StatusValue(1, 3);
  EXPECT_EQ(StatusLine(), "Ann is here");
  StatusText("0" + std::string(300, 'z'));
  // The leading 0 takes one of the 127 characters kept, which leaves 126 for the text.
  EXPECT_EQ(StatusLine(), std::string(126, 'z'));  // the template keeps 127 characters
  StatusText("0%i1%i1%i1%i1%i1%i1%i1%i1%i1%i1%i1%i1%i1%i1%i1%i1%i1%i1%i1%i1%i1%i1%i1%i1%i1");
  // The value is six characters long, so 22 copies would already need 132; the line is cut at 127.
  StatusValue(1, -32768);
  EXPECT_EQ(StatusLine().size(), 127u);
}

TEST_F(StatusTest, LineIsDrawnAtTheBottomOrByTheCrosshair) {
  host.SetPlayer(2, "Bob");
  g_PlayerHudInfo[2].team = kTeamTerrorist;
  StatusText("1%p1");
  StatusValue(1, 2);
  Frame(10.5f);
  const std::vector<HostCall> draws = host.Calls("DrawConsoleString");
  ASSERT_EQ(draws.size(), 1u);
  // The line sits 4 pixels from the left, at 480 - 36 - 4 = 440.
  EXPECT_EQ(draws[0].args, (std::vector<HostArg>{HostInt(4), HostInt(480 - 36 - 4), HostText("Bob")}));
  // The colour comes from the team of the player named in the line, here a terrorist.
  EXPECT_EQ(host.Calls("SetTextColor")[0].args,
            (std::vector<HostArg>{HostFloat(1.0f), HostFloat(0.25f), HostFloat(0.25f)}));

  host.SetCvar("hud_centerid", "1");
  Frame(10.6f);
  // The text is centred by its width: three characters of 8 pixels are 24, so x is (640 - 24) / 2
  // = 308, and y is 16 below the middle of the screen.
  EXPECT_EQ(host.Calls("DrawConsoleString")[0].args,
            (std::vector<HostArg>{HostInt((640 - 24) >> 1), HostInt(16 + 240), HostText("Bob")}));

  // Observing: nothing drawn, and the draw answers 0.
  g_ObserverMode = 2;
  host.ClearCalls();
  // Called directly, since a frame would not give back the answer.
  EXPECT_EQ(g_Hud.m_StatusBar.Draw(10.7f), 0);
  EXPECT_TRUE(host.Calls("DrawConsoleString").empty());

  // An empty line clears the drawn flag.
  g_ObserverMode = 0;
  StatusText("");
  Frame(10.8f);
  EXPECT_EQ(g_Hud.m_StatusBar.m_Flags & kHudDrawn, 0);
}

TEST_F(StatusTest, BarMessagesTakeShortAndEmptyPayloads) {
  EXPECT_EQ(host.SendMessage("StatusText", {}), 1);
  EXPECT_EQ(g_Hud.m_StatusBar.m_Flags & kHudDrawn, 0);  // line 255: ignored
  EXPECT_EQ(host.SendMessage("StatusText", {1, 'x', 0}), 1);
  EXPECT_STREQ(g_Hud.m_StatusBar.m_Template, "");
  EXPECT_EQ(host.SendMessage("StatusValue", {}), 1);
  EXPECT_EQ(host.SendMessage("StatusValue", {0, 5, 0}), 1);
  // Value 0 can't be changed by a message. It stays 1, which is why sections that start with 0
  // show in each line.
  EXPECT_EQ(g_Hud.m_StatusBar.m_Values[0], 1);
  EXPECT_EQ(host.SendMessage("StatusValue", {3}), 1);
  // A short missing from the payload reads as -1.
  EXPECT_EQ(g_Hud.m_StatusBar.m_Values[3], -1);
}

}  // namespace
