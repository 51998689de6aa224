// The pistols through a stand-in player: one shot per trigger pull, the
// accuracy recovered from the time since the last shot, the spread by
// movement state, the ELITE's two guns, the GLOCK18 burst, the USP silencer,
// the riot shield, and each pistol's deploy, reload and idle.
#include "seed_random.h"
#include "weapon_test_fixture.h"

namespace {

using WeaponPistolsTest = WeaponFamilyTest;

// Expected values are worked out in double and narrowed once at the end. Narrowing earlier could
// change the last bit, which the exact comparisons would notice.
float F(double value) { return static_cast<float>(value); }

// Three stages: a pull that fires, the button still held with the delay over, and a release
// followed by a new pull. Only the first and the last may add an event.
TEST_F(WeaponPistolsTest, HoldingAttackFiresOnce) {
  CP228 p228;
  Hold(p228);
  p228.clip = 10;
  Frame(p228, kAttack);
  EXPECT_EQ(Events().size(), 1u);
  EXPECT_EQ(p228.lastFireTime, 10.0f);
  // Written as the same float subtraction and not as 0.15f, since the two may differ in the last
  // bit and the comparison is exact.
  EXPECT_EQ(p228.nextPrimaryAttack, 0.2f - 0.05f);
  EXPECT_EQ(p228.idleTime, 2.0f);
  EXPECT_EQ(playerVars.punchAngle.x, -2.0f);
  // With the delay cleared, the held button is the one thing left to stop a second shot. The clock
  // moves to 10.5 so that an unwanted shot would show in lastFireTime as well.
  p228.nextPrimaryAttack = 0.0f;
  g_PredictionGlobals.time = 10.5f;
  Frame(p228, kAttack);
  EXPECT_EQ(Events().size(), 1u);
  EXPECT_EQ(p228.lastFireTime, 10.0f);
  EXPECT_EQ(p228.clip, 9);
  Frame(p228, 0);  // released
  Frame(p228, kAttack);
  EXPECT_EQ(Events().size(), 2u);
}

// The new accuracy is the old one minus (limit - elapsed) x rate, held within the pistol's range.
// For the P228 one second after a shot: 0.8 - (0.325 - 1) x 0.3 = 1.0025, which is cut to 0.9. At
// once: 0.65 - 0.0975 = 0.5525, which is raised to 0.6.
TEST_F(WeaponPistolsTest, AccuracyRecoversWithTheTimeSinceTheLastShot) {
  struct Case {
    const char* what;
    CPistol* pistol;
    float lastFire;  // 0: no shot before
    float before, after;
  };
  CP228 p228;
  CDEAGLE deagle;
  CFiveSeven fiveSeven;
  CELITE elite;
  const Case kCases[] = {
      {"P228 0.1 s after", &p228, 9.9f, 0.9f, F(0.9f - (0.325 - (10.0f - 9.9f)) * 0.3)},
      {"P228 1 s after, clamped", &p228, 9.0f, 0.8f, 0.9f},
      {"P228 at once, clamped", &p228, 10.0f, 0.65f, 0.6f},
      {"first shot keeps it", &p228, 0.0f, 0.75f, 0.75f},
      {"DEAGLE 0.2 s after", &deagle, 9.8f, 0.9f, F(0.9f - (0.4 - (10.0f - 9.8f)) * 0.35)},
      {"DEAGLE at once, clamped", &deagle, 10.0f, 0.6f, 0.55f},
      {"FiveSeven 2 s after, clamped", &fiveSeven, 8.0f, 0.8f, 0.92f},
      {"FiveSeven at once, clamped", &fiveSeven, 10.0f, 0.75f, 0.725f},
      {"ELITE 1 s after, clamped", &elite, 9.0f, 0.8f, 0.88f},
  };
  for (const Case& c : kCases) {
    CPistol& pistol = Hold(*c.pistol);
    pistol.clip = 5;
    // The same pistol objects serve several cases, so the count of the previous case is cleared to
    // make this a new trigger pull.
    pistol.shotsFired = 0;
    pistol.lastFireTime = c.lastFire;
    pistol.accuracy = c.before;
    // Fire is called directly, without a frame around it. None of its arguments enters the
    // expected accuracy.
    pistol.Fire(0.01f, 0.2f, false);
    EXPECT_FLOAT_EQ(pistol.accuracy, c.after) << c.what;
    EXPECT_EQ(pistol.lastFireTime, 10.0f) << c.what;
  }
  // (0.325 - 0.1) x 0.3 = 0.0675.
  EXPECT_NEAR(F(0.9f - (0.325 - (10.0f - 9.9f)) * 0.3), 0.8325f, 1e-6f);
}

// The first state that applies wins, in the order air, moving, ducked, standing. The spread is
// factor x (1 - accuracy): with accuracy 0.8 the P228 gets 1.5 x 0.2 = 0.3 in the air and 0.15 x
// 0.2 = 0.03 standing.
TEST_F(WeaponPistolsTest, SpreadByMovementState) {
  struct Case {
    const char* what;
    CPistol* pistol;
    int flags;
    float speed;
    int stateBits;
    double factor;
    float cycle;
  };
  CP228 p228;
  CGLOCK18 glock;
  CUSP usp;
  CDEAGLE deagle;
  const Case kCases[] = {
      {"P228 in the air", &p228, 0, 0, 0, 1.5, 0.15f},
      {"P228 moving", &p228, kOnGround, 1, 0, 0.255, 0.15f},
      {"P228 ducked", &p228, kOnGround | kDucking, 0, 0, 0.075, 0.15f},
      {"P228 moving beats ducked", &p228, kOnGround | kDucking, 5, 0, 0.255, 0.15f},
      {"P228 standing", &p228, kOnGround, 0, 0, 0.15, 0.15f},
      {"DEAGLE ducked", &deagle, kOnGround | kDucking, 0, 0, 0.115, 0.225f},
      {"GLOCK18 standing", &glock, kOnGround, 0, 0, 0.1, 0.15f},
      {"GLOCK18 burst standing", &glock, kOnGround, 0, kStateGlockBurst, 0.3, 0.5f},
      {"GLOCK18 burst in the air", &glock, 0, 0, kStateGlockBurst, 1.2, 0.5f},
      {"USP standing", &usp, kOnGround, 0, 0, 0.1, 0.15f},
      {"USP silenced standing", &usp, kOnGround, 0, kStateUspSilencer, 0.15, 0.15f},
      {"USP silenced ducked", &usp, kOnGround | kDucking, 0, kStateUspSilencer, 0.125, 0.15f},
  };
  for (const Case& c : kCases) {
    // Hold also starts a new call log. Without that the single event expected below would be
    // counted together with the shots of earlier cases.
    CPistol& pistol = Hold(*c.pistol);
    pistol.clip = 5;
    pistol.shotsFired = 0;
    // Zero means no shot before, so the shot leaves the accuracy at 0.8 and the expected spread
    // can be computed from that number.
    pistol.lastFireTime = 0.0f;
    pistol.accuracy = 0.8f;
    pistol.nextPrimaryAttack = 0.0f;
    pistol.glockBurstTime = 0.0f;  // no round left of an earlier burst
    pistol.stateBits = c.stateBits;
    playerVars.flags = c.flags;
    playerVars.velocity = {0.0f, c.speed, 0.0f};
    Frame(pistol, kAttack);
    const std::vector<HostCall> events = Events();
    ASSERT_EQ(events.size(), 1u) << c.what;
    // Uses the module's own spread function with the player's seed, so both offsets must match to
    // the bit. A change in how the factor is rounded to float shows up here.
    const Vec3 shot = Predict_FireSpread(F(c.factor * (1.0f - 0.8f)), true, player.randomSeed);
    EXPECT_EQ(EventFloat(events[0], 0), shot.x) << c.what;
    EXPECT_EQ(EventFloat(events[0], 1), shot.y) << c.what;
    EXPECT_FLOAT_EQ(pistol.nextPrimaryAttack, c.cycle) << c.what;
  }
}

TEST_F(WeaponPistolsTest, GlockBurstFiresThreeRoundsOrWhatTheClipHolds) {
  struct Case {
    int clip;
    size_t events;
    int clipAfter;
  };
  // With 10 rounds the first frame fires one, the next two frames fire one each and the fourth
  // fires nothing, leaving 7. With 2 rounds the third step of the burst finds the clip empty.
  const Case kCases[] = {{10, 3, 7}, {2, 2, 0}};
  for (const Case& c : kCases) {
    CGLOCK18 glock;
    Hold(glock);
    glock.clip = c.clip;
    glock.stateBits = kStateGlockBurst;
    // Index 1 is the GLOCK18's reserve counter, as in the deploy and reload table further down.
    player.ammoCounters[1] = 50;
    Frame(glock, kAttack);
    // The first round leaves at once and counts as 1. The next is due 0.1 s after the clock's
    // 10.0.
    EXPECT_EQ(glock.glockBurstShots, 1);
    EXPECT_EQ(glock.glockBurstTime, 10.1f);
    EXPECT_EQ(glock.shotsFired, 0);  // a burst is no single shot
    EXPECT_EQ(glock.nextPrimaryAttack, 0.5f);
    EXPECT_EQ(playerVars.punchAngle.x, 0.0f);  // no kick
    for (int i = 0; i < 3; ++i) Frame(glock, kAttack);
    EXPECT_EQ(Events().size(), c.events) << c.clip;
    EXPECT_EQ(glock.clip, c.clipAfter) << c.clip;
    // The count reaches 3 even when only two rounds were fired, and the time goes back to 0. That
    // zero is what marks the burst as over, so a dry clip cannot leave it pending.
    EXPECT_EQ(glock.glockBurstShots, 3) << c.clip;
    EXPECT_EQ(glock.glockBurstTime, 0.0f) << c.clip;
  }
}

// Equip picks the starting gun from the clip and each shot then changes sides. From 4 rounds the
// order is left, right, left, with 1 round left in the third event.
TEST_F(WeaponPistolsTest, EliteFiresItsGunsInTurn) {
  CELITE elite;
  Hold(elite);
  elite.clip = 4;
  EXPECT_EQ(elite.Equip(), 1);  // an even clip: the left gun first
  EXPECT_EQ(elite.stateBits & kStateEliteLeft, kStateEliteLeft);
  for (int i = 0; i < 3; ++i) {
    // Stands in for releasing the trigger between the shots, as the attack button is down in each
    // of these frames.
    elite.shotsFired = 0;
    elite.nextPrimaryAttack = 0.0f;
    Frame(elite, kAttack);
  }
  const std::vector<HostCall> events = Events();
  ASSERT_EQ(events.size(), 3u);
  const int left = host.EventIndex("events/elite_left.sc");
  const int right = host.EventIndex("events/elite_right.sc");
  // The third argument of a playback call is the event index, which tells the two guns apart.
  EXPECT_EQ(events[0].args[2], HostInt(left));
  EXPECT_EQ(events[1].args[2], HostInt(right));
  EXPECT_EQ(events[2].args[2], HostInt(left));
  EXPECT_EQ(EventInt(events[2], 1), 1);  // rounds left
  EXPECT_EQ(elite.nextPrimaryAttack, 0.2f - 0.125f);
}

TEST_F(WeaponPistolsTest, EliteIdlesByTheRoundsLeft) {
  struct Case {
    int clip;
    std::vector<long long> anims;
  };
  // More than one round plays animation 0 and the last round plays animation 1. An empty clip
  // plays nothing and leaves the idle timer at 0 instead of setting it to 60.
  const Case kCases[] = {{5, {0}}, {1, {1}}, {0, {}}};
  for (const Case& c : kCases) {
    CELITE elite;
    Hold(elite);
    elite.clip = c.clip;
    elite.idleTime = 0.0f;
    elite.IdleTick();
    EXPECT_EQ(Anims(), c.anims) << c.clip;
    EXPECT_EQ(elite.idleTime, c.clip != 0 ? 60.0f : 0.0f) << c.clip;
  }
}

TEST_F(WeaponPistolsTest, GlockSecondaryTogglesTheBurstMode) {
  CGLOCK18 glock;
  Hold(glock);
  Frame(glock, kAttack2);
  EXPECT_EQ(glock.stateBits, kStateGlockBurst);
  EXPECT_EQ(glock.nextSecondaryAttack, 0.3f);
  EXPECT_TRUE(Anims().empty());
  // The button is down in both frames with no release between them, so it is this timer and not a
  // new press that spaces the toggles.
  glock.nextSecondaryAttack = 0.0f;
  Frame(glock, kAttack2);
  EXPECT_EQ(glock.stateBits, 0);
}

TEST_F(WeaponPistolsTest, UspSilencerTogglesWithItsAnimations) {
  CUSP usp;
  Hold(usp);
  usp.clip = 12;
  Frame(usp, kAttack2);
  EXPECT_EQ(usp.stateBits, kStateUspSilencer);
  // All three timers get the same 3 seconds, so neither a shot, another toggle nor an idle
  // animation cuts into the silencer's animation.
  EXPECT_EQ(usp.nextPrimaryAttack, 3.0f);
  EXPECT_EQ(usp.nextSecondaryAttack, 3.0f);
  EXPECT_EQ(usp.idleTime, 3.0f);
  usp.nextPrimaryAttack = 0.0f;
  Frame(usp, kAttack);
  ASSERT_EQ(Events().size(), 1u);
  // This value is not the rounds left, as it is in the ELITE's event: the clip still holds 11
  // here.
  EXPECT_EQ(EventInt(Events()[0], 1), 0);
  EXPECT_EQ(EventInt(Events()[0], 3), 1);  // silencer on
  usp.idleTime = 0.0f;
  usp.IdleTick();
  usp.nextSecondaryAttack = 0.0f;
  Frame(usp, kAttack2);
  EXPECT_EQ(usp.stateBits, 0);
  usp.idleTime = 0.0f;
  usp.IdleTick();
  // In order: silencer on, idle with it, silencer off, idle without it. The shot between them adds
  // no entry.
  EXPECT_EQ(Anims(), (std::vector<long long>{7, 0, 15, 8}));
}

// The shield changes what the secondary button does: it sets the raised bit and leaves the
// silencer bit alone. The P228 then shows that without the shield the same button does nothing.
TEST_F(WeaponPistolsTest, ShieldRaisesInsteadOfTheSecondaryAction) {
  CUSP usp;
  Hold(usp);
  // Has to be set before Equip, which chooses the view model by it.
  g_HoldingShield = true;
  usp.stateBits = kStateUspSilencer;
  EXPECT_EQ(usp.Equip(), 1);
  EXPECT_EQ(host.Calls("LoadModel").at(0).args[0], HostText("models/shield/v_shield_usp.mdl"));
  EXPECT_EQ(usp.stateBits, 0);  // the shield takes the silencer off
  usp.nextSecondaryAttack = 0.0f;
  Frame(usp, kAttack2);
  EXPECT_EQ(usp.stateBits, kStateShieldRaised);
  EXPECT_EQ(usp.MaxSpeed(), 180.0f);
  usp.idleTime = 0.0f;
  usp.clip = 5;
  usp.IdleTick();
  EXPECT_EQ(usp.idleTime, 20.0f);
  // Deploy with the shield, raise it, idle while raised. In the table of the next test a shield
  // that is not raised sets the same 20 seconds but plays no idle animation.
  EXPECT_EQ(Anims(), (std::vector<long long>{5, 7, 6}));

  // Without the shield the P228 has no secondary action at all.
  CP228 p228;
  Hold(p228);
  g_HoldingShield = false;
  Frame(p228, kAttack2);
  EXPECT_EQ(p228.stateBits, 0);
  EXPECT_TRUE(Anims().empty());
}

// Takes each pistol through deploy, a refused reload, an accepted reload and one idle tick, then
// compares the whole run of animations at once. An extra animation at any step therefore fails the
// case.
TEST_F(WeaponPistolsTest, DeployReloadAndIdleOfEachPistol) {
  struct Case {
    CPistol* pistol;
    bool shield;
    int stateBits;
    std::vector<int> randomLongs;
    std::vector<float> randomFloats;
    const char* viewModel;
    int deployAnim;
    float accuracy;
    int counter;
    int reloadAnim;
    float reloadDelay;
    int idleAnim;  // -1: none
    float idleTime;
  };
  CP228 p228;
  CDEAGLE deagle;
  CELITE elite;
  CFiveSeven fiveSeven;
  CGLOCK18 glock;
  CUSP usp;
  // The GLOCK18 rows use up the queued numbers in order: one long for the deploy, one for the
  // reload and a float for the idle. The floats 0.6 and 0.61 lie on either side of a limit and
  // give animations 0 and 1. The USP's three animations are each 8 lower with the silencer on.
  const Case kCases[] = {
      {&p228, false, 0, {}, {}, "models/v_p228.mdl", 6, 0.9f, 9, 5, 2.7f, 0, 3.0625f},
      {&p228, true, 0, {}, {}, "models/shield/v_shield_p228.mdl", 5, 0.9f, 9, 4, 2.7f, -1, 20.0f},
      {&deagle, false, 0, {}, {}, "models/v_deagle.mdl", 5, 0.9f, 6, 4, 2.2f, -1, 20.0f},
      {&elite, false, 0, {}, {}, "models/v_elite.mdl", 15, 0.88f, 1, 14, 4.5f, 0, 60.0f},
      {&fiveSeven, false, 0, {}, {}, "models/v_fiveseven.mdl", 5, 0.92f, 8, 4, 2.7f, 0, 3.0625f},
      {&glock, false, 0, {1, 1}, {0.3f}, "models/v_glock18.mdl", 8, 0.9f, 1, 7, 2.2f, 2, 3.0625f},
      {&glock, false, 0, {0, 0}, {0.6f}, "models/v_glock18.mdl", 11, 0.9f, 1, 12, 2.2f, 0, 3.75f},
      {&glock, false, 0, {0, 0}, {0.61f}, "models/v_glock18.mdl", 11, 0.9f, 1, 12, 2.2f, 1, 2.5f},
      {&glock, true, 0, {}, {}, "models/shield/v_shield_glock18.mdl", 5, 0.9f, 1, 4, 2.2f, -1, 20.0f},
      {&usp, false, 0, {}, {}, "models/v_usp.mdl", 14, 0.92f, 5, 13, 2.7f, 8, 60.0f},
      {&usp, false, kStateUspSilencer, {}, {}, "models/v_usp.mdl", 6, 0.92f, 5, 5, 2.7f, 0, 60.0f},
  };
  for (const Case& c : kCases) {
    CPistol& pistol = Hold(*c.pistol);
    const int id = pistol.Traits().id;
    g_HoldingShield = c.shield;
    for (int v : c.randomLongs) host.QueueRandomLong(v);
    for (float v : c.randomFloats) host.QueueRandomFloat(v);
    pistol.stateBits = c.stateBits;
    // Lower than the accuracy expected in any row, so deploy must really set it. The same value is
    // written again before the reload for the same reason.
    pistol.accuracy = 0.7f;
    EXPECT_EQ(pistol.Equip(), 1) << id;
    EXPECT_EQ(host.Calls("LoadModel").at(0).args[0], HostText(c.viewModel)) << id;
    EXPECT_EQ(pistol.accuracy, c.accuracy) << id;

    pistol.clip = 3;
    pistol.accuracy = 0.7f;
    pistol.PrimaryReserve() = 40;
    // With 40 rounds in reserve but each counter at zero, the reload must be refused. Setting just
    // the row's own counter to 1 then lets it through, which proves which counter this pistol
    // reads.
    for (int& counter : player.ammoCounters) counter = 0;
    pistol.StartReload();
    EXPECT_EQ(pistol.inReload, 0) << id;
    player.ammoCounters[c.counter] = 1;
    pistol.StartReload();
    EXPECT_EQ(pistol.inReload, 1) << id;
    EXPECT_EQ(player.nextAttack, c.reloadDelay) << id;
    EXPECT_EQ(pistol.accuracy, c.accuracy) << id;
    // Ends the reload by hand, so that the idle tick starts from a weapon that is not reloading.
    pistol.inReload = 0;

    pistol.idleTime = 0.0f;
    pistol.IdleTick();
    std::vector<long long> expected{c.deployAnim, c.reloadAnim};
    if (c.idleAnim != -1) expected.push_back(c.idleAnim);
    EXPECT_EQ(Anims(), expected) << id;
    EXPECT_EQ(pistol.idleTime, c.idleTime) << id;
    // The flag is a global and would otherwise carry over into the next test.
    g_HoldingShield = false;
  }
}

}  // namespace
