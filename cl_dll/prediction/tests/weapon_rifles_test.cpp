// The automatic rifles and submachine guns through a stand-in player: the
// accuracy of a spray, the spread and cycle by movement state, the FAMAS
// burst, the M4A1 silencer, the AUG and SG552 zoom, the deploys, reloads and
// idles, and the empty clip.
#include <climits>

#include "seed_random.h"
#include "weapon_test_fixture.h"

namespace {

using WeaponRiflesTest = WeaponFamilyTest;

// Narrows an expected value once, at the end of double arithmetic. Most checks below compare
// floats exactly, so the same sum done in float steps could miss the result by its last bit. For
// the running AK47, 0.04 + 0.07 * 0.5f is summed in double to about 0.075 and only then rounded.
float F(double value) { return static_cast<float>(value); }

// The accuracy of a spray grows with a power of its shot count over a divisor, plus a base, up to
// a cap. Where the division is between integers, nothing moves until the power reaches the
// divisor: the AK47's fifth shot gives 125/200 = 0 and 0.35, its sixth gives 1 + 0.35, cut to
// 1.25. The MP5N divides by 220.1 and so climbs with each shot: the third gives 9/220.1 + 0.45,
// about 0.49.
TEST_F(WeaponRiflesTest, AccuracyFollowsTheShotsOfTheSpray) {
  struct Case {
    const char* what;
    CAutomaticWeapon* weapon;
    int shots;
    float accuracy;
  };
  CAK47 ak47;
  CMP5N mp5n;
  CP90 p90;
  CM249 m249;
  CUMP45 ump45;
  const Case kCases[] = {
      {"AK47 first", &ak47, 1, F(0 + 0.35)},
      {"AK47 fifth", &ak47, 5, F(0 + 0.35)},
      {"AK47 sixth: 216/200 = 1, capped", &ak47, 6, 1.25f},
      {"MP5N third", &mp5n, 3, F(9 / 220.1 + 0.45)},
      {"MP5N tenth, capped", &mp5n, 10, 0.75f},
      {"P90 ninth: 81/175 = 0", &p90, 9, F(0 + 0.45)},
      {"P90 fourteenth: 196/175 = 1, capped", &p90, 14, 1.0f},
      {"M249 sixth: 216/175 = 1, capped", &m249, 6, 0.9f},
      {"UMP45 fourteenth: 196/210 = 0", &ump45, 14, F(0 + 0.5)},
      {"UMP45 fifteenth: 225/210 = 1, capped", &ump45, 15, 1.0f},
  };
  for (const Case& c : kCases) {
    CAutomaticWeapon& weapon = Hold(*c.weapon);
    // The same weapon object serves several rows, so the count of the previous spray has to go, or
    // the AK47's "fifth" shot would really be its sixth.
    weapon.shotsFired = 0;
    // More rounds than the longest spray of 15, so that the clip cannot run out and cut the number
    // of events short.
    weapon.clip = 100;
    // Fire is called directly rather than through Frame, so no attack timer has to run out between
    // two shots.
    for (int i = 0; i < c.shots; ++i) weapon.Fire(0.01f, 0.1f, false);
    EXPECT_EQ(weapon.shotsFired, c.shots) << c.what;
    EXPECT_FLOAT_EQ(weapon.accuracy, c.accuracy) << c.what;
    // One event per shot. This holds only while Hold starts a case without the events of the one
    // before.
    EXPECT_EQ(Events().size(), static_cast<size_t>(c.shots)) << c.what;
  }
}

// Values at the ends of the int range, as a server could send them, must leave the count and the
// clip where they are. One more shot on INT_MAX would be signed overflow, which C++ leaves
// undefined, and so would cubing the count in int. The accuracy still has to come out at the
// AK47's cap.
TEST_F(WeaponRiflesTest, ShotsFromTheServerNeitherOverflowNorWrap) {
  CAK47 ak47;
  Hold(ak47);
  ak47.shotsFired = INT_MAX;
  ak47.clip = INT_MIN;  // nothing to fire
  ak47.Fire(0.01f, 0.1f, false);
  EXPECT_EQ(ak47.shotsFired, INT_MAX);
  EXPECT_EQ(ak47.accuracy, 1.25f);
  EXPECT_TRUE(Events().empty());
  EXPECT_EQ(ak47.clip, INT_MIN);
}

// Each row fires one shot in a given movement, zoom and fire mode state. The spread is not in the
// event itself, so the test draws again from the expected spread with the player's seed and
// compares the two offsets.
TEST_F(WeaponRiflesTest, SpreadAndCycleByMovementState) {
  struct Case {
    const char* what;
    CAutomaticWeapon* weapon;
    int flags;
    // Horizontal speed; the loop splits it over x and y.
    float speed;
    float fov;
    int stateBits;
    // Set before the shot, and the spread is taken from this value, not from the one the shot then
    // writes: a first AK47 shot ends on accuracy 0.35, yet its spread here is 0.0275 * 0.5.
    float accuracy;
    float spread, cycle;
  };
  CAK47 ak47;
  CAUG aug;
  CM4A1 m4a1;
  CMAC10 mac10;
  CP90 p90;
  CSG552 sg552;
  CFamas famas;
  // The FAMAS single shot nests F because its spread is rounded to float before 0.01 is added and
  // rounded again: 0.02 * 0.5 = 0.01, then 0.02. The AUG rows show that running outranks the zoom:
  // at 55 degrees it cycles in 0.135 s standing but in 0.0825 s running.
  const Case kCases[] = {
      {"AK47 in the air", &ak47, 0, 0, 90, 0, 0.5f, F(0.04 + 0.4 * 0.5f), 0.0955f},
      {"AK47 running", &ak47, kOnGround, 150, 90, 0, 0.5f, F(0.04 + 0.07 * 0.5f), 0.0955f},
      {"AK47 at 140 is not fast", &ak47, kOnGround, 140, 90, 0, 0.5f, F(0.0275 * 0.5f), 0.0955f},
      {"AK47 ducked", &ak47, kOnGround | kDucking, 0, 90, 0, 0.5f, F(0.0275 * 0.5f), 0.0955f},
      {"AUG zoomed, standing", &aug, kOnGround, 0, 55, 0, 0.3f, F(0.02 * 0.3f), 0.135f},
      {"AUG zoomed, running", &aug, kOnGround, 200, 55, 0, 0.3f, F(0.035 + 0.07 * 0.3f), 0.0825f},
      {"SG552 zoomed, standing", &sg552, kOnGround, 0, 55, 0, 0.3f, F(0.02 * 0.3f), 0.135f},
      {"M4A1 silenced", &m4a1, kOnGround, 0, 90, kStateM4A1Silencer, 0.4f, F(0.025 * 0.4f), 0.0875f},
      {"M4A1 bare", &m4a1, kOnGround, 0, 90, 0, 0.4f, F(0.02 * 0.4f), 0.0875f},
      {"MAC10 has no fast case", &mac10, kOnGround, 250, 90, 0, 0.5f, F(0.03 * 0.5f), 0.07f},
      {"MAC10 in the air", &mac10, 0, 0, 90, 0, 0.5f, F(0.375 * 0.5f), 0.07f},
      {"P90 above 170", &p90, kOnGround, 171, 90, 0, 0.5f, F(0.115 * 0.5f), 0.066f},
      {"P90 at 150", &p90, kOnGround, 150, 90, 0, 0.5f, F(0.045 * 0.5f), 0.066f},
      {"FAMAS single adds 0.01", &famas, kOnGround, 0, 90, 0, 0.5f, F(F(0.02 * 0.5f) + 0.01), 0.0825f},
      {"FAMAS burst", &famas, kOnGround, 0, 90, kStateFamasBurst, 0.5f, F(0.02 * 0.5f), 0.55f},
  };
  for (const Case& c : kCases) {
    CAutomaticWeapon& weapon = Hold(*c.weapon);
    playerVars.flags = c.flags;
    // 0.6 and 0.8 are the sides of a 3-4-5 triangle, so the horizontal length equals speed: 150
    // becomes (90, 120). The 50 upwards must not count: with it, 140 would become about 149 and
    // the AK47 would no longer be slow.
    playerVars.velocity = {c.speed * 0.6f, c.speed * 0.8f, 50.0f};
    playerVars.fov = c.fov;
    weapon.stateBits = c.stateBits;
    weapon.accuracy = c.accuracy;
    weapon.shotsFired = 0;
    weapon.clip = 10;
    // The previous row may have left this weapon in its cycle, which would hold back the shot.
    weapon.nextPrimaryAttack = 0.0f;
    Frame(weapon, kAttack);
    const std::vector<HostCall> events = Events();
    ASSERT_EQ(events.size(), 1u) << c.what;
    const Vec3 shot = Predict_FireSpread(c.spread, true, player.randomSeed);
    EXPECT_EQ(EventFloat(events[0], 0), shot.x) << c.what;
    EXPECT_EQ(EventFloat(events[0], 1), shot.y) << c.what;
    // The attack timers hold the seconds left, not a point in time, so the cycle is compared
    // without adding the clock.
    EXPECT_EQ(weapon.nextPrimaryAttack, c.cycle) << c.what;
    EXPECT_EQ(weapon.nextSecondaryAttack, c.cycle) << c.what;
    EXPECT_TRUE(weapon.delayFire) << c.what;
  }
}

// Takes each weapon through deploy, shot, idle and reload in one pass. The steps build on each
// other, so the calls and fields are reset between them.
TEST_F(WeaponRiflesTest, DeployReloadAndIdleOfEachWeapon) {
  struct Case {
    CAutomaticWeapon* weapon;
    const char* viewModel;
    int deployAnim;
    float deployAccuracy;
    int counter;  // the reserve the reload requires, -1 none
    int reloadAnim;
    float reloadDelay, reloadAccuracy;
    float idleAfterShot;
  };
  CAK47 ak47;
  CAUG aug;
  CFamas famas;
  CGalil galil;
  CM4A1 m4a1;
  CSG552 sg552;
  CM249 m249;
  CMAC10 mac10;
  CMP5N mp5n;
  CP90 p90;
  CTMP tmp;
  CUMP45 ump45;
  const Case kCases[] = {
      {&ak47, "models/v_ak47.mdl", 2, 0.2f, 4, 1, 2.45f, 0.2f, 1.9f},
      {&aug, "models/v_aug.mdl", 2, 0.2f, 2, 1, 3.3f, 0.0f, 1.9f},
      {&famas, "models/v_famas.mdl", 2, 0.2f, 2, 1, 3.3f, 0.0f, 1.1f},
      {&galil, "models/v_galil.mdl", 2, 0.2f, 2, 1, 2.45f, 0.2f, 1.28f},
      {&m4a1, "models/v_m4a1.mdl", 12, 0.2f, 2, 11, 3.05f, 0.2f, 1.5f},
      {&sg552, "models/v_sg552.mdl", 2, 0.2f, 2, 1, 3.0f, 0.2f, 2.0f},
      {&m249, "models/v_m249.mdl", 4, 0.2f, -1, 3, 4.7f, 0.2f, 1.6f},
      {&mac10, "models/v_mac10.mdl", 2, 0.15f, 5, 1, 3.15f, 0.0f, 2.0f},
      {&mp5n, "models/v_mp5.mdl", 2, 0.0f, 1, 1, 2.63f, 0.0f, 2.0f},
      {&p90, "models/v_p90.mdl", 2, 0.2f, 8, 1, 3.4f, 0.2f, 2.0f},
      {&tmp, "models/v_tmp.mdl", 2, 0.2f, -1, 1, 2.12f, 0.2f, 2.0f},
      {&ump45, "models/v_ump45.mdl", 2, 0.0f, 5, 1, 3.5f, 0.0f, 2.0f},
  };
  for (const Case& c : kCases) {
    CAutomaticWeapon& weapon = Hold(*c.weapon);
    const int id = weapon.Traits().id;
    // 0.7 matches none of the expected results, so a deploy that left the accuracy alone would
    // show.
    weapon.accuracy = 0.7f;
    weapon.shotsFired = 4;
    EXPECT_EQ(weapon.Equip(), 1) << id;
    EXPECT_EQ(host.Calls("LoadModel").at(0).args[0], HostText(c.viewModel)) << id;
    EXPECT_EQ(Anims(), (std::vector<long long>{c.deployAnim})) << id;
    EXPECT_EQ(weapon.accuracy, c.deployAccuracy) << id;

    // The shot's idle time, then the idle animation once it has run out.
    weapon.clip = 10;
    weapon.Fire(0.01f, 0.1f, false);
    EXPECT_EQ(weapon.idleTime, c.idleAfterShot) << id;
    host.ClearCalls();
    // Stands for the idle time running out; IdleTick sends the animation only then.
    weapon.idleTime = 0.0f;
    weapon.IdleTick();
    EXPECT_EQ(weapon.idleTime, 20.0f) << id;
    // 7 is the idle of the M4A1 without its silencer; the silencer test below expects 0 once it is
    // on.
    EXPECT_EQ(Anims(), (std::vector<long long>{id == kWeaponM4A1 ? 7 : 0})) << id;

    // The reload waits for its reserve counter.
    weapon.clip = 3;
    weapon.shotsFired = 4;
    weapon.accuracy = 0.7f;
    weapon.PrimaryReserve() = 50;
    // With all counters at 0, a reserve of 50 is not enough for the weapons that name a counter,
    // so their first StartReload must be refused. The M249 and TMP (-1) start at once, and the
    // second call is skipped for them.
    for (int& counter : player.ammoCounters) counter = 0;
    host.ClearCalls();
    weapon.StartReload();
    EXPECT_EQ(weapon.inReload, c.counter == -1 ? 1 : 0) << id;
    if (c.counter != -1) {
      player.ammoCounters[c.counter] = 1;
      weapon.StartReload();
    }
    EXPECT_EQ(weapon.inReload, 1) << id;
    EXPECT_EQ(player.nextAttack, c.reloadDelay) << id;
    // Exactly one animation: the refused first attempt must not have sent any.
    EXPECT_EQ(Anims(), (std::vector<long long>{c.reloadAnim})) << id;
    EXPECT_EQ(weapon.accuracy, c.reloadAccuracy) << id;
    EXPECT_EQ(weapon.shotsFired, 0) << id;
    weapon.inReload = 0;
  }
}

TEST_F(WeaponRiflesTest, AnEmptyClipWaitsAfterTheLastRound) {
  CTMP tmp;
  Hold(tmp);
  tmp.clip = 1;
  tmp.PrimaryReserve() = 0;
  Frame(tmp, kAttack);
  EXPECT_EQ(Events().size(), 1u);
  EXPECT_EQ(tmp.clip, 0);
  // Lets the second attempt through; the cycle of the last round would otherwise still block it.
  tmp.nextPrimaryAttack = 0.0f;
  host.ClearCalls();
  Frame(tmp, kAttack);  // marks fireOnEmpty: the fire operation then waits 0.2 s
  EXPECT_EQ(tmp.fireOnEmpty, 1);
  EXPECT_TRUE(Events().empty());
  EXPECT_EQ(tmp.nextPrimaryAttack, 0.2f);
  EXPECT_EQ(tmp.clip, 0);
}

TEST_F(WeaponRiflesTest, FamasAndGalilDoNotFireUnderWater) {
  CFamas famas;
  CGalil galil;
  // The casts give both list elements one type; from a CFamas* and a CGalil* the compiler could
  // not deduce the list's element type.
  for (CAutomaticWeapon* weapon : {static_cast<CAutomaticWeapon*>(&famas),
                                   static_cast<CAutomaticWeapon*>(&galil)}) {
    Hold(*weapon);
    // Starts empty to pin the order of the checks: the wait is the 0.15 s of the water and not the
    // 0.2 s that an empty clip costs the TMP above.
    weapon->clip = 0;
    playerVars.waterLevel = 3;
    Frame(*weapon, kAttack);
    EXPECT_EQ(weapon->nextPrimaryAttack, 0.15f);
    EXPECT_TRUE(Events().empty());
    weapon->clip = 20;
    weapon->nextPrimaryAttack = 0.0f;
    Frame(*weapon, kAttack);
    EXPECT_EQ(weapon->nextPrimaryAttack, 0.15f);
    EXPECT_EQ(weapon->clip, 20);
    EXPECT_TRUE(Events().empty());
    // At level 2 the weapon fires again, so of the two levels tried only 3 refuses the shot.
    playerVars.waterLevel = 2;
    weapon->nextPrimaryAttack = 0.0f;
    Frame(*weapon, kAttack);
    EXPECT_EQ(Events().size(), 1u);
  }
}

// One trigger pull sets off the first round and schedules two more by the clock. The test moves
// the clock by hand past each due time and checks what the later rounds take over from the first.
TEST_F(WeaponRiflesTest, FamasBurstFiresThreeRoundsFiftyMillisecondsApartFirst) {
  CFamas famas;
  Hold(famas);
  famas.clip = 25;
  player.ammoCounters[2] = 60;
  Frame(famas, kAttack2);
  EXPECT_EQ(famas.stateBits, kStateFamasBurst);
  EXPECT_EQ(famas.nextSecondaryAttack, 0.3f);

  famas.accuracy = 0.5f;
  Frame(famas, kAttack);
  ASSERT_EQ(Events().size(), 1u);
  EXPECT_EQ(famas.famasBurstShots, 1);
  // Unlike the attack timers this is a point on the clock, which stands at 10 here.
  EXPECT_EQ(famas.famasBurstTime, 10.0f + 0.05f);
  // The spread is stored with the first round, and the second is checked against the same value
  // further down.
  EXPECT_EQ(famas.burstSpread, F(0.02 * 0.5f));
  EXPECT_EQ(famas.nextPrimaryAttack, 0.55f);

  // The rounds after the first come from the post-frame logic, trigger held or not.
  g_PredictionGlobals.time = 10.05f;
  Frame(famas, 0);
  EXPECT_EQ(Events().size(), 1u);  // not yet past its time
  g_PredictionGlobals.time = 10.06f;
  Frame(famas, 0);
  ASSERT_EQ(Events().size(), 2u);
  const Vec3 shot = Predict_FireSpread(F(0.02 * 0.5f), true, player.randomSeed);
  EXPECT_EQ(EventFloat(Events()[1], 0), shot.x);
  EXPECT_EQ(famas.famasBurstTime, 10.06f + 0.1f);
  // The third round is due at 10.16. The trigger is held this time, and it must still add just
  // that one round.
  g_PredictionGlobals.time = 10.17f;
  Frame(famas, kAttack);
  EXPECT_EQ(Events().size(), 3u);
  EXPECT_EQ(famas.famasBurstShots, 3);
  // Zero marks the burst as finished; no fourth round is scheduled.
  EXPECT_EQ(famas.famasBurstTime, 0.0f);
  EXPECT_EQ(famas.clip, 22);
  // The clip loses three rounds, 25 to 22, but the counter only two, 60 to 58: the first round of
  // a burst does not take from it.
  EXPECT_EQ(player.ammoCounters[2], 58);

  famas.nextSecondaryAttack = 0.0f;
  Frame(famas, kAttack2);
  EXPECT_EQ(famas.stateBits, 0);
}

// The silencer is a bit in stateBits that the secondary attack flips. It selects the whole set of
// animations: 6 puts it on and 13 takes it off, and deploy and idle become 5 and 0 instead of 12
// and 7.
TEST_F(WeaponRiflesTest, M4A1SilencerTogglesWithItsAnimations) {
  CM4A1 m4a1;
  Hold(m4a1);
  m4a1.clip = 30;
  Frame(m4a1, kAttack2);
  EXPECT_EQ(m4a1.stateBits, kStateM4A1Silencer);
  EXPECT_EQ(Anims(), (std::vector<long long>{6}));
  // Both attacks and the idle are held for the same two seconds, so none of them cuts into the
  // animation.
  EXPECT_EQ(m4a1.nextPrimaryAttack, 2.0f);
  EXPECT_EQ(m4a1.nextSecondaryAttack, 2.0f);
  EXPECT_EQ(m4a1.idleTime, 2.0f);

  // Silenced: the event says so, and every shot also takes from counter 2.
  player.ammoCounters[2] = 40;
  m4a1.nextPrimaryAttack = 0.0f;
  Frame(m4a1, kAttack);
  ASSERT_EQ(Events().size(), 1u);
  EXPECT_EQ(EventInt(Events()[0], 2), 1);
  EXPECT_EQ(player.ammoCounters[2], 39);

  host.ClearCalls();
  m4a1.idleTime = 0.0f;
  m4a1.IdleTick();
  EXPECT_EQ(m4a1.Equip(), 1);
  EXPECT_EQ(Anims(), (std::vector<long long>{0, 5}));

  host.ClearCalls();
  m4a1.nextSecondaryAttack = 0.0f;
  Frame(m4a1, kAttack2);
  EXPECT_EQ(m4a1.stateBits, 0);
  EXPECT_EQ(Anims(), (std::vector<long long>{13}));
}

// The secondary attack switches between 90 and 55. The view is kept twice, as an int in player and
// as a float in playerVars, and both have to change together.
TEST_F(WeaponRiflesTest, AugAndSg552ZoomToFiftyFiveAndBack) {
  CAUG aug;
  CSG552 sg552;
  for (CAutomaticWeapon* weapon :
       {static_cast<CAutomaticWeapon*>(&aug), static_cast<CAutomaticWeapon*>(&sg552)}) {
    Hold(*weapon);
    player.fov = 90;
    playerVars.fov = 90.0f;
    Frame(*weapon, kAttack2);
    EXPECT_EQ(player.fov, 55);
    EXPECT_EQ(playerVars.fov, 55.0f);
    EXPECT_EQ(weapon->nextSecondaryAttack, 0.3f);
    weapon->nextSecondaryAttack = 0.0f;
    Frame(*weapon, kAttack2);
    EXPECT_EQ(player.fov, 90);
    EXPECT_EQ(playerVars.fov, 90.0f);

    // A reload that starts zoomed leaves the zoom.
    Frame(*weapon, kAttack2);
    weapon->clip = 5;
    weapon->PrimaryReserve() = 30;
    player.ammoCounters[2] = 30;
    weapon->StartReload();
    EXPECT_EQ(weapon->inReload, 1);
    EXPECT_EQ(player.fov, 90);
    weapon->inReload = 0;
  }
}

// The burst mode lives in stateBits, and a reload must not clear it, while the accuracy does go
// back to 0.
TEST_F(WeaponRiflesTest, FamasReloadKeepsTheFireMode) {
  CFamas famas;
  Hold(famas);
  famas.stateBits = kStateFamasBurst;
  player.fov = 0;  // not 90, as an AUG reload would take for zoomed
  famas.clip = 5;
  famas.PrimaryReserve() = 30;
  // The FAMAS reload needs this counter as well as the reserve.
  player.ammoCounters[2] = 30;
  famas.StartReload();
  EXPECT_EQ(famas.inReload, 1);
  EXPECT_EQ(famas.stateBits, kStateFamasBurst);
  EXPECT_EQ(famas.accuracy, 0.0f);
}

// With both buttons down, a weapon that has no secondary action must still fire its primary,
// exactly once.
TEST_F(WeaponRiflesTest, WithoutASecondaryActionAttackTwoIsIgnored) {
  CUMP45 ump45;
  Hold(ump45);
  ump45.clip = 10;
  Frame(ump45, kAttack | kAttack2);
  EXPECT_EQ(Events().size(), 1u);
  EXPECT_EQ(ump45.clip, 9);
}

// The event carries pitch and yaw as scaled integers. A punch of 400 goes past the int range once
// scaled, and converting such a float to int is undefined in C++, so the value has to be clamped
// to the nearer end first: -400 to INT_MIN, 400 to INT_MAX.
TEST_F(WeaponRiflesTest, PunchFromTheServerSaturatesInTheEvent) {
  CGalil galil;
  Hold(galil);
  galil.clip = 10;
  playerVars.punchAngle = {-400.0f, 400.0f, 0.0f};
  Frame(galil, kAttack);
  ASSERT_EQ(Events().size(), 1u);
  EXPECT_EQ(EventInt(Events()[0], 0), INT_MIN);
  EXPECT_EQ(EventInt(Events()[0], 1), INT_MAX);
}

}  // namespace
