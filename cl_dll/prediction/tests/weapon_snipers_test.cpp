// The sniper rifles through a stand-in player: the zoom steps, the zoom left
// for a bolt-action shot and restored once it has cycled, the spread by
// movement state, the automatic rifles' accuracy and seeded view kick, and
// each rifle's deploy, reload and idle.
#include "seed_random.h"
#include "weapon_test_fixture.h"

namespace {

using WeaponSnipersTest = WeaponFamilyTest;

// Rounds a double expression to float once, for the exact comparisons below.
float F(double value) { return static_cast<float>(value); }

// The secondary attack steps from 90 to 40, on to 10 (AWP) or 15, and back to 90. A view of 55 is
// no step of these rifles: the AWP and G3SG1 return it to 90, the SCOUT and SG550 leave it alone.
TEST_F(WeaponSnipersTest, ZoomStepsOfEachRifle) {
  struct Case {
    CSniperRifle* rifle;
    int from, to;
  };
  CAWP awp;
  CSCOUT scout;
  CG3SG1 g3sg1;
  CSG550 sg550;
  const Case kCases[] = {
      {&awp, 90, 40},    {&awp, 40, 10},    {&awp, 10, 90},    {&awp, 55, 90},
      {&scout, 90, 40},  {&scout, 40, 15},  {&scout, 15, 90},  {&scout, 55, 55},
      {&g3sg1, 90, 40},  {&g3sg1, 40, 15},  {&g3sg1, 15, 90},  {&g3sg1, 55, 90},
      {&sg550, 90, 40},  {&sg550, 40, 15},  {&sg550, 15, 90},  {&sg550, 55, 55},
  };
  for (const Case& c : kCases) {
    CSniperRifle& rifle = Hold(*c.rifle);
    player.fov = c.from;
    playerVars.fov = static_cast<float>(c.from);
    rifle.nextSecondaryAttack = 0.0f;
    Frame(rifle, kAttack2);
    EXPECT_EQ(player.fov, c.to) << rifle.Traits().id << " from " << c.from;
    EXPECT_EQ(playerVars.fov, static_cast<float>(c.to)) << rifle.Traits().id << " from " << c.from;
    // The wait applies even when the press changed nothing, as with the SCOUT at 55.
    EXPECT_EQ(rifle.nextSecondaryAttack, 0.3f);
  }
}

// A zoomed shot drops the view to 90, keeps the old step in lastZoom and sets resumeZoom. A later
// command restores the step once the primary attack is ready again.
TEST_F(WeaponSnipersTest, AwpLeavesTheZoomForTheShotAndReturnsAfterItsCycle) {
  CAWP awp;
  Hold(awp);
  awp.clip = 10;
  player.fov = 40;
  playerVars.fov = 40.0f;
  Frame(awp, kAttack);
  ASSERT_EQ(Events().size(), 1u);
  // Zoomed: no penalty on the spread.
  const Vec3 shot = Predict_FireSpread(F(0.001), true, player.randomSeed);
  EXPECT_EQ(EventFloat(Events()[0], 0), shot.x);
  EXPECT_EQ(player.fov, 90);
  EXPECT_EQ(playerVars.fov, 90.0f);
  EXPECT_TRUE(player.resumeZoom);
  EXPECT_EQ(player.lastZoom, 40);
  EXPECT_EQ(awp.nextPrimaryAttack, 1.45f);
  EXPECT_EQ(awp.idleTime, 2.0f);
  EXPECT_EQ(playerVars.punchAngle.x, -2.0f);

  // A zoom press in between starts from 90.
  awp.nextSecondaryAttack = 0.0f;
  // Part of the cycle is still left, so this command must not restore the zoom. Had it done so
  // first, the press would have stepped from 40 to 10.
  awp.nextPrimaryAttack = 0.5f;
  Frame(awp, kAttack2);
  EXPECT_EQ(player.fov, 40);
  // Back to 90 by hand, so that the 40 checked next can only come from the restored zoom.
  player.fov = 90;
  playerVars.fov = 90.0f;
  awp.nextPrimaryAttack = 0.0f;
  Frame(awp, 0);
  EXPECT_EQ(player.fov, 40);
  EXPECT_FALSE(player.resumeZoom);
}

// Here the two copies of the view part: player.fov goes to 90, while playerVars.fov keeps the 15
// it had before the shot.
TEST_F(WeaponSnipersTest, ScoutLeavesTheZoomOnlyForItsOwner) {
  CSCOUT scout;
  Hold(scout);
  scout.clip = 10;
  player.fov = 15;
  playerVars.fov = 15.0f;
  Frame(scout, kAttack);
  ASSERT_EQ(Events().size(), 1u);
  const Vec3 shot = Predict_FireSpread(F(0.007), true, player.randomSeed);
  // The SCOUT's event carries its offsets multiplied by 1000, unlike the AWP's above.
  EXPECT_EQ(EventFloat(Events()[0], 0), shot.x * 1000.0f);
  EXPECT_EQ(EventFloat(Events()[0], 1), shot.y * 1000.0f);
  EXPECT_EQ(player.fov, 90);
  EXPECT_EQ(playerVars.fov, 15.0f);
  EXPECT_EQ(player.lastZoom, 15);
  EXPECT_EQ(scout.nextPrimaryAttack, 1.25f);
  EXPECT_EQ(scout.idleTime, 1.8f);
}

// Rows sit on both sides of the speed limits, which are exclusive: the AWP at 10 still has its
// standing spread of 0.001, at 11 it has 0.1. An unzoomed AWP adds 0.08. The automatic rifles
// scale the spread by 1 minus the accuracy: the moving G3SG1 gets 0.15 * 0.02 = 0.003.
TEST_F(WeaponSnipersTest, SpreadByMovementState) {
  struct Case {
    const char* what;
    CSniperRifle* rifle;
    int flags;
    float speed;
    float fov;
    float spread;  // what the shot draws
  };
  CAWP awp;
  CSCOUT scout;
  CG3SG1 g3sg1;
  CSG550 sg550;
  // The automatic rifles' first shot has accuracy 0.98; the SG550 starts at 0.
  const Case kCases[] = {
      {"AWP in the air", &awp, 0, 0, 40, F(0.85)},
      {"AWP running", &awp, kOnGround, 141, 40, F(0.25)},
      {"AWP walking", &awp, kOnGround, 11, 40, F(0.1)},
      {"AWP at 10", &awp, kOnGround, 10, 40, F(0.001)},
      {"AWP ducked", &awp, kOnGround | kDucking, 0, 40, 0.0f},
      {"AWP unzoomed", &awp, kOnGround, 0, 90, F(F(0.001) + 0.08)},
      {"SCOUT above 170", &scout, kOnGround, 171, 40, F(0.075)},
      {"SCOUT at 170", &scout, kOnGround, 170, 40, F(0.007)},
      {"SCOUT ducked", &scout, kOnGround | kDucking, 0, 40, 0.0f},
      {"G3SG1 moving", &g3sg1, kOnGround, 1, 40, F(F(0.15) * (1.0 - 0.98f))},
      {"G3SG1 ducked unzoomed", &g3sg1, kOnGround | kDucking, 0, 90,
       F(F(F(0.035) + 0.025) * (1.0 - 0.98f))},
      {"SG550 in the air", &sg550, 0, 0, 40, F(0.45)},
      {"SG550 moving", &sg550, kOnGround, 1, 40, F(0.15)},
      {"SG550 ducked", &sg550, kOnGround | kDucking, 0, 40, F(0.04)},
  };
  for (const Case& c : kCases) {
    CSniperRifle& rifle = Hold(*c.rifle);
    rifle.clip = 10;
    // The two automatic rifles use this differently: the G3SG1's spread already reflects the 0.98
    // worked out by the same shot, the SG550's still the 0 set here, which leaves its spread
    // whole.
    rifle.accuracy = 0.0f;
    rifle.nextPrimaryAttack = 0.0f;
    playerVars.flags = c.flags;
    playerVars.velocity = {c.speed, 0.0f, 0.0f};
    player.fov = static_cast<int>(c.fov);
    playerVars.fov = c.fov;
    Frame(rifle, kAttack);
    const std::vector<HostCall> events = Events();
    ASSERT_EQ(events.size(), 1u) << c.what;
    const Vec3 shot = Predict_FireSpread(c.spread, true, player.randomSeed);
    const float scale = rifle.Traits().id == kWeaponScout ? 1000.0f : 1.0f;
    EXPECT_EQ(EventFloat(events[0], 0), shot.x * scale) << c.what;
    EXPECT_EQ(EventFloat(events[0], 1), shot.y * scale) << c.what;
    // A zoomed bolt-action shot leaves this set, and it must not bring an old zoom into the next
    // row.
    player.resumeZoom = false;
  }
}

// The accuracy grows with the seconds since the last shot, up to 0.98. At clock 10 a G3SG1 last
// fired at 9.9 gets 0.55 + 0.3 * 0.1 = 0.58; at 8.0 the sum would be 1.15 and is capped.
TEST_F(WeaponSnipersTest, AutomaticRiflesRecoverAccuracyBetweenShots) {
  struct Case {
    CSniperRifle* rifle;
    float lastFire;
    float accuracy;
  };
  CG3SG1 g3sg1;
  CSG550 sg550;
  const Case kCases[] = {
      {&g3sg1, 0.0f, 0.98f},
      {&g3sg1, 9.9f, F(0.55 + 0.3 * (10.0f - 9.9f))},
      {&g3sg1, 8.0f, 0.98f},
      {&sg550, 9.8f, F(0.65 + 0.35 * (10.0f - 9.8f))},
      {&sg550, 0.0f, 0.98f},
  };
  for (const Case& c : kCases) {
    CSniperRifle& rifle = Hold(*c.rifle);
    EXPECT_EQ(rifle.lastFireTime, 0.0f);  // the spawn clears it
    rifle.clip = 0;  // the accuracy is taken before the empty clip stops the shot
    rifle.lastFireTime = c.lastFire;
    rifle.Fire(0.1f, 0.25f, false);
    EXPECT_FLOAT_EQ(rifle.accuracy, c.accuracy) << rifle.Traits().id << " " << c.lastFire;
    // The time is recorded even though the empty clip let no shot out.
    EXPECT_EQ(rifle.lastFireTime, 10.0f);
    EXPECT_TRUE(Events().empty());
  }
}

// The new pitch is the old one minus the sum of the kick and a quarter of the old pitch. From -1
// with a kick of 0.75 that gives -1 - (0.75 - 0.25) = -1.5. Pitch and yaw draw from the seed plus
// 4 and plus 5, so they stay independent of each other.
TEST_F(WeaponSnipersTest, AutomaticRiflesKickFromTheSeed) {
  struct Case {
    CSniperRifle* rifle;
    unsigned seed;
    float pitch;
    float high;
  };
  CG3SG1 g3sg1;
  CSG550 sg550;
  const Case kCases[] = {
      {&g3sg1, 1, -1.0f, 1.75f}, {&g3sg1, 77, 0.0f, 1.75f}, {&g3sg1, 4000, -3.0f, 1.75f},
      {&sg550, 1, -1.0f, 1.25f}, {&sg550, 77, 0.0f, 1.25f}, {&sg550, 4000, -2.0f, 1.25f},
  };
  for (const Case& c : kCases) {
    CSniperRifle& rifle = Hold(*c.rifle);
    rifle.clip = 10;
    player.randomSeed = c.seed;
    playerVars.punchAngle = {c.pitch, 0.0f, 0.0f};
    rifle.Fire(0.1f, 0.25f, false);
    const float kick = Predict_SeededFloat(c.seed + 4, 0.75f, c.high);
    // The sum is done in double because of the 0.25 literal, and rounded once by F.
    EXPECT_EQ(playerVars.punchAngle.x, F(c.pitch - (kick + c.pitch * 0.25))) << c.seed;
    EXPECT_EQ(playerVars.punchAngle.y, Predict_SeededFloat(c.seed + 5, -0.75f, 0.75f)) << c.seed;
    EXPECT_GE(kick, 0.75f);
    // The tight 0.76 bound for the SG550 shows that its draw does not move off 0.75, whatever the
    // seed.
    EXPECT_LT(kick, c.high == 1.25f ? 0.76f : 1.75f);
    if (c.high == 1.25f) {
      // The SG550's range truncates to 0: its kick is 0.75 plus a quarter of the pitch.
      EXPECT_EQ(playerVars.punchAngle.x, c.pitch - (0.75f + 0.25f * c.pitch)) << c.seed;
    }
  }
}

// Each rifle goes through deploy, a zoomed reload and idle. The calls are not cleared in between,
// so the last check sees all three animations in order.
TEST_F(WeaponSnipersTest, DeployReloadAndIdleOfEachRifle) {
  struct Case {
    CSniperRifle* rifle;
    int deployAnim;
    float deployDelay;  // 0: the default deploy's
    int counter;
    int reloadAnim;
    float reloadDelay;
  };
  CAWP awp;
  CSCOUT scout;
  CG3SG1 g3sg1;
  CSG550 sg550;
  const Case kCases[] = {
      {&awp, 5, 1.45f, 7, 4, 2.5f},
      {&scout, 4, 1.25f, -1, 3, 2.0f},
      {&g3sg1, 4, 0.0f, 4, 3, 3.5f},
      {&sg550, 4, 0.0f, 2, 3, 3.35f},
  };
  for (const Case& c : kCases) {
    CSniperRifle& rifle = Hold(*c.rifle);
    const int id = rifle.Traits().id;
    rifle.accuracy = 0.7f;
    EXPECT_EQ(rifle.Equip(), 1) << id;
    EXPECT_EQ(host.Calls("LoadModel").at(0).args[0], HostText(rifle.Traits().viewModel)) << id;
    if (c.deployDelay != 0) {
      EXPECT_EQ(player.nextAttack, c.deployDelay) << id;
      EXPECT_EQ(rifle.nextPrimaryAttack, c.deployDelay) << id;
      // Shorter than the primary wait, so the zoom is available before the first shot.
      EXPECT_EQ(rifle.nextSecondaryAttack, 1.0f) << id;
    } else {
      EXPECT_EQ(player.nextAttack, 0.75f) << id;
    }
    // Only the G3SG1 resets its accuracy, here and on the reload; the others keep the 0.7.
    EXPECT_EQ(rifle.accuracy, id == kWeaponG3SG1 ? 0.2f : 0.7f) << id;

    // A zoomed reload returns the view to 90.
    player.fov = 40;
    playerVars.fov = 40.0f;
    rifle.clip = 2;
    // Set again because the G3SG1's deploy has just changed it to 0.2.
    rifle.accuracy = 0.7f;
    rifle.PrimaryReserve() = 20;
    // Makes the first reload fail for the rifles that depend on a counter, despite a reserve of
    // 20. The SCOUT has none and reloads at once.
    for (int& counter : player.ammoCounters) counter = 0;
    rifle.StartReload();
    EXPECT_EQ(rifle.inReload, c.counter == -1 ? 1 : 0) << id;
    if (c.counter != -1) {
      player.ammoCounters[c.counter] = 1;
      rifle.StartReload();
    }
    EXPECT_EQ(rifle.inReload, 1) << id;
    EXPECT_EQ(player.nextAttack, c.reloadDelay) << id;
    EXPECT_EQ(player.fov, 90) << id;
    EXPECT_EQ(playerVars.fov, 90.0f) << id;
    EXPECT_EQ(rifle.accuracy, id == kWeaponG3SG1 ? 0.2f : 0.7f) << id;
    rifle.inReload = 0;

    rifle.idleTime = 0.0f;
    rifle.IdleTick();
    // Three times the 20 seconds of the automatic weapons.
    EXPECT_EQ(rifle.idleTime, 60.0f);
    EXPECT_EQ(Anims(), (std::vector<long long>{c.deployAnim, c.reloadAnim, 0})) << id;
  }
}

}  // namespace
