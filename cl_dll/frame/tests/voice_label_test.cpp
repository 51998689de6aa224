// The voice labels' texts and locations and the game voice helper, with the
// module's code linked in: translated and untranslated locations, the location
// format's placeholders, bounded label texts, team colours and locations.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "hud_manager.h"
#include "localize.h"
#include "player_hud_info.h"
#include "voice_helper.h"
#include "voice_status_hud.h"

namespace {

// The table of translations is shared by the whole process, so each test adds its one entry and
// clears the table afterwards. Entries are added without the '#' that SetLocation's tokens carry.
// The label is new for each test.
class VoiceLabelTest : public ::testing::Test {
 protected:
  void SetUp() override { Localize_AddString("Loc_Bridge", "the bridge"); }
  void TearDown() override { Localize_Shutdown(); }
  VoiceLabel label;
};

TEST_F(VoiceLabelTest, TextOfNameAndLocationFollowsTheTranslatedFormat) {
  struct Case {
    const char* format;  // null: no translation of #Voice_Location
    const char* expected;
  };
  // Without a translation the text ends in three blanks; a translated format gets none added. A
  // placeholder beyond the second and a '%' that begins none stay as written.
  const Case kCases[] = {
      {nullptr, "Bob @ the bridge   "},
      {"%s1 at %s2", "Bob at the bridge"},
      {"%s2 near %s1", "Bob near the bridge"},  // by position, not by digit
      {"%1s is at %2s", "Bob is at the bridge"},
      {"%s, %s and %s", "Bob, the bridge and %s"},
      {"100% %s", "100% Bob"},
      {"end %", "end %"},
  };
  label.SetName("Bob");
  label.SetLocation("#Loc_Bridge");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.format != nullptr ? c.format : "(none)");
    // Drops the format of the case before, and with it the location's entry, which therefore has
    // to be added again.
    Localize_Shutdown();
    Localize_AddString("Loc_Bridge", "the bridge");
    if (c.format != nullptr) Localize_AddString("Voice_Location", c.format);
    // Called by hand because only the format changed, not the name or the location.
    label.BuildText();
    EXPECT_STREQ(label.m_Text, c.expected);
  }
}

TEST_F(VoiceLabelTest, TextWithoutNameOrLocationAndBoundedForLongNames) {
  EXPECT_STREQ(label.m_Text, "");
  label.SetLocation("#Loc_Bridge");
  EXPECT_STREQ(label.m_Text, "");  // no name, no text
  label.SetLocation("");
  label.SetName("Bob");
  EXPECT_STREQ(label.m_Text, "Bob   ");
  const std::string longName(700, 'n');
  label.SetName(longName.c_str());
  // One character of the size is kept for the terminator.
  EXPECT_EQ(std::string(label.m_Text), longName.substr(0, kVoiceLabelTextSize - 1));
  Localize_AddString("Voice_Location", "%s @ %s");
  label.SetLocation("#Loc_Bridge");
  // The name alone fills the text, so neither the '@' nor the location appears.
  EXPECT_EQ(std::string(label.m_Text), longName.substr(0, kVoiceLabelTextSize - 1));
  // A null name empties the text although a location is still set.
  label.SetName(nullptr);
  EXPECT_STREQ(label.m_Text, "");
}

TEST_F(VoiceLabelTest, OnlyTranslatedTokensBecomeLocations) {
  label.SetName("Bob");
  label.SetLocation("#Loc_Bridge");
  ASSERT_NE(label.m_Location, nullptr);
  EXPECT_STREQ(label.m_Location, "the bridge");
  label.SetLocation("Bridge");  // a plain name is ignored
  EXPECT_STREQ(label.m_Location, "the bridge");
  label.SetLocation("#Loc_Nowhere");  // an untranslated token clears it
  EXPECT_EQ(label.m_Location, nullptr);
  EXPECT_STREQ(label.m_Text, "Bob   ");
  // The cast gives both list elements the same type, which the braced list needs.
  for (const char* empty : {"", static_cast<const char*>(nullptr)}) {
    // Set again each time, so that there is something for the empty or null location to clear.
    label.SetLocation("#Loc_Bridge");
    label.SetLocation(empty);
    EXPECT_EQ(label.m_Location, nullptr);
  }
}

TEST(VoiceHelper, TeamColoursLocationsAndLabelOffset) {
  // The player table is global; it is zeroed here and again later so that no team or location
  // passes to another test.
  std::memset(g_PlayerHudInfo, 0, sizeof(g_PlayerHudInfo));
  struct Case {
    int index, team, r, g, b;
  };
  // Teams 1 and 4 are red, 2 is blue and other values grey. Index 0 and 65 are white even with
  // team 1, so the index decides before the team.
  const Case kCases[] = {
      {1, 0, 204, 204, 204}, {2, 1, 255, 64, 64},    {3, 2, 153, 204, 255}, {4, 3, 204, 204, 204},
      {5, 4, 255, 64, 64},   {6, -2, 204, 204, 204}, {64, 2, 153, 204, 255}, {0, 1, 255, 255, 255},
      {65, 1, 255, 255, 255},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.index);
    if (c.index <= kMaxPlayers) g_PlayerHudInfo[c.index].team = static_cast<std::int16_t>(c.team);
    // -1 is no valid colour part, so a part left unwritten shows up.
    int color[3] = {-1, -1, -1};
    g_VoiceStatusHelper.TeamTextColor(c.index, color);
    EXPECT_EQ(color[0], c.r);
    EXPECT_EQ(color[1], c.g);
    EXPECT_EQ(color[2], c.b);
  }

  std::strcpy(g_PlayerHudInfo[64].location, "#Loc_Bridge");
  EXPECT_STREQ(g_VoiceStatusHelper.GetPlayerLocation(64), "#Loc_Bridge");
  // An index outside 1 to 64 yields an empty string, not null.
  EXPECT_STREQ(g_VoiceStatusHelper.GetPlayerLocation(0), "");
  EXPECT_STREQ(g_VoiceStatusHelper.GetPlayerLocation(65), "");
  std::memset(g_PlayerHudInfo, 0, sizeof(g_PlayerHudInfo));

  g_Hud.m_DigitHeight = 24;
  // 24 x 3 + 6 = 78, three digit heights and a margin.
  EXPECT_EQ(g_VoiceStatusHelper.GetLabelYOffset(), 78);
  EXPECT_TRUE(g_VoiceStatusHelper.CanShowLabels());
  // Either scoreboard flag alone hides the labels. Both are put back to 0 because g_Hud outlives
  // the test.
  g_Hud.m_Scoreboard.m_KeyHeld = 1;
  EXPECT_FALSE(g_VoiceStatusHelper.CanShowLabels());
  g_Hud.m_Scoreboard.m_KeyHeld = 0;
  g_Hud.m_Scoreboard.m_CustomShown = 1;
  EXPECT_FALSE(g_VoiceStatusHelper.CanShowLabels());
  g_Hud.m_Scoreboard.m_CustomShown = 0;
}

}  // namespace
