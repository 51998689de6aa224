// The event handlers in process: the weapon family and its specials, the
// smoke grenade, the decal reset, the vehicle and the equipment events.
#include <cmath>

#include "event_fixture.h"

namespace {

using HandlersTest = EventFixture;

// Collects the sequence numbers of the recorded weapon animations in call order. The check on the
// second argument sits inside the loop, so a caller that compares the result also verifies that
// each animation was sent with 2. An empty result means that no animation was sent.
std::vector<long long> Animations(const EngineHost& host) {
  std::vector<long long> out;
  for (const HostCall& c : host.Calls("EventWeaponAnimation")) {
    out.push_back(std::get<long long>(c.args[0]));
    EXPECT_EQ(c.args[1], HostInt(2));
  }
  return out;
}

// Follows one shot fired by entity 1, the index that SetUp makes the local player, through the
// view model, shell, sound and trace calls. The queued answers 4, 15 and 1 are used up in that
// order.
TEST_F(HandlersTest, Ak47FromTheLocalShooter) {
  Wall(500, 510);
  // Cleared first, so the 2 expected after the shot can only have been set by the handler.
  host.ViewModel().curState.effects = 0;
  // animation, then the gun sound's pitch and sample
  for (int v : {4, 15, 1}) host.QueueRandomLong(v);
  EventArgs args = Shot(1, 0, 0, 0, 90);
  // The handler divides this by 100 and uses it as pitch: 150 gives the 1.5 seen in the
  // AnglesToVectors call.
  args.intParam1 = 150;
  args.floatParam1 = 0.01f;
  EV_Handle_ak47(&args);

  EXPECT_EQ(g_LocalShotCount, 1);
  EXPECT_EQ(Animations(host), std::vector<long long>{4});
  EXPECT_EQ(host.ViewModel().curState.effects, 2);
  const std::vector<HostCall> vectors = host.Calls("AnglesToVectors");
  ASSERT_EQ(vectors.size(), 1u);
  EXPECT_EQ(vectors[0].args[0], HostFloat(1.5f));
  // The yaw must still be exactly 90, so floatParam1 leaves no trace in it.
  EXPECT_EQ(vectors[0].args[1], HostFloat(90.0f));

  const std::vector<HostCall> shells = host.Calls("SpawnTempModel");
  ASSERT_EQ(shells.size(), 1u);
  EXPECT_EQ(shells[0].args[8], HostFloat(90.0f));  // angles (0, 0, yaw)
  EXPECT_EQ(shells[0].args[9], HostFloat(2.5f));
  EXPECT_EQ(shells[0].args[10], HostInt(host.ModelIndex("models/rshell.mdl")));
  EXPECT_EQ(shells[0].args[11], HostInt(1));

  // In a PlaySound record argument 0 is the entity, 1 to 3 the origin, 4 the channel, 5 the
  // sample, 6 the volume, 7 the attenuation, 8 the flags and 9 the pitch. GunSounds filters on
  // channel 1, ImpactSounds on channel 6.
  const std::vector<HostCall> gun = GunSounds();
  ASSERT_EQ(gun.size(), 1u);
  EXPECT_EQ(gun[0].args[0], HostInt(1));
  // The third queued draw, 1, picks the second sample; a draw of 0 picks ak47-1.wav.
  EXPECT_EQ(S(gun[0].args[5]), "weapons/ak47-2.wav");
  EXPECT_EQ(gun[0].args[6], HostFloat(1.0f));
  EXPECT_EQ(gun[0].args[7], HostFloat(0.8f));
  // Base pitch 94 plus the queued draw of 15.
  EXPECT_EQ(gun[0].args[9], HostInt(109));
  // The pitch draw is found by its upper bound, 15. With the lower bound of 0 checked below, the
  // pitch of a gun sound lies between 94 and 109.
  const std::vector<HostCall> pitchDraws = CallsWith("RandomLong", 1, HostInt(15));
  ASSERT_FALSE(pitchDraws.empty());
  EXPECT_EQ(pitchDraws[0].args[0], HostInt(0));
  EXPECT_EQ(host.Calls("PlayerTrace").size(), 1u);  // facing +y: the wall is not in the way
}

// Entity 2 is not the local player, so the shot count, the animation and the muzzle flash bit must
// stay untouched while shell, sound and bullet still happen. No draws are queued here: the pitch
// stays at its base of 94 and the first sample plays.
TEST_F(HandlersTest, Ak47FromARemoteShooterPlaysButDoesNotAnimate) {
  Wall(500, 510);
  EventArgs args = Shot(2);
  EV_Handle_ak47(&args);
  EXPECT_EQ(g_LocalShotCount, 0);
  EXPECT_TRUE(Animations(host).empty());
  EXPECT_EQ(host.ViewModel().curState.effects & 2, 0);
  ASSERT_EQ(GunSounds().size(), 1u);
  EXPECT_EQ(S(GunSounds()[0].args[5]), "weapons/ak47-1.wav");
  EXPECT_EQ(GunSounds()[0].args[9], HostInt(94));
  const std::vector<HostCall> shells = host.Calls("SpawnTempModel");
  ASSERT_EQ(shells.size(), 1u);
  // Remote offsets forward 20, up -12, right 4 (right is -y at yaw 0), from 17 up.
  EXPECT_NEAR(D(shells[0].args[0]), 20.0, 1e-4);
  // Right is (0, -1, 0) at yaw 0, so 4 units to the right give y = -4; the height is 17 - 12 = 5.
  EXPECT_NEAR(D(shells[0].args[1]), -4.0, 1e-4);
  EXPECT_NEAR(D(shells[0].args[2]), 5.0, 1e-4);
  // One bullet hits the wall at 500 and goes on once.
  EXPECT_EQ(ImpactSounds().size(), 1u);
  // Arguments 0 to 2 of a trace are its start and 3 to 5 its end. The bullet starts 17 above the
  // entity's origin, the same height the shell offsets are measured from.
  EXPECT_NEAR(D(host.Calls("PlayerTrace")[0].args[2]), 17.0, 1e-5);
}

// Runs the same local shot with both values of cl_righthand. Only the sideways signs may change:
// the shell starts at y = -10 with velocity +60 for "1", and at y = +10 with velocity -60 for "0".
TEST_F(HandlersTest, LeftHandedShellLeavesToTheLeft) {
  for (const char* hand : {"1", "0"}) {
    SCOPED_TRACE(hand);
    host.SetCvar("cl_righthand", hand);
    host.ClearCalls();
    // The first draw, 60, is the sideways speed that the velocity check looks for. It is queued
    // again on each pass so that both hands get the same number.
    for (float v : {60.0f, 100.0f, 100.0f}) host.QueueRandomFloat(v);
    EventArgs args = Shot(1);
    EV_Handle_ak47(&args);
    const std::vector<HostCall> shells = host.Calls("SpawnTempModel");
    ASSERT_EQ(shells.size(), 1u);
    const bool right = hand[0] == '1';
    // Origin y = -rightScale; velocity y = -(a x s): s is -1 for a right scale above 0.
    EXPECT_NEAR(D(shells[0].args[1]), right ? -10.0 : 10.0, 1e-4);
    EXPECT_NEAR(D(shells[0].args[4]), right ? 60.0 : -60.0, 1e-4);
  }
}

// Feeds the same intParam1 of 150 to several handlers, because the divisor that turns it into
// pitch depends on the weapon: 100 for the ak47, 10000000 for famas and galil. The left elite does
// not use it as pitch at all, so 0 is expected.
TEST_F(HandlersTest, AngleStepPerWeapon) {
  struct Case {
    void (*handler)(EventArgs*);
    float pitch;
  };
  const Case kCases[] = {{EV_Handle_ak47, 1.5f},
                         {EV_Handle_famas, 150.0f / 10000000.0f},
                         {EV_Handle_galil, 150.0f / 10000000.0f},
                         {EV_Handle_elite_left, 0.0f}};
  for (const Case& c : kCases) {
    host.ClearCalls();
    EventArgs args = Shot(2);
    args.intParam1 = 150;
    c.handler(&args);
    ASSERT_EQ(host.Calls("AnglesToVectors").size(), 1u);
    // This compares floats exactly, so the table writes the famas and galil values as the float
    // division itself and not as a rounded decimal.
    EXPECT_EQ(host.Calls("AnglesToVectors")[0].args[0], HostFloat(c.pitch));
  }
}

// One local shot per row, with the position, yaw and spread parameters left at zero. No wall is
// added, so nothing makes a bullet go on after a hit and the number of traces equals the number of
// pellets.
TEST_F(HandlersTest, WeaponRows) {
  struct Case {
    const char* what;
    void (*handler)(EventArgs*);
    std::vector<int> draws;  // RandomLong answers in order
    int b1, b2;
    long long animation;
    const char* shell;  // model, or null
    const char* sound;
    // Length of the first trace. It is compared only in rows with a single pellet, so the 8192
    // given for m3 and xm1014 is not checked.
    float distance;
    std::size_t pellets;
  };
  // The animation draw is not always the sequence number itself: a draw of 2 gives 5 for the galil
  // and a draw of 1 gives 4 for the mp5n, an offset of 3, while the aug plays its draw of 5
  // directly. Rows with three draws continue with pitch and sample. Rows with an empty list have a
  // fixed animation.
  const Case kCases[] = {
      {"aug", EV_Handle_aug, {5}, 0, 0, 5, "models/rshell.mdl", "weapons/aug-1.wav", 8192, 1},
      {"awp", EV_Handle_awp, {2}, 0, 0, 2, nullptr, "weapons/awp1.wav", 8192, 1},
      {"deagle b1", EV_Handle_deagle, {0, 1}, 1, 0, 3, "models/pshell.mdl", "weapons/deagle-2.wav", 8192, 1},
      {"deagle", EV_Handle_deagle, {2}, 0, 0, 2, "models/pshell.mdl", "weapons/deagle-1.wav", 8192, 1},
      {"fiveseven", EV_Handle_fiveseven, {1}, 0, 0, 1, "models/pshell.mdl", "weapons/fiveseven-1.wav", 8192, 1},
      {"g3sg1", EV_Handle_g3sg1, {2}, 0, 0, 2, "models/rshell.mdl", "weapons/g3sg1-1.wav", 8192, 1},
      {"galil", EV_Handle_galil, {2, 0, 1}, 0, 0, 5, "models/rshell.mdl", "weapons/galil-2.wav", 8192, 1},
      {"m249", EV_Handle_m249, {1}, 0, 0, 1, "models/rshell.mdl", "weapons/m249-1.wav", 8192, 1},
      {"m3", EV_Handle_m3, {2}, 0, 0, 2, nullptr, "weapons/m3-1.wav", 8192, 9},
      {"m4a1 silenced", EV_Handle_m4a1, {3}, 1, 0, 3, "models/rshell.mdl", "weapons/m4a1-1.wav", 8192, 1},
      {"m4a1", EV_Handle_m4a1, {9, 0, 2}, 0, 0, 9, "models/rshell.mdl", "weapons/m4a1_unsil-2.wav", 8192, 1},
      {"mac10", EV_Handle_mac10, {3}, 0, 0, 3, "models/rshell.mdl", "weapons/mac10-1.wav", 8192, 1},
      {"mp5n", EV_Handle_mp5n, {1, 0, 1}, 0, 0, 4, "models/rshell.mdl", "weapons/mp5-2.wav", 8192, 1},
      {"p90", EV_Handle_p90, {4}, 0, 0, 4, "models/rshell.mdl", "weapons/p90-1.wav", 8192, 1},
      {"scout", EV_Handle_scout, {1}, 0, 0, 1, nullptr, "weapons/scout_fire-1.wav", 8192, 1},
      {"sg550", EV_Handle_sg550, {2}, 0, 0, 2, "models/rshell.mdl", "weapons/sg550-1.wav", 8192, 1},
      {"sg552", EV_Handle_sg552, {3, 0, 1}, 0, 0, 3, "models/rshell.mdl", "weapons/sg552-2.wav", 8192, 1},
      {"tmp", EV_Handle_tmp, {3, 0, 0}, 0, 0, 3, "models/pshell.mdl", "weapons/tmp-1.wav", 8192, 1},
      {"ump45", EV_Handle_ump45, {5}, 0, 0, 5, "models/pshell.mdl", "weapons/ump45-1.wav", 8192, 1},
      {"xm1014", EV_Handle_xm1014, {1}, 0, 0, 1, "models/shotgunshell.mdl", "weapons/xm1014-1.wav", 8192, 6},
      {"m60", EV_Handle_m60, {1}, 0, 0, 1, "models/rshell.mdl", "weapons/m60-1.wav", 8192, 1},
      {"glock18", EV_Handle_glock18, {}, 0, 0, 5, "models/pshell.mdl", "weapons/glock18-2.wav", 4096, 1},
      {"p228", EV_Handle_p228, {2}, 0, 0, 2, "models/pshell.mdl", "weapons/p228-1.wav", 8192, 1},
      {"usp", EV_Handle_usp, {10}, 0, 0, 10, "models/pshell.mdl", "weapons/usp_unsil-1.wav", 8192, 1},
      {"blowtorch", EV_Handle_blowtorch, {}, 0, 0, 1, nullptr, nullptr, 36, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    host.ClearCalls();
    for (int v : c.draws) host.QueueRandomLong(v);
    EventArgs args = Shot(1);
    args.boolParam1 = c.b1;
    args.boolParam2 = c.b2;
    c.handler(&args);
    EXPECT_EQ(Animations(host), std::vector<long long>{c.animation});
    const std::vector<HostCall> shells = host.Calls("SpawnTempModel");
    // The assertion must stop the test on a wrong count, since the next check indexes the first
    // shell.
    ASSERT_EQ(shells.size(), c.shell != nullptr ? 1u : 0u);
    if (c.shell != nullptr) {
      EXPECT_EQ(shells[0].args[10], HostInt(host.ModelIndex(c.shell)));
    }
    const std::vector<HostCall> gun = GunSounds();
    ASSERT_EQ(gun.size(), c.sound != nullptr ? 1u : 0u);
    if (c.sound != nullptr) {
      EXPECT_EQ(S(gun[0].args[5]), c.sound);
    }
    const std::vector<HostCall> traces = host.Calls("PlayerTrace");
    ASSERT_EQ(traces.size(), c.pellets);
    // Straight distance between the start and end of the trace. With zero spread it equals the
    // weapon's range: 8192 in most rows, 4096 for the glock18 and 36 for the blowtorch.
    const double reach = std::hypot(D(traces[0].args[3]) - D(traces[0].args[0]),
                                    D(traces[0].args[4]) - D(traces[0].args[1]),
                                    D(traces[0].args[5]) - D(traces[0].args[2]));
    if (c.pellets == 1) {
      EXPECT_NEAR(reach, c.distance, 1e-2);
    }
  }
  // The counter is cleared in SetUp and not between rows, so it adds up over the whole table: 25
  // rows less the blowtorch make 24. A shotgun blast adds one, whatever its number of pellets. A
  // new row whose handler does not count shots needs this sum adjusted.
  EXPECT_EQ(g_LocalShotCount, static_cast<int>(std::size(kCases)) - 1);  // not the blowtorch
}

// Covers the choices that depend on state outside the event: g_HoldingShield and g_CurWeaponState
// are combined with the two bool parameters to select animation, sample and flash.
TEST_F(HandlersTest, PistolSpecialsByShieldBurstAndSilencer) {
  struct Case {
    const char* what;
    void (*handler)(EventArgs*);
    bool shield;
    // burst goes into g_CurWeaponState, where 2 selects the glock's burst variant. For the usp, b2
    // selects the silenced samples usp1.wav and usp2.wav.
    int burst, b1, b2;
    std::vector<int> draws;
    long long animation;
    const char* sound;
    // Whether the shot sets bit 2 in the view model's effects.
    bool flash;
  };
  const Case kCases[] = {
      {"glock burst", EV_Handle_glock18, false, 2, 0, 0, {}, 3, "weapons/glock18-1.wav", true},
      {"glock burst shield", EV_Handle_glock18, true, 2, 0, 0, {2}, 2, "weapons/glock18-2.wav", true},
      {"glock b1", EV_Handle_glock18, false, 0, 1, 0, {}, 6, "weapons/glock18-2.wav", true},
      {"glock b1 shield", EV_Handle_glock18, true, 0, 1, 0, {}, 3, "weapons/glock18-2.wav", true},
      {"p228 b1", EV_Handle_p228, false, 0, 1, 0, {}, 4, "weapons/p228-1.wav", true},
      {"p228 b1 shield", EV_Handle_p228, true, 0, 1, 0, {}, 3, "weapons/p228-1.wav", true},
      {"p228 shield", EV_Handle_p228, true, 0, 0, 0, {2}, 2, "weapons/p228-1.wav", true},
      {"usp shield", EV_Handle_usp, true, 0, 0, 1, {2, 0, 1}, 2, "weapons/usp2.wav", false},
      {"usp shield b1", EV_Handle_usp, true, 0, 1, 0, {}, 3, "weapons/usp_unsil-1.wav", false},
      {"usp silenced", EV_Handle_usp, false, 0, 0, 1, {2, 0, 0}, 2, "weapons/usp1.wav", true},
      {"usp silenced b1", EV_Handle_usp, false, 0, 1, 1, {}, 4, "weapons/usp1.wav", true},
      {"usp b1", EV_Handle_usp, false, 0, 1, 0, {}, 12, "weapons/usp_unsil-1.wav", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    host.ClearCalls();
    // The bit would otherwise survive from the row before and fail the rows that expect no flash.
    host.ViewModel().curState.effects = 0;
    // Both globals keep their value between rows, so each row has to write both, even when it
    // wants the default.
    g_HoldingShield = c.shield;
    g_CurWeaponState = c.burst;
    for (int v : c.draws) host.QueueRandomLong(v);
    EventArgs args = Shot(1);
    args.boolParam1 = c.b1;
    args.boolParam2 = c.b2;
    c.handler(&args);
    EXPECT_EQ(Animations(host), std::vector<long long>{c.animation});
    ASSERT_EQ(GunSounds().size(), 1u);
    EXPECT_EQ(S(GunSounds()[0].args[5]), c.sound);
    EXPECT_EQ(host.ViewModel().curState.effects, c.flash ? 2 : 0);
  }
}

// Checks that each hand has its own animation range, and that bullet and shell leave from opposite
// sides of the player.
TEST_F(HandlersTest, ElitesAnimateByFireRateAndFireFromTheirSide) {
  struct Case {
    bool right;
    int intParam2;
    float rate;
    long long animation;
  };
  // With intParam2 at 0 the right hand plays 13 and the left 7. Otherwise floatParam1 selects the
  // sequence, a smaller value giving a lower number: 0.5, 0.45 and 0.3 give 6, 5 and 4 on the
  // left, 0.2 and 0.1 give 9 and 8 on the right.
  const Case kCases[] = {{true, 0, 0.9f, 13}, {false, 0, 0.9f, 7},  {false, 1, 0.5f, 6},
                         {false, 1, 0.45f, 5}, {false, 1, 0.3f, 4}, {true, 1, 0.2f, 9},
                         {true, 1, 0.1f, 8}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.right << " " << c.intParam2 << " " << c.rate);
    host.ClearCalls();
    EventArgs args = Shot(1);
    args.intParam2 = c.intParam2;
    args.floatParam1 = c.rate;
    args.floatParam2 = 0.02f;
    // For the elites this is vertical spread in hundredths: 3 becomes 0.03.
    args.intParam1 = 3;
    (c.right ? EV_Handle_elite_right : EV_Handle_elite_left)(&args);
    EXPECT_EQ(Animations(host), std::vector<long long>{c.animation});
    ASSERT_EQ(GunSounds().size(), 1u);
    EXPECT_EQ(S(GunSounds()[0].args[5]), "weapons/elite_fire.wav");
    const std::vector<HostCall> traces = host.Calls("PlayerTrace");
    ASSERT_EQ(traces.size(), 1u);
    // Right is -y at yaw 0; the spread (f2, i1 / 100) tilts the shot along right and up.
    EXPECT_NEAR(D(traces[0].args[1]), c.right ? -5.0 : 5.0, 1e-5);
    // Over 8192 units a spread of 0.02 moves the end 163.84 units to the right, which is negative
    // y. The 0.03 upwards raises it by 245.76.
    EXPECT_NEAR(D(traces[0].args[4]) - D(traces[0].args[1]), -8192 * 0.02, 1e-2);
    EXPECT_NEAR(D(traces[0].args[5]) - D(traces[0].args[2]), 8192 * 0.03, 1e-2);
    const std::vector<HostCall> shells = host.Calls("SpawnTempModel");
    ASSERT_EQ(shells.size(), 1u);
    // The shell appears 16 units out on the side away from the firing hand: y = +16 when the
    // bullet starts at y = -5.
    EXPECT_NEAR(D(shells[0].args[1]), c.right ? 16.0 : -16.0, 1e-4);
  }
}

// intParam1 is passed on as the animation number. The calls are not cleared between the two
// swings, so a list that still holds a single 7 proves that entity 3 added no animation, while the
// sound count rises to 2.
TEST_F(HandlersTest, KnifeAnimatesTheLocalSwingAndAlwaysSounds) {
  EventArgs args = Shot(1);
  args.intParam1 = 7;
  EV_Handle_knife(&args);
  EXPECT_EQ(Animations(host), std::vector<long long>{7});
  args.entityIndex = 3;
  EV_Handle_knife(&args);
  EXPECT_EQ(Animations(host), std::vector<long long>{7});
  ASSERT_EQ(GunSounds().size(), 2u);
  EXPECT_EQ(S(GunSounds()[1].args[5]), "weapons/knife_miss1.wav");
  EXPECT_TRUE(host.Calls("PlayerTrace").empty());
  EXPECT_TRUE(host.Calls("SpawnTempModel").empty());
  EXPECT_EQ(g_LocalShotCount, 0);
}

// The wall at 30 lies within the 36 units of reach and the one at 50 does not, so exactly one
// impact is heard. The torch itself makes no gun sound.
TEST_F(HandlersTest, BlowtorchReachesThirtySixUnitsAndStops) {
  Wall(30, 31);
  Wall(50, 60);
  EventArgs args = Shot(2);
  EV_Handle_blowtorch(&args);
  EXPECT_EQ(ImpactSounds().size(), 1u);
  EXPECT_TRUE(GunSounds().empty());
  EXPECT_TRUE(Animations(host).empty());
}

TEST_F(HandlersTest, MissingViewModelStillPlays) {
  // The unary plus turns the lambda into a plain function pointer for the slot. Initialize runs
  // again afterwards so that the handlers are bound to a table with the replaced entry. The flash
  // has no entity to be written to, yet animation and sound must still come.
  host.Engine().Set(host_slot::GetViewModel, +[]() -> ClientEntity* { return nullptr; });
  ASSERT_EQ(Initialize(reinterpret_cast<EngineApi*>(host.Engine().Data()), 7), 1);
  EventArgs args = Shot(1);
  EV_Handle_ak47(&args);
  EXPECT_EQ(Animations(host).size(), 1u);
  EXPECT_EQ(GunSounds().size(), 1u);
}

// ---- smoke grenade ----

TEST_F(HandlersTest, SmokeCloudIsTwentyPuffs) {
  // All times stored in the puff are relative to this: creation 100, start of fading 115, end of
  // life 130.
  host.clientTime = 100.0f;
  // Six frames give the frameMax of 5 checked below, the index of the last frame.
  g_Hud.m_GasPuffSprite = Host_Effects().SetSpriteFrames(host, "sprites/gas_puff_01.spr", 6);
  host.ClearCalls();
  // These offset the second puff, not the first: 10 + 50 = 60 and 20 - 20 = 0. Both puffs sit 30
  // above the event's height of 30.
  for (float v : {50.0f, -20.0f}) host.QueueRandomFloat(v);
  // The first puff uses the first three numbers as its colour and the next two as the x and y kept
  // in baseline.origin.
  for (int v : {211, 212, 213, -4, 5}) host.QueueRandomLong(v);
  EventArgs args = Shot(3, 10, 20, 30);
  EV_Handle_createsmoke(&args);
  const std::vector<HostCall> allocs = host.Calls("AllocTempEntityNoModel");
  ASSERT_EQ(allocs.size(), 20u);
  EXPECT_EQ(allocs[0].args, (std::vector<HostArg>{HostFloat(10), HostFloat(20), HostFloat(60)}));
  EXPECT_EQ(allocs[1].args, (std::vector<HostArg>{HostFloat(60), HostFloat(0), HostFloat(60)}));
  // The first puff stays at the centre and draws no floats; the other 19 draw two each.
  EXPECT_EQ(host.Calls("RandomFloat").size(), 38u);
  ASSERT_EQ(Host_Effects().spawned.size(), 20u);
  const TempEntity* te = Host_Effects().spawned[0];
  EXPECT_EQ(te->flags, 0x20 | 0x10000 | 0x80000);
  EXPECT_EQ(te->dieTime, 130.0f);
  EXPECT_EQ(te->frameMax, 5.0f);
  EXPECT_NE(te->entity.model, nullptr);
  EXPECT_EQ(te->entity.curState.fuser3, 115.0f);
  EXPECT_EQ(te->entity.curState.fuser4, 100.0f);
  EXPECT_EQ(te->entity.curState.renderAmount, 255);
  EXPECT_EQ(te->entity.curState.renderMode, 4);
  EXPECT_EQ(te->entity.curState.renderColor[0], 211);
  EXPECT_EQ(te->entity.curState.renderColor[2], 213);
  EXPECT_EQ(te->entity.curState.scale, 5.0f);
  EXPECT_EQ(te->entity.baseline.origin[0], -4.0f);
  EXPECT_EQ(te->entity.baseline.origin[1], 5.0f);
  // The fade rate, in units of renderAmount per second.
  EXPECT_EQ(te->entity.baseline.renderAmount, 18);
  EXPECT_EQ(te->thinkCallback, EV_SmokeFadeThink);
}

TEST_F(HandlersTest, SmokePuffFadesAfterFifteenSeconds) {
  host.clientTime = 100.0f;
  EventArgs args = Shot(3);
  EV_Handle_createsmoke(&args);
  TempEntity* te = Host_Effects().spawned[0];
  EXPECT_EQ(te->frameMax, 0.0f);  // a sprite without frames
  struct Step {
    float time;
    int amount;
  };
  // Up to 15 seconds after creation the amount stays at 255, then it falls by 18 per second. At
  // 120 it is 255 - 5 x 18 = 165; at 129.2 the 14.2 seconds would take away 255.6, so 0 is left.
  for (const Step& s : {Step{110.0f, 255}, Step{115.0f, 255}, Step{120.0f, 165}, Step{129.2f, 0}}) {
    // The frame time is 0.1 on each call although the clock jumps by seconds, so the fade has to
    // follow from the absolute time and not from adding up frames.
    te->thinkCallback(te, 0.1f, s.time);
    EXPECT_EQ(te->entity.curState.renderAmount, s.amount) << s.time;
  }
  EXPECT_EQ(te->dieTime, 130.0f);
}

// With boolParam2 set the handler spawns one black smoke sprite and none of the twenty puffs.
TEST_F(HandlersTest, DarkPuffInsteadOfTheCloud) {
  EventArgs args = Shot(3, 1, 2, 3);
  args.boolParam2 = 1;
  args.intParam1 = 250;
  args.floatParam1 = 1.0f;
  EV_Handle_createsmoke(&args);
  EXPECT_TRUE(host.Calls("AllocTempEntityNoModel").empty());
  ASSERT_EQ(host.Calls("SpawnTempSprite").size(), 1u);
  EXPECT_EQ(host.Calls("SpawnTempSprite")[0].args[4], HostFloat(25.0f));
  ASSERT_EQ(host.Calls("FindModelIndex").size(), 1u);
  EXPECT_EQ(S(host.Calls("FindModelIndex")[0].args[0]), "sprites/black_smoke1.spr");
  const TempEntity* te = Host_Effects().spawned.back();
  // The division is on integers, so 250 / 100 gives 2 and not 2.5 before it is multiplied by
  // floatParam1.
  EXPECT_EQ(te->entity.baseline.origin[0], 2.0f);  // speed 250 / 100
  EXPECT_EQ(te->entity.curState.renderColor[0], 155);
  // Only this bit is checked; the sprite may carry other flags.
  EXPECT_EQ(te->flags & 0x1000, 0x1000);
}

// A failed allocation must not end the loop: all 20 are attempted although only the first 5
// succeed.
TEST_F(HandlersTest, PuffsThatFailToAllocateAreSkipped) {
  Host_Effects().allocationsLeft = 5;
  EventArgs args = Shot(3);
  EV_Handle_createsmoke(&args);
  EXPECT_EQ(host.Calls("AllocTempEntityNoModel").size(), 20u);
  EXPECT_EQ(Host_Effects().spawned.size(), 5u);
}

// Corpses end as soon as the reset event runs. Puffs are ended by their own think callback, which
// compares their creation time with g_DecalResetTime, so the callbacks have to run before the
// puffs are checked.
TEST_F(HandlersTest, DecalResetEndsCorpsesAndEarlierPuffs) {
  host.clientTime = 10.0f;
  const float origin[3] = {}, angles[3] = {};
  EV_SpawnCorpse(origin, angles, "models/player.mdl", 10.0f, 0, 0);
  TempEntity* corpse = Host_Effects().spawned.back();
  EventArgs args = Shot(3);
  EV_Handle_createsmoke(&args);
  TempEntity* before = Host_Effects().spawned.back();

  host.clientTime = 12.0f;
  host.ClearCalls();
  EV_Handle_decal_reset(&args);
  EXPECT_EQ(host.Calls("ResetDecals").size(), 1u);
  EXPECT_EQ(g_DecalResetTime, 12.0f);
  EXPECT_EQ(corpse->dieTime, 0.0f);
  // The slot must let go of the corpse as well, or it would keep pointing at an entity whose life
  // has ended.
  EXPECT_EQ(g_CorpseSlots[0], nullptr);

  // Created one second after the reset at 12, so this puff must survive with its full life: 13 +
  // 30 = 43.
  host.clientTime = 13.0f;
  EV_Handle_createsmoke(&args);
  TempEntity* after = Host_Effects().spawned.back();
  before->thinkCallback(before, 0.1f, 13.0f);
  after->thinkCallback(after, 0.1f, 13.0f);
  EXPECT_EQ(before->dieTime, 0.0f);
  EXPECT_EQ(before->entity.curState.renderAmount, 0);
  EXPECT_EQ(after->dieTime, 43.0f);
  EXPECT_EQ(after->entity.curState.renderAmount, 255);

  // InitHUD forgets the reset: puffs are no longer ended by it.
  EXPECT_EQ(host.SendMessage("InitHUD", {}), 1);
  EXPECT_EQ(g_DecalResetTime, 0.0f);
}

TEST_F(HandlersTest, DecalResetWithoutTheRenderTable) {
  // Zeroing leaves the render function pointers null, so the handler must test for that before
  // calling ResetDecals and still store the time. SetUp binds the table again for the next case.
  std::memset(&g_RenderApi, 0, sizeof(g_RenderApi));
  host.clientTime = 5.0f;
  // The null argument also requires that the handler does not read its event.
  EV_Handle_decal_reset(nullptr);
  EXPECT_EQ(g_DecalResetTime, 5.0f);
  EXPECT_TRUE(host.Calls("ResetDecals").empty());
}

// ---- vehicle, explosion and equipment ----

TEST_F(HandlersTest, VehicleSoundFromItsPackedWord) {
  struct Case {
    // intParam1 packs three fields: bits 0 to 5 are the volume in fortieths, bits 6 to 11 the
    // pitch in tens, and bits 12 to 14 the sample number. A non-zero stop goes into boolParam1 and
    // ends the sound instead of playing it.
    int intParam1, stop;
    const char* sample;  // null: nothing
    float volume;
    long long pitch;
  };
  // 0x3FFF has both six-bit fields at 63, giving volume 63 / 40 = 1.575 and pitch 630, with sample
  // number 3. Numbers 0 to 3 map to vehicle1 to vehicle4, 4 and 5 skip ahead to vehicle6 and
  // vehicle7, and 6 and 7 have no sample. The last row shows that the bits above 15 are ignored.
  const Case kCases[] = {
      {0x3FFF, 0, "plats/vehicle4.wav", 1.575f, 630},
      {0x3FFF, 1, "plats/vehicle4.wav", 0, 0},
      {0x0000, 0, "plats/vehicle1.wav", 0.0f, 0},
      {0x4000 | (10 << 6) | 20, 0, "plats/vehicle6.wav", 0.5f, 100},
      {0x5000, 0, "plats/vehicle7.wav", 0.0f, 0},
      {0x6000, 0, nullptr, 0, 0},
      {0x7000, 1, nullptr, 0, 0},
      {static_cast<int>(0xFFFF1000u), 0, "plats/vehicle2.wav", 0.0f, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.intParam1 << " stop " << c.stop);
    host.ClearCalls();
    EventArgs args = Shot(7, 1, 2, 3);
    args.intParam1 = c.intParam1;
    args.boolParam1 = c.stop;
    EV_Handle_vehicle(&args);
    const std::vector<HostCall> play = host.Calls("PlaySound");
    const std::vector<HostCall> stop = host.Calls("StopSound");
    if (c.sample == nullptr) {
      EXPECT_TRUE(play.empty());
      EXPECT_TRUE(stop.empty());
    } else if (c.stop != 0) {
      ASSERT_EQ(stop.size(), 1u);
      // Entity, channel and sample must be the ones used for playing, as these identify the sound
      // to stop.
      EXPECT_EQ(stop[0].args, (std::vector<HostArg>{HostInt(7), HostInt(6), HostText(c.sample)}));
      EXPECT_TRUE(play.empty());
    } else {
      ASSERT_EQ(play.size(), 1u);
      const std::vector<HostArg> expected = {HostInt(7),        HostFloat(1),    HostFloat(2),
                                             HostFloat(3),      HostInt(6),      HostText(c.sample),
                                             HostFloat(c.volume), HostFloat(0.8f), HostInt(0),
                                             HostInt(c.pitch)};
      EXPECT_EQ(play[0].args, expected);
    }
  }
}

TEST_F(HandlersTest, ExplosionPrintsItsDebugLine) {
  // Passing null requires that the handler prints without reading its event.
  EV_Handle_createexplo(nullptr);
  EXPECT_EQ(host.Console(HostChannel::kDiagnostic), "^3EXPUROSION !!!111");
}

// Each handler runs once for the local player and once for entity 4: animations belong to the
// local player alone, while a sound plays for both.
TEST_F(HandlersTest, EquipmentAnimatesLocallyAndSoundsForAll) {
  struct Case {
    void (*handler)(EventArgs*);
    long long animation;  // 0: none
    const char* sound;    // null: none
  };
  const Case kCases[] = {
      {EV_Handle_camera, 1, "weapons/camera-1.wav"},
      {EV_Handle_briefcase, 3, "weapons/briefcase_use.wav"},
      {EV_Handle_medkit, 2, "weapons/blowtorch-1.wav"},
      {EV_Handle_syringe, 2, "weapons/syringe_use.wav"},
      {EV_Handle_radio, 1, "weapons/radio_activate.wav"},
      {EV_Handle_zipline, 3, nullptr},
      {EV_Handle_shieldgun, 0, nullptr},
      {EV_Handle_laws, 0, nullptr},
      {EV_Handle_create_glass, 0, nullptr},
      {EV_Handle_explosion, 0, nullptr},
      {EV_Handle_blowtorchholster, 0, nullptr},
      {EV_Handle_blowtorchidle, 0, nullptr},
  };
  for (const Case& c : kCases) {
    for (int entity : {1, 4}) {
      SCOPED_TRACE(testing::Message() << (c.sound ? c.sound : "silent") << " entity " << entity);
      host.ClearCalls();
      // Gives the pitch of 94 + 3 = 97 expected below. Each pass queues the same 3, so an answer
      // left over by a handler that draws nothing cannot change a later row.
      host.QueueRandomLong(3);
      EventArgs args = Shot(entity);
      c.handler(&args);
      const std::vector<long long> animations = Animations(host);
      if (entity == 1 && c.animation != 0)
        EXPECT_EQ(animations, std::vector<long long>{c.animation});
      else
        EXPECT_TRUE(animations.empty());
      const std::vector<HostCall> sounds = GunSounds();
      ASSERT_EQ(sounds.size(), c.sound != nullptr ? 1u : 0u);
      if (c.sound != nullptr) {
        EXPECT_EQ(S(sounds[0].args[5]), c.sound);
        EXPECT_EQ(sounds[0].args[9], HostInt(97));
      }
    }
  }
  // Drops whatever the handlers above may have printed, since the console text is compared as a
  // whole.
  host.ClearConsole();
  EV_Handle_fiberopticcamera(nullptr);
  EXPECT_EQ(host.Console(HostChannel::kConsole), "FIRE FIBER OPTIC CAMERA !!! !!! !!!\n");
}

}  // namespace
