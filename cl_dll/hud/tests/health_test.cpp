// The health element against the stand-in: "Health" and IsLocalPlayerDead,
// damage direction and icons, pain markers, the per-player messages and the
// corpse request, drawn on the fixture's known screen.
#include "health.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gauge_fixture.h"

namespace {

// Full-strength HUD colour that the pulse test scales by alpha. The same scaling, rounded down,
// explains the literals elsewhere: at alpha 100 the green part is 160 * 100 / 255 = 62.
constexpr HudRgb kHud{255, 160, 0};
constexpr int kIconBio = 0x20000;     // damage icon 0
constexpr int kIconPoison = 0x100000;  // damage icon 1

// The tests work on the global g_Hud, so they write element fields directly to set a starting
// state and read them back after a message or a Draw. The two helpers build message bodies in the
// field order that the handlers read.
class HealthTest : public GaugeFixture {
 protected:
  CHudHealth& Health() { return g_Hud.m_Health; }

  // Layout: armor byte, health byte, 32-bit damage bits, then three 16-bit coordinates in eighths
  // of a unit, so x = 100 is sent as 800. The amounts are cut to one byte and the coordinates must
  // fit a short after the multiplication by 8.
  std::vector<std::uint8_t> Damage(int armor, int health, int bits, float x, float y, float z) {
    std::vector<std::uint8_t> m = {static_cast<std::uint8_t>(armor),
                                   static_cast<std::uint8_t>(health)};
    Append(m, Long(bits));
    for (float c : {x, y, z}) Append(m, Short(static_cast<int>(c * 8.0f)));
    return m;
  }

  // The origin goes out in 1/128 units, the angles in eighths of a degree and the delay in
  // hundredths of a second. The four closing bytes are sequence, player class, team and player
  // index, in that order.
  std::vector<std::uint8_t> Corpse(const std::string& model, int team, int player,
                                   int delay = 150) {
    std::vector<std::uint8_t> m;
    AppendString(m, model);
    for (int c : {128 * 10, -128 * 20, 64}) Append(m, Long(c));
    for (int a : {8 * 30, 8 * 90, -4}) Append(m, Short(a));
    Append(m, Long(delay));
    for (int b : {7, 3, team, player}) m.push_back(static_cast<std::uint8_t>(b));
    return m;
  }
};

// ---- health -------------------------------------------------------------------------

TEST_F(HealthTest, HealthMessageSetsTheValueAndTheDeadFlag) {
  // The fade column tells a restart from no change: the loop presets 50, so 100 means that the
  // message restarted the fade. The empty message reads as 255, which counts as alive, and the
  // extra byte in the last case does not disturb the value.
  struct Case {
    std::vector<std::uint8_t> message;
    int health;
    float fade;
    bool dead;
  };
  // Each case follows the one before; an unchanged value keeps the fade.
  const Case kCases[] = {
      {{80}, 80, 100.0f, false}, {{80}, 80, 50.0f, false}, {{0}, 0, 100.0f, true},
      {{}, 255, 100.0f, false},  {{1, 0}, 1, 100.0f, false},
  };
  EXPECT_FALSE(IsLocalPlayerDead());  // 100 at start
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.message));
    Health().m_Fade = 50.0f;
    // Cleared so that the kHudDrawn bit checked below has to come from this message.
    Health().m_Flags = 0;
    EXPECT_EQ(host.SendMessage("Health", c.message), 1);
    EXPECT_EQ(Health().m_Health, c.health);
    EXPECT_EQ(Health().m_Fade, c.fade);
    EXPECT_EQ(IsLocalPlayerDead(), c.dead);
    EXPECT_NE(Health().m_Flags & kHudDrawn, 0);
  }
}

TEST_F(HealthTest, HealthIsDrawnWithItsCrossFadeAndColour) {
  struct Case {
    int health;
    float fade;
    double frameTime;
    HudRgb color;
    float fadeAfter;
    std::vector<std::pair<int, int>> digits;
  };
  // The fade drops by 20 a second: a frame of 0.5 s takes 100 to 90, and 5 stops at 0 instead of
  // going to -5. At fade 0 the alpha rests at 100, which turns the red of 250 into 250 * 100 / 255
  // = 98. At 15 or less the red stays at 250 and the fade is left as it was.
  const Case kCases[] = {
      {80, 0.0f, 0.5, {100, 62, 0}, 0.0f, {{8, 54}, {0, 74}}},
      {80, 100.0f, 0.5, {215, 134, 0}, 90.0f, {{8, 54}, {0, 74}}},  // fade 90: alpha 215
      {80, 5.0f, 0.5, {100, 62, 0}, 0.0f, {{8, 54}, {0, 74}}},
      {20, 0.0f, 0.5, {98, 0, 0}, 0.0f, {{2, 54}, {0, 74}}},          // below 26: red
      {15, 100.0f, 0.5, {250, 0, 0}, 100.0f, {{1, 54}, {5, 74}}},     // 15 or less: full, no fade
      {100, 0.0f, 0.5, {100, 62, 0}, 0.0f, {{1, 34}, {0, 54}, {0, 74}}},
      {0, 0.0f, 0.5, {250, 0, 0}, 0.0f, {{0, 74}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.health);
    Health().m_Health = c.health;
    Health().m_Fade = c.fade;
    g_Hud.m_FrameTime = c.frameTime;
    // Drops the calls of the previous case, so that the comparison sees the sprites of this Draw
    // alone.
    host.ClearCalls();
    EXPECT_EQ(Health().Draw(2.0f), 1);
    // The cross at (24 / 2, 480 - 24 - 12), the number from 24 + 20 / 2.
    std::vector<DrawnSprite> expected = {Icon(kSpriteCross, c.color, 12, 444)};
    // Up to three digits share a field of fixed width, each 20 pixels wide: hundreds at 34, tens
    // at 54, ones at 74. A shorter number keeps its ones at 74 and leaves the left places empty.
    for (auto [d, x] : c.digits) expected.push_back(Digit(d, c.color, x, 444));
    EXPECT_EQ(Sprites(), expected);
    EXPECT_EQ(Health().m_Fade, c.fadeAfter);
  }
}

TEST_F(HealthTest, ReportedHealthAbove255IsDrawnInFull) {
  host.Entity(1);
  host.localPlayerIndex = 1;
  g_PlayerHudInfo[1].health = 1234;
  // The element's own value stays at 255, yet 1234 is expected on screen: the number drawn comes
  // from the local player's record in g_PlayerHudInfo.
  Health().m_Health = 255;
  Health().Draw(2.0f);
  const HudRgb c{100, 62, 0};
  // All four digits, drawn from the last.
  const std::vector<DrawnSprite> expected = {Icon(kSpriteCross, c, 12, 444), Digit(4, c, 94, 444),
                                             Digit(3, c, 74, 444), Digit(2, c, 54, 444),
                                             Digit(1, c, 34, 444)};
  EXPECT_EQ(Sprites(), expected);
}

TEST_F(HealthTest, HealthIsHiddenByTheFlagAndOnSpectateOnlyConnections) {
  g_Hud.m_HideFlags = kHideHealth;
  Health().Draw(2.0f);
  g_Hud.m_HideFlags = 0;
  host.spectateOnly = 1;
  Health().Draw(2.0f);
  // One check covers both draws above: neither the hide flag nor the spectate-only connection may
  // let a sprite through.
  EXPECT_TRUE(host.Calls("DrawSpriteAdditive").empty());
  host.spectateOnly = 0;
  g_Hud.m_WeaponBits = 0;  // without the suit only the damage indicators draw
  Health().UpdateDamageIcons(0.0f, kIconBio);
  Health().Draw(0.5f);
  // Exactly one sprite proves that the cross and the digits stayed away while the icon was drawn.
  // At time 0.5 the pulse is bright, sin(1) being about 0.84, and the icon has not run out.
  ASSERT_EQ(Sprites().size(), 1u);
  EXPECT_EQ(Sprites()[0].handle, Handle(kSpriteDamage0));
}

// ---- damage direction ----------------------------------------------------------------

TEST_F(HealthTest, DamageLightsTheMarkersOfItsDirection) {
  struct Case {
    float yaw;
    float x, y, z;
    float front, right, back, left;
  };
  // Cosine of 45 degrees: a source halfway between two directions lights both markers with this
  // strength.
  const float h = static_cast<float>(std::sqrt(0.5));
  // At yaw 0 the player looks along +x, so +y is on the left and -y on the right. Turning to yaw
  // 90 makes +y the front. The source at (30, 20, 10) is about 37 units away and therefore counts
  // as near, while the one straight above has no horizontal part to light a side.
  const Case kCases[] = {
      {0, 100, 0, 0, 1, 0, 0, 0},
      {0, -100, 0, 0, 0, 0, 1, 0},
      {0, 0, -100, 0, 0, 1, 0, 0},
      {0, 0, 100, 0, 0, 0, 0, 1},
      {0, 100, 100, 0, h, 0, 0, h},
      {90, 0, 100, 0, 1, 0, 0, 0},
      {0, 30, 20, 10, 1, 1, 1, 1},   // within 50 units: all four
      {0, 0, 0, 100, 0, 0, 0, 0},    // straight above: no side
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.yaw << ": " << c.x << " " << c.y << " " << c.z);
    // A marker keeps its strongest hit, so without this reset a value from an earlier case would
    // survive into the next.
    for (float& a : Health().m_Attack) a = 0.0f;
    g_Hud.m_Angles[1] = c.yaw;
    // The health amount of 10 is needed: with both amounts at 0 the message would touch the icons
    // only and leave the markers dark.
    EXPECT_EQ(host.SendMessage("Damage", Damage(0, 10, 0, c.x, c.y, c.z)), 1);
    const float expected[4] = {c.front, c.right, c.back, c.left};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(Health().m_Attack[i], expected[i], 0.005f) << i;
  }
}

TEST_F(HealthTest, DamageKeepsTheStrongestHitAndASourceOfZeroClears) {
  // The diagonal hit sets front and left to 0.707 each. The next one, straight ahead, raises front
  // to 1.0 but brings nothing for the left, which must keep its 0.707.
  host.SendMessage("Damage", Damage(0, 10, 0, 100, 100, 0));
  host.SendMessage("Damage", Damage(0, 10, 0, 100, 0, 0));
  EXPECT_NEAR(Health().m_Attack[kDamageFront], 1.0f, 0.005f);
  EXPECT_NEAR(Health().m_Attack[kDamageLeft], 0.707f, 0.005f);
  // An exact zero source is a case of its own. It is not treated as a near hit, which would light
  // all four markers, but puts them out.
  host.SendMessage("Damage", Damage(0, 10, 0, 0, 0, 0));
  for (float a : Health().m_Attack) EXPECT_EQ(a, 0.0f);
}

TEST_F(HealthTest, DamageVibratesABoundMobileDevice) {
  struct Case {
    int armor, health;
    bool bound;
    int hostVersion;
    float life;  // 0: no vibration
  };
  // The first two cases vibrate, the heavier hit for longer. Each of the others takes away one
  // condition: the bound device, a host version other than 0, or a damage amount above zero.
  const Case kCases[] = {
      {5, 10, true, 4190, 50.0f}, {90, 20, true, 4190, 200.0f}, {5, 10, false, 4190, 0.0f},
      {5, 10, true, 0, 0.0f},     {0, 0, true, 4190, 0.0f},
  };
  // The version is a global that outlives the test, so it is kept here and put back after the
  // loop.
  const int hostVersion = g_HostVersion;
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.armor << " " << c.health << " " << c.bound);
    if (c.bound) BindMobile();
    else g_MobileApiPresent = 0;
    g_HostVersion = c.hostVersion;
    host.ClearCalls();
    EXPECT_EQ(host.SendMessage("Damage", Damage(c.armor, c.health, 0, 100, 0, 0)), 1);
    const std::vector<HostCall> vibrations = host.Calls("Vibrate");
    if (c.life == 0.0f) {
      EXPECT_TRUE(vibrations.empty());
    } else {
      ASSERT_EQ(vibrations.size(), 1u);
      EXPECT_EQ(vibrations[0].args, (std::vector<HostArg>{HostFloat(c.life), HostInt(0)}));
    }
  }
  g_HostVersion = hostVersion;
  g_MobileApiPresent = 0;
}

TEST_F(HealthTest, ShortDamageMessagesReadTheDefaults) {
  // No bits field: -1 lights every icon; coordinates -0.125 each.
  EXPECT_EQ(host.SendMessage("Damage", {1, 2}), 1);
  EXPECT_EQ(Health().m_DamageBits, -1);
  // Reset sets the bits back to 0, so the -1 expected next has to come from the empty message and
  // not from the one before.
  Health().Reset();
  EXPECT_EQ(host.SendMessage("Damage", {}), 1);
  EXPECT_EQ(Health().m_DamageBits, -1);
  Health().Reset();
  // Two zero amounts and the bits, with the coordinates left out.
  std::vector<std::uint8_t> noSource = {0, 0};
  Append(noSource, Long(kIconPoison));
  EXPECT_EQ(host.SendMessage("Damage", noSource), 1);  // both amounts 0: icons only
  EXPECT_EQ(Health().m_DamageBits, kIconPoison);
  for (float a : Health().m_Attack) EXPECT_EQ(a, 0.0f);
}

// ---- damage icons ----------------------------------------------------------------

TEST_F(HealthTest, NewIconsStackUpwardFromTheBottomLeft) {
  // Icons 32 x 32: x = 32 / 8, the newest at 480 - 2 x 32, older ones 32 higher each.
  g_Hud.m_Time = 0.0f;
  host.SendMessage("Damage", Damage(0, 0, kIconBio, 0, 0, 0));
  g_Hud.m_Time = 0.5f;
  // Bio starts at y 416. Poison arrives there and lifts it to 384, then the third icon does the
  // same again, which ends with bio at 352, poison at 384 and the third at 416.
  host.SendMessage("Damage", Damage(0, 0, kIconPoison | 0x10, 0, 0, 0));
  const CHudHealth::DamageIcon& bio = Health().m_DamageIcons[0];
  const CHudHealth::DamageIcon& poison = Health().m_DamageIcons[1];
  // Its mask holds two bits and either one wakes it. The message sends just 0x10, and the stored
  // bits checked below hold what was sent, not the whole mask.
  const CHudHealth::DamageIcon& both = Health().m_DamageIcons[2];  // 0x400010
  EXPECT_EQ(both.y, 416);
  EXPECT_EQ(poison.y, 384);
  EXPECT_EQ(bio.y, 352);
  EXPECT_EQ(bio.x, 4);
  // An icon lives two seconds from the last message: 0.5 + 2 = 2.5, where the first message alone
  // would have given 2.0.
  EXPECT_EQ(bio.expiry, 2.5f);  // already active: refreshed by the second message
  EXPECT_EQ(poison.expiry, 2.5f);
  EXPECT_EQ(Health().m_DamageBits, kIconBio | kIconPoison | 0x10);
}

TEST_F(HealthTest, IconsPulseAndLeaveAtTheDarkPointAfterTheirTime) {
  g_Hud.m_WeaponBits = 0;  // icons only
  host.SendMessage("Damage", Damage(0, 0, kIconBio, 0, 0, 0));  // at 1.0
  g_Hud.m_Time = 1.5f;
  // Every message refreshes the active icons: both expire at 3.5 now.
  host.SendMessage("Damage", Damage(0, 0, kIconPoison, 0, 0, 0));
  EXPECT_EQ(Health().m_DamageIcons[0].expiry, 3.5f);

  struct Step {
    float time;
    int alpha;  // of the pulse, 255 x |sin(2 time)| clamped
    int bitsAfter;
  };
  // The times are pi, 5/4 pi and 3/2 pi, where sin(2 time) is 0, 1 and 0. With the expiry at 3.5,
  // the first is dark too early, the second is late but bright, and the third meets both
  // conditions for leaving.
  const Step kSteps[] = {
      {3.14159265f, 0, kIconBio | kIconPoison},    // dark, but their time has not come
      {3.92699082f, 255, kIconBio | kIconPoison},  // past it, but at the peak (256 kept to 255)
      {4.71238898f, 0, 0},                         // dark again: both leave
  };
  for (const Step& s : kSteps) {
    SCOPED_TRACE(s.time);
    host.ClearCalls();
    Health().Draw(s.time);
    const HudRgb c = HudColor_Scale(kHud, s.alpha);
    // Both icons are expected in the last step as well: the frame that retires an icon still draws
    // it, in black, and clears its bit and place afterwards.
    const std::vector<DrawnSprite> expected = {Icon(kSpriteDamage0, c, 4, 384),
                                               Icon(kSpriteDamage0 + 1, c, 4, 416)};
    EXPECT_EQ(Sprites(), expected);
    EXPECT_EQ(Health().m_DamageBits, s.bitsAfter);
  }
  EXPECT_EQ(Health().m_DamageIcons[0].y, 0);
  EXPECT_EQ(Health().m_DamageIcons[1].y, 0);
  host.ClearCalls();
  Health().Draw(5.0f);
  EXPECT_TRUE(host.Calls("DrawSpriteAdditive").empty());
}

TEST_F(HealthTest, DamageIconsOutsideTheSpriteListAreNotDrawn) {
  std::string numbers;
  // The digits stay in both lists, so the cases differ only in the dmg_bio entry and the count on
  // the first line.
  for (int d = 0; d < 10; ++d)
    numbers += "number_" + std::to_string(d) + " 640 n " + std::to_string(20 * d) + " 0 20 24\n";
  struct Case {
    const char* what;
    std::string list;
  };
  // No icon is expected even where dmg_bio itself is listed, since it is the last entry and what
  // would follow it lies outside the list.
  const Case kCases[] = {
      {"dmg_bio last", "11\n" + numbers + "dmg_bio 640 d 0 0 32 32\n"},
      {"dmg_bio missing", "10\n" + numbers},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    host.AddFile("sprites/hud.txt", c.list);
    // The HUD is set up again after the file is replaced, so that it works from the new list
    // before the message arrives.
    g_Hud.Init();
    g_Hud.VidInit();
    g_Hud.m_WeaponBits = 0;
    host.ClearCalls();
    host.SendMessage("Damage", Damage(0, 0, -1, 0, 0, 0));
    Health().Draw(1.0f);
    EXPECT_TRUE(host.Calls("DrawSpriteAdditive").empty());
    // An icon that cannot be drawn still keeps its bit: drawing and damage state are separate.
    EXPECT_EQ(Health().m_DamageBits, -1);
  }
}

TEST_F(HealthTest, ResetClearsDamageState) {
  host.SendMessage("Damage", Damage(5, 5, kIconBio, 100, 0, 0));
  // The reset goes through the whole HUD instead of the element's own Reset, which also shows that
  // the element is reached that way.
  g_Hud.ResetElements();
  EXPECT_EQ(Health().m_DamageBits, 0);
  EXPECT_EQ(Health().m_DamageIcons[0].expiry, 0.0f);
  for (float a : Health().m_Attack) EXPECT_EQ(a, 0.0f);
}

// ---- pain markers ------------------------------------------------------------------

TEST_F(HealthTest, PainMarkersSitAroundTheCentreAndDim) {
  // Frames of their own size: front and back 25 x 10, the sides 10 x 25.
  for (int frame : {0, 2}) host.SetSpriteFrameSize("sprites/640_pain.spr", frame, 25, 10);
  for (int frame : {1, 3}) host.SetSpriteFrameSize("sprites/640_pain.spr", frame, 10, 25);
  // Run again because the marker positions are worked out from the frame sizes, which have just
  // changed.
  Health().VidInit();
  // Top left corners in the order front, right, back, left. Centring rounds down: (640 - 25) / 2 =
  // 307 and (480 - 25) / 2 = 227. Each marker's inner edge is 20 pixels from the centre, as with
  // the front one, which ends at 210 + 10 = 220 against 240.
  const int positions[4][2] = {{307, 210}, {340, 227}, {307, 260}, {290, 227}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Health().m_PainPos[i][0], positions[i][0]) << i;
    EXPECT_EQ(Health().m_PainPos[i][1], positions[i][1]) << i;
  }

  g_Hud.m_WeaponBits = 0;
  g_Hud.m_FrameTime = 0.1;
  // Three strengths for three outcomes. 1.0 draws at 255. 0.45 draws at 127, half brightness,
  // where a plain 0.45 * 255 would give 114. 0.3 is too weak to draw and is cleared at once.
  Health().m_Attack[kDamageFront] = 1.0f;
  Health().m_Attack[kDamageRight] = 0.45f;
  Health().m_Attack[kDamageBack] = 0.3f;
  host.ClearCalls();
  Health().Draw(2.0f);
  const long long pain = Health().m_PainSprite;
  const std::vector<DrawnSprite> expected = {{pain, 255, 255, 255, 0, 307, 210, {}},
                                             {pain, 127, 127, 127, 1, 340, 227, {}}};
  EXPECT_EQ(Sprites(), expected);
  // Markers lose 2.0 a second, so a frame of 0.1 s takes away 0.2: 1.0 becomes 0.8 and 0.45
  // becomes 0.25.
  EXPECT_FLOAT_EQ(Health().m_Attack[kDamageFront], 0.8f);
  EXPECT_FLOAT_EQ(Health().m_Attack[kDamageRight], 0.25f);
  EXPECT_EQ(Health().m_Attack[kDamageBack], 0.0f);
  Health().Draw(2.1f);  // the right marker is at 0.25 now: cleared
  EXPECT_EQ(Health().m_Attack[kDamageRight], 0.0f);
}

// ---- per-player records -----------------------------------------------------------

TEST_F(HealthTest, ScoreAttribSetsTheStatusBits) {
  struct Case {
    std::vector<std::uint8_t> message;
    int index;
    int dead, bomb, vip, kit;
  };
  // Bit 0 is dead, bit 1 bomb, bit 2 VIP and bit 3 the defuse kit, so 0x05 means dead and VIP. A
  // missing status byte reads as every bit set. Index 64 is still accepted.
  const Case kCases[] = {
      {{3, 0x0F}, 3, 1, 1, 1, 1}, {{3, 0x05}, 3, 1, 0, 1, 0}, {{3, 0x0A}, 3, 0, 1, 0, 1},
      {{3}, 3, 1, 1, 1, 1},       {{64, 2}, 64, 0, 1, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.message));
    EXPECT_EQ(host.SendMessage("ScoreAttrib", c.message), 1);
    const PlayerHudInfo& info = g_PlayerHudInfo[c.index];
    EXPECT_EQ(info.isDead, c.dead);
    EXPECT_EQ(info.hasBomb, c.bomb);
    EXPECT_EQ(info.isVip, c.vip);
    EXPECT_EQ(info.hasDefuseKit, c.kit);
  }
  // An empty message, index 0 and index 65 name no valid player. They are still answered with 1,
  // but must not store anything.
  for (const std::vector<std::uint8_t>& m :
       {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{0, 1}, {65, 1}}) {
    EXPECT_EQ(host.SendMessage("ScoreAttrib", m), 1);
  }
  // The message for index 0 carried the dead bit, so a stored record would show here.
  EXPECT_EQ(g_PlayerHudInfo[0].isDead, 0);
}

TEST_F(HealthTest, HealthInfoAndAccountStoreThePlayersValue) {
  for (const char* name : {"HealthInfo", "Account"}) {
    SCOPED_TRACE(name);
    // Reads the table anew on each call, so it gives the value as the latest message left it.
    auto stored = [&](int index) {
      return std::string(name) == "HealthInfo" ? g_PlayerHudInfo[index].health
                                               : g_PlayerHudInfo[index].money;
    };
    std::vector<std::uint8_t> full = {2};
    Append(full, Long(16000));
    EXPECT_EQ(host.SendMessage(name, full), 1);
    EXPECT_EQ(stored(2), 16000);
    // The index is valid but the 32-bit value is one byte short. It reads as -1 and replaces the
    // 16000 stored before.
    EXPECT_EQ(host.SendMessage(name, {2, 1, 2, 3}), 1);  // fewer than 5 bytes
    EXPECT_EQ(stored(2), -1);
    // A complete message for index 0, so that the index alone is the reason for storing nothing.
    std::vector<std::uint8_t> outside = {0};
    Append(outside, Long(7));
    EXPECT_EQ(host.SendMessage(name, outside), 1);
    EXPECT_EQ(stored(0), 0);
    EXPECT_EQ(host.SendMessage(name, {}), 1);
  }
}

// ---- corpses -------------------------------------------------------------------------

TEST_F(HealthTest, ClCorpseAlwaysAnswersZero) {
  // Unlike the other messages here, this one answers 0 whether it is well formed or empty.
  EXPECT_EQ(host.SendMessage("ClCorpse", Corpse("sas", 2, 1)), 0);
  EXPECT_EQ(host.SendMessage("ClCorpse", {}), 0);
}

TEST_F(HealthTest, CorpseRequestCarriesPlaceTimeAndAnimation) {
  // The delay counts from the client's clock: 40 + 150 / 100 = 41.5.
  host.clientTime = 40.0f;
  const std::vector<std::uint8_t> m = Corpse("sas", 2, 1);
  CorpseRequest corpse{};
  CHudHealth::DecodeCorpse("ClCorpse", static_cast<int>(m.size()),
                           const_cast<std::uint8_t*>(m.data()), &corpse);
  EXPECT_EQ(corpse.origin[0], 10.0f);
  EXPECT_EQ(corpse.origin[1], -20.0f);
  EXPECT_EQ(corpse.origin[2], 0.5f);
  EXPECT_EQ(corpse.angles[0], 30.0f);
  EXPECT_EQ(corpse.angles[1], 90.0f);
  EXPECT_EQ(corpse.angles[2], -0.5f);
  EXPECT_FLOAT_EQ(corpse.time, 41.5f);
  EXPECT_EQ(corpse.sequence, 7);
  EXPECT_EQ(corpse.playerClass, 3);
  EXPECT_EQ(std::string(corpse.model), "models/player/sas/sas.mdl");

  CHudHealth::DecodeCorpse("ClCorpse", 0, nullptr, &corpse);  // empty: the defaults
  // Each missing field reads as -1 and then goes through its usual scaling: -1/128 for the origin,
  // -1/8 for the angles, -1/100 s for the delay, and 255 for a byte.
  EXPECT_EQ(corpse.origin[0], -1.0f / 128.0f);
  EXPECT_EQ(corpse.angles[0], -0.125f);
  EXPECT_FLOAT_EQ(corpse.time, 40.0f - 0.01f);
  EXPECT_EQ(corpse.sequence, 255);
}

TEST_F(HealthTest, CorpseModelFollowsTheServerOrTheMinimalModels) {
  struct Case {
    const char* minModels;
    const char* minT;
    const char* minCt;
    std::string name;
    int team, player;
    bool vip;
    std::string model;
    bool rejected;
  };
  // With cl_minmodels 0 the server's name decides: a bare name is expanded to a path and a path
  // under models/ is kept. The 40-letter name would need 95 characters before the extension and is
  // cut to 63. Names that climb out or start at a drive fall back to models/player.mdl. With 1 the
  // sent name is ignored: team and cvar choose the model, VIP status wins over cl_min_ct, and team
  // 3 gets the plain player model without a console line.
  const Case kCases[] = {
      {"0", "1", "2", "gign", 2, 1, false, "models/player/gign/gign.mdl", false},
      {"0", "1", "2", "models/player/vip/vip.mdl", 2, 1, false, "models/player/vip/vip.mdl", false},
      {"0", "1", "2", std::string(40, 'x'), 1, 1, false,
       ("models/player/" + std::string(40, 'x') + "/" + std::string(40, 'x')).substr(0, 63), false},
      {"0", "1", "2", "../../../cfg/x", 1, 1, false, "models/player.mdl", true},
      {"0", "1", "2", "models/../../x.mdl", 1, 1, false, "models/player.mdl", true},
      {"0", "1", "2", "C:/models/x.mdl", 1, 1, false, "models/player.mdl", true},
      {"1", "5", "2", "sas", 1, 1, false, "models/player/guerilla/guerilla.mdl", false},
      {"1", "3", "2", "sas", 1, 1, false, "models/player/leet/leet.mdl", false},
      {"1", "1", "9", "sas", 2, 4, false, "models/player/urban/urban.mdl", false},
      {"1", "1", "9", "sas", 2, 4, true, "models/player/vip/vip.mdl", false},
      {"1", "1", "5", "sas", 2, 4, false, "models/player/gign/gign.mdl", false},
      {"1", "1", "2", "sas", 3, 4, false, "models/player.mdl", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.minModels << " " << c.name << " team " << c.team);
    host.SetCvar("cl_minmodels", c.minModels);
    host.SetCvar("cl_min_t", c.minT);
    host.SetCvar("cl_min_ct", c.minCt);
    // Written for every case, since the record is global and the VIP case would otherwise colour
    // the one after it.
    g_PlayerHudInfo[c.player].isVip = c.vip ? 1 : 0;
    host.ClearConsole();
    const std::vector<std::uint8_t> m = Corpse(c.name, c.team, c.player);
    CorpseRequest corpse{};
    CHudHealth::DecodeCorpse("ClCorpse", static_cast<int>(m.size()),
                             const_cast<std::uint8_t*>(m.data()), &corpse);
    EXPECT_EQ(std::string(corpse.model), c.model);
    // The full text is compared, so an accepted name must leave the console empty and a rejected
    // one must be printed exactly as it was sent.
    EXPECT_EQ(host.Console(HostChannel::kConsole),
              c.rejected ? "ClCorpse: model name " + c.name + " rejected\n" : "");
  }
}

TEST_F(HealthTest, InitRegistersTheCorpseSetting) {
  // Forgets the registrations made while the fixture was set up, so the single one expected below
  // belongs to this Init.
  host.ClearCalls();
  Health().Init();
  const std::vector<HostCall> settings = host.Calls("RegisterVariable");
  ASSERT_EQ(settings.size(), 1u);
  EXPECT_EQ(settings[0].args,
            (std::vector<HostArg>{HostText("cl_corpsestay"), HostText("600"), HostInt(1)}));
  g_Hud.Init();
}

}  // namespace
