// The radar through the stand-in: the projection of teammates, the bomb and
// the hostages onto the 128 x 128 radar, the shapes by height, the blinks, the
// blip textures and the location line; and random payloads to the radar's and
// the scoreboard's messages.
#include <gtest/gtest.h>

#include <random>

#include "scores_fixture.h"

namespace {

using Fills = std::vector<std::vector<long long>>;

class RadarTest : public ScoresFixture {
 protected:
  // The version must change before VidInit, which decides between textures and rectangles by it.
  // The calls are cleared last, so the setup's own calls do not count in a test.
  void SetUp() override {
    ScoresFixture::SetUp();
    hostVersion_ = g_HostVersion;
    g_HostVersion = 0;  // filled rectangles unless a case asks for textures
    g_Hud.m_Radar.VidInit();
    // The top bit stands for the suit; without it the radar's Draw returns 1 and draws nothing.
    g_Hud.m_WeaponBits = static_cast<int>(0x80000000u);
    ASSERT_EQ(g_Hud.m_Scoreboard.m_LocalPlayer, 1);
    g_PlayerHudInfo[1].team = kTeamCt;
    host.ClearCalls();
  }
  // g_HostVersion is global and outlives the test, so the saved value goes back before the base
  // class tears down.
  void TearDown() override {
    g_HostVersion = hostVersion_;
    ScoresFixture::TearDown();
  }

  // Draws one frame and returns only its filled rectangles, each as x, y, width, height and
  // colour. It expects the 0 of a visible radar, so the hidden cases call Draw on the element
  // directly.
  Fills Draw(float time = 1.0f) {
    host.ClearCalls();
    EXPECT_EQ(g_Hud.m_Radar.Draw(time), 0);
    return Ints("FillRectangle");
  }

  // Writes the record directly, without a "Radar" message. Only team and position change: a dead,
  // bomb or blink state set earlier stays in the record.
  static void Mate(int index, float x, float y, float z, int team = kTeamCt) {
    PlayerHudInfo& info = g_PlayerHudInfo[index];
    info.team = static_cast<std::int16_t>(team);
    info.radarOrigin[0] = x;
    info.radarOrigin[1] = y;
    info.radarOrigin[2] = z;
  }

  // Coordinates travel as eighths of a unit in 16 bits: 100 is sent as 800. Values beyond about
  // 4095 would not fit a signed 16-bit number.
  static std::vector<std::uint8_t> Coords(int x, int y, int z) {
    std::vector<std::uint8_t> out;
    for (int v : {x, y, z}) Append(out, Short(v * 8));
    return out;
  }

  int hostVersion_ = 0;
};

constexpr long long W = 255;

TEST_F(RadarTest, TeammatesAreProjectedByPositionAndHeadingWithShapesByHeight) {
  // For the target 100, 50 the blip's centre is 64 - 50 / 32 = 62.4375 and 64 - 100 / 32 = 60.875.
  // Less half the size of 4 and cut to whole pixels, that gives 60 58. The far target would lie
  // 156.25 left and 312.5 up; it is pulled in along the same direction to a distance of 64, so
  // 28.6 and 57.2, which gives 33 4.
  struct Case {
    const char* name;
    float yaw;
    float target[3];
    Fills expected;
  } cases[] = {
      // Ahead is up: x = -dy / 32, y = -dx / 32 at yaw 0, around the centre 64 64.
      {"yaw 0", 0.0f, {100, 50, 0}, {{60, 58, 4, 4, W, W, W, W}}},
      {"yaw 90", 90.0f, {100, 50, 0}, {{65, 60, 4, 4, W, W, W, W}}},
      {"same place", 0.0f, {0, 0, 0}, {{62, 62, 4, 4, W, W, W, W}}},
      {"far away: on the rim", 0.0f, {10000, 5000, 0}, {{33, 4, 4, 4, W, W, W, W}}},
      {"127 above: square", 0.0f, {100, 50, 127}, {{60, 58, 4, 4, W, W, W, W}}},
      {"128 above: T",
       0.0f,
       {100, 50, 128},
       {{60, 58, 6, 2, W, W, W, W}, {62, 60, 2, 4, W, W, W, W}}},
      {"200 below: flipped T",
       0.0f,
       {100, 50, -200},
       {{62, 58, 2, 4, W, W, W, W}, {60, 62, 6, 2, W, W, W, W}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_Hud.m_Angles[1] = c.yaw;
    Mate(7, c.target[0], c.target[1], c.target[2]);
    EXPECT_EQ(Draw(), c.expected);
  }
  g_Hud.m_Angles[1] = 0.0f;
  // Set after the loop, because Mate does not clear it and the earlier cases expect white. The
  // carrier keeps the shape and place of the first case; only the colour changes.
  g_PlayerHudInfo[7].hasBomb = 1;
  Mate(7, 100, 50, 0);
  EXPECT_EQ(Draw(), (Fills{{60, 58, 4, 4, 255, 16, 16, 255}}));
}

TEST_F(RadarTest, OnlyLivingTeammatesOfPlayerSlotsOneTo32Show) {
  Mate(0, 100, 50, 0);  // record 0 is never a player
  Mate(1, 0, 0, 0);     // the local player
  Mate(5, 100, 50, 0, kTeamTerrorist);
  Mate(6, 100, 50, 0);
  g_PlayerHudInfo[6].isDead = 1;
  Mate(33, 100, 50, 0);  // the bomb's record
  Mate(40, 100, 50, 0);
  // The highest slot shown, and the one blip left: 64 - 320 / 32 - 2 = 52 and 64 - 640 / 32 - 2 =
  // 42. Records 0, 1, 33 and 40 are of the same team and alive, so only their index keeps them
  // off.
  Mate(32, 640, 320, 0);
  EXPECT_EQ(Draw(), (Fills{{52, 42, 4, 4, W, W, W, W}}));
}

TEST_F(RadarTest, RadarMessagesStoreOnlyPlayerSlots) {
  std::vector<std::uint8_t> radar = {9};
  Append(radar, Coords(100, 50, -3));
  EXPECT_EQ(host.SendMessage("Radar", radar), 1);
  EXPECT_EQ(g_PlayerHudInfo[9].radarOrigin[0], 100.0f);
  EXPECT_EQ(g_PlayerHudInfo[9].radarOrigin[2], -3.0f);
  // A short message reads -1 for what is missing.
  EXPECT_EQ(host.SendMessage("Radar", {10, 8, 0}), 1);
  // The bytes 8 and 0 are eight eighths, so 1. A missing coordinate goes through the same
  // division: -1 / 8 = -0.125.
  EXPECT_EQ(g_PlayerHudInfo[10].radarOrigin[0], 1.0f);
  EXPECT_EQ(g_PlayerHudInfo[10].radarOrigin[1], -0.125f);
  // 65 and 255 lie above the last slot, 64. Record 0 does exist, so the check below can show that
  // it was not written.
  for (std::uint8_t index : {0, 65, 255}) {
    radar[0] = index;
    EXPECT_EQ(host.SendMessage("Radar", radar), 1);
  }
  EXPECT_EQ(g_PlayerHudInfo[0].radarOrigin[0], 0.0f);
}

TEST_F(RadarTest, TerroristsSeeTheBombDroppedOrPlanted) {
  g_PlayerHudInfo[1].team = kTeamTerrorist;
  // Shown by hand, so that the test can tell a drop, which leaves the clock alone, from a
  // planting, which hides it.
  g_Hud.m_Timer.m_Flags = kHudDrawn;
  // The byte after the position tells the two states apart: 0 is dropped, 1 is planted.
  std::vector<std::uint8_t> drop = Coords(100, 50, 0);
  drop.push_back(0);
  EXPECT_EQ(host.SendMessage("BombDrop", drop), 1);
  EXPECT_EQ(g_Hud.m_Timer.m_Flags, kHudDrawn);
  EXPECT_EQ(Draw(), (Fills{{60, 58, 4, 4, 255, 0, 0, 255}}));

  // Planted: a cross, and the round clock goes.
  drop.back() = 1;
  EXPECT_EQ(host.SendMessage("BombDrop", drop), 1);
  EXPECT_EQ(g_Hud.m_Timer.m_Flags, 0);
  // The cross is five 2 x 2 squares: one in the middle at 62 60 and four touching its corners,
  // together 6 pixels each way.
  EXPECT_EQ(Draw(), (Fills{{62, 60, 2, 2, 255, 0, 0, 255},
                           {60, 58, 2, 2, 255, 0, 0, 255},
                           {60, 62, 2, 2, 255, 0, 0, 255},
                           {64, 58, 2, 2, 255, 0, 0, 255},
                           {64, 62, 2, 2, 255, 0, 0, 255}}));

  g_PlayerHudInfo[1].team = kTeamCt;
  EXPECT_TRUE(Draw().empty());
  // Back to the terrorists before the pickup, as a CT sees no bomb anyway and the empty radar
  // would prove nothing.
  g_PlayerHudInfo[1].team = kTeamTerrorist;
  EXPECT_EQ(host.SendMessage("BombPickup", {}), 1);
  EXPECT_TRUE(Draw().empty());
}

TEST_F(RadarTest, HostagesShowWhileBlinkingAndAKilledOneBlinksFifteenTimes) {
  // The payload is a flag, the hostage's index and the position. With flag 0 no blip appears; flag
  // 1 makes the hostage blink.
  std::vector<std::uint8_t> pos = {0, 3};
  Append(pos, Coords(100, 50, 0));
  EXPECT_EQ(host.SendMessage("HostagePos", pos), 1);
  EXPECT_TRUE(Draw().empty());
  pos[0] = 1;
  EXPECT_EQ(host.SendMessage("HostagePos", pos), 1);
  EXPECT_EQ(Draw(1.0f), (Fills{{60, 58, 4, 4, 4, 25, 110, 255}}));
  g_PlayerHudInfo[1].team = kTeamTerrorist;
  EXPECT_TRUE(Draw(1.0f).empty());
  g_PlayerHudInfo[1].team = kTeamCt;

  EXPECT_EQ(host.SendMessage("HostageK", {3}), 1);
  int shown = 0;
  // The draws are a tenth of a second apart. Fifteen alternating states that begin hidden contain
  // seven shown ones, hence the 7 below. After them the killed hostage stays off the radar.
  for (int k = 0; k < 20; ++k) {
    const Fills f = Draw(1.05f + 0.1f * static_cast<float>(k));
    if (!f.empty()) {
      ++shown;
      EXPECT_EQ(f, (Fills{{60, 58, 4, 4, 255, 0, 0, 255}}));
      EXPECT_LT(k, 15);
    }
  }
  EXPECT_EQ(shown, 7);
  // Indices outside 1..24 are ignored.
  for (std::uint8_t index : {0, 25, 255}) {
    // The flag in pos[0] is still 1, so a position accepted for one of these indices would start a
    // blink.
    pos[1] = index;
    EXPECT_EQ(host.SendMessage("HostagePos", pos), 1);
    EXPECT_EQ(host.SendMessage("HostageK", {index}), 1);
  }
  // By now the blink of hostage 3 is over as well, so any blip would come from an index that
  // should have been ignored.
  EXPECT_TRUE(Draw(5.0f).empty());
}

TEST_F(RadarTest, RadioSpeakerBlinksTwentyTwoTimesThenStaysShown) {
  Mate(7, 100, 50, 0);
  std::vector<std::uint8_t> audio = {7};
  AppendString(audio, "radio/go.wav");
  Append(audio, Short(100));
  ASSERT_EQ(host.SendMessage("SendAudio", audio), 1);
  std::vector<bool> shown;
  // One draw for each blink interval of half a second. The even steps show the blip, the odd ones
  // hide it, and step 21 is the last hidden one. With the count used up a teammate is drawn
  // steadily, whereas a killed hostage disappears.
  for (int k = 0; k < 24; ++k) shown.push_back(!Draw(1.25f + 0.5f * static_cast<float>(k)).empty());
  std::vector<bool> expected;
  for (int k = 0; k < 22; ++k) expected.push_back(k % 2 == 0);
  expected.push_back(true);
  expected.push_back(true);
  EXPECT_EQ(shown, expected);
}

TEST_F(RadarTest, TexturedBlipsComeFromThreeCreatedTextures) {
  g_HostVersion = 4190;
  // A new element starts without textures, so VidInit has to create them. The version is set first
  // because VidInit reads its choice from it.
  g_Hud.m_Radar = CHudRadar();
  host.ClearCalls();
  g_Hud.m_Radar.VidInit();
  std::vector<std::string> created;
  for (const HostCall& c : host.Calls("CreateTexture")) {
    created.push_back(std::get<std::string>(c.args[0]));
    EXPECT_EQ(std::get<long long>(c.args[1]), 8);
    EXPECT_EQ(std::get<long long>(c.args[3]), 0x11801);
  }
  EXPECT_EQ(created, (std::vector<std::string>{"radarT", "radarcross", "radarflippedT"}));
  ASSERT_EQ(g_Hud.m_Radar.m_TexturedBlips, 1);

  Mate(7, 100, 50, 200);
  // Draw returns filled rectangles only; none may appear, since the blip now goes through the
  // texture calls.
  EXPECT_TRUE(Draw().empty());
  std::vector<std::string> order;
  // Only these five calls are collected, so others in between do not matter. Render state, texture
  // and colour must each be set once and in this order.
  for (const HostCall& c : host.Calls())
    if (c.name == "SetRenderMode" || c.name == "SetCullMode" || c.name == "SetBrightness" ||
        c.name == "BindTexture" || c.name == "SetColor4ub")
      order.push_back(c.name);
  EXPECT_EQ(order, (std::vector<std::string>{"SetRenderMode", "SetCullMode", "SetBrightness",
                                             "BindTexture", "SetColor4ub"}));
  ASSERT_EQ(host.Calls("BindTexture").size(), 1u);
  EXPECT_EQ(std::get<long long>(host.Calls("BindTexture")[0].args[1]), g_Hud.m_Radar.m_TTexture);
  // 200 above: the T, 8 pixels across, scaled by the HUD scale.
  const std::vector<HostCall> v = host.Calls("AddVertex");
  ASSERT_EQ(v.size(), 4u);
  const float s = g_Hud.m_Scale;
  // Corner 0 is left of the centre by half of 8 pixels, and corner 2 is below it by the same. The
  // centre keeps its fraction, 62.4375 and 60.875, where the rectangles are cut to whole pixels.
  EXPECT_FLOAT_EQ(static_cast<float>(std::get<double>(v[0].args[0])), (62.4375f - 4.0f) * s);
  EXPECT_FLOAT_EQ(static_cast<float>(std::get<double>(v[2].args[1])), (60.875f + 4.0f) * s);

  host.ClearCalls();
  g_Hud.m_Radar.Shutdown();
  EXPECT_EQ(host.Calls("FreeTexture").size(), 3u);
}

TEST_F(RadarTest, AFailedTextureFreesTheOthersAndFallsBackToRectangles) {
  g_HostVersion = 4190;
  g_Hud.m_Radar = CHudRadar();
  // g_RenderApi is shared by the tests, so the real entry is kept and put back right after
  // VidInit.
  const auto create = g_RenderApi.CreateTexture;
  g_RenderApi.CreateTexture = [](const char* name, int, int, const void*, int) {
    // An id of 0 means failure. The sixth character tells the other two apart: 'T' in "radarT"
    // gives 11, 'c' in "radarcross" gives 12.
    return std::strcmp(name, "radarflippedT") == 0 ? 0 : (name[5] == 'T' ? 11 : 12);
  };
  host.ClearCalls();
  g_Hud.m_Radar.VidInit();
  g_RenderApi.CreateTexture = create;
  std::vector<long long> freed;
  for (const HostCall& c : host.Calls("FreeTexture"))
    freed.push_back(std::get<long long>(c.args[0]));
  EXPECT_EQ(freed, (std::vector<long long>{11, 12}));
  EXPECT_EQ(g_Hud.m_Radar.m_TexturedBlips, 0);
  Mate(7, 100, 50, 0);
  // The version still permits textures; the cleared m_TexturedBlips is what sends the blip back to
  // rectangles.
  EXPECT_EQ(Draw(), (Fills{{60, 58, 4, 4, W, W, W, W}}));
}

TEST_F(RadarTest, LocationIsWrittenUnderTheRadarWhenTranslated) {
  Localize_AddString("Dust_A", "Bombsite A");
  std::vector<std::uint8_t> location = {1};
  AppendString(location, "#Dust_A");
  EXPECT_EQ(host.SendMessage("Location", location), 0);
  // The record keeps the raw token; the translation is looked up when the line is drawn. The
  // string table holds the name without its '#'.
  EXPECT_STREQ(g_PlayerHudInfo[1].location, "#Dust_A");
  Draw();
  ASSERT_EQ(host.Calls("DrawConsoleString").size(), 1u);
  const HostCall text = host.Calls("DrawConsoleString")[0];
  // Centred under the 128-pixel radar: 64 - 80 / 2.
  EXPECT_EQ(std::get<long long>(text.args[0]), 24);
  EXPECT_EQ(std::get<long long>(text.args[1]), 138);
  EXPECT_EQ(std::get<std::string>(text.args[2]), "Bombsite A");
  ASSERT_EQ(host.Calls("SetTextColor").size(), 1u);
  EXPECT_EQ(std::get<double>(host.Calls("SetTextColor")[0].args[1]), 1.0);

  location.assign({1});
  // No translation exists for this token, so no line is written, not even the token itself.
  AppendString(location, "#Nowhere");
  EXPECT_EQ(host.SendMessage("Location", location), 0);
  Draw();
  EXPECT_TRUE(host.Calls("DrawConsoleString").empty());

  // Too long for the record: cut, terminated. Other indices are ignored.
  location.assign({2});
  AppendString(location, std::string(60, 'x'));
  EXPECT_EQ(host.SendMessage("Location", location), 0);
  // The field has 32 bytes: 31 characters and the terminator.
  EXPECT_EQ(std::string(g_PlayerHudInfo[2].location), std::string(31, 'x'));
  location[0] = 65;
  EXPECT_EQ(host.SendMessage("Location", location), 0);
}

TEST_F(RadarTest, RadarIsHiddenWithHealthHiddenForSpectatorsAndWithoutTheSuit) {
  Mate(7, 100, 50, 0);
  Draw();
  EXPECT_EQ(host.Calls("DrawSpriteAdditive").size(), 1u);
  ASSERT_FALSE(host.Calls("SetSprite").empty());
  EXPECT_EQ(std::get<long long>(host.Calls("SetSprite")[0].args[1]), 25);

  // Both the text and the number of the variable are set. With 1 the background is drawn with
  // holes instead of additively.
  host.SetCvar("cl_radartype", "1")->value = 1.0f;
  Draw();
  EXPECT_EQ(host.Calls("DrawSpriteHoles").size(), 1u);
  host.SetCvar("cl_radartype", "0")->value = 0.0f;

  struct Case {
    const char* name;
    // Each row breaks exactly one of the three conditions, so each is shown to hide the radar by
    // itself.
    int hideFlags, spectateOnly, weaponBits;
  } cases[] = {{"health hidden", kHideHealth, 0, static_cast<int>(0x80000000u)},
               {"spectate only", 0, 1, static_cast<int>(0x80000000u)},
               {"no suit", 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_Hud.m_HideFlags = c.hideFlags;
    host.spectateOnly = c.spectateOnly;
    g_Hud.m_WeaponBits = c.weaponBits;
    host.ClearCalls();
    EXPECT_EQ(g_Hud.m_Radar.Draw(1.0f), 1);
    EXPECT_TRUE(host.Calls("SetSprite").empty());
    EXPECT_TRUE(host.Calls("FillRectangle").empty());
  }
  g_Hud.m_HideFlags = 0;
  host.spectateOnly = 0;

  // The commands only switch the drawn bit, so the check reads the flags and needs no frame.
  ASSERT_TRUE(host.RunCommand("hideradar"));
  EXPECT_EQ(g_Hud.m_Radar.m_Flags & kHudDrawn, 0);
  ASSERT_TRUE(host.RunCommand("drawradar"));
  EXPECT_EQ(g_Hud.m_Radar.m_Flags & kHudDrawn, kHudDrawn);
}

TEST_F(RadarTest, RandomPayloadsNeverCrashTheRadarOrTheBoard) {
  // The fixed seed gives the same payloads on each run, so a failure can be repeated.
  std::mt19937 random(25);
  const char* names[] = {"Radar",    "HostageK",  "HostagePos", "BombDrop", "BombPickup",
                         "Location", "ScoreInfo", "TeamInfo",   "TeamScore"};
  for (int i = 1; i <= 64; ++i) host.SetPlayer(i, std::string("p").append(std::to_string(i)), i);
  // The held key opens the scoreboard, so its Draw walks the records the random messages have just
  // changed.
  g_Hud.m_Scoreboard.m_KeyHeld = 1;
  for (int round = 0; round < 400; ++round) {
    // Lengths run from 0 to 47, so messages may be empty, cut short or too long for the 32-byte
    // location.
    std::vector<std::uint8_t> bytes(random() % 48);
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
    host.SendMessage(names[random() % std::size(names)], bytes);
    g_Hud.m_GameMode = static_cast<int>(random() % 2);
    g_PlayerHudInfo[1].team = static_cast<std::int16_t>(random() % 3);
    g_Hud.m_Radar.Draw(1.0f + static_cast<float>(round) * 0.05f);
    g_Hud.m_Scoreboard.Draw(1.0f);
    host.ClearCalls();
  }
  // Names and locations must still end within their fields: a copy without a bound would have
  // overwritten the last byte.
  for (const PlayerHudInfo& info : g_PlayerHudInfo) {
    EXPECT_EQ(info.location[sizeof(info.location) - 1], '\0');
    EXPECT_EQ(info.teamName[sizeof(info.teamName) - 1], '\0');
  }
}

}  // namespace
