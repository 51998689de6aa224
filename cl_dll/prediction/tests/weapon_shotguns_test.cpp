// The shotguns through a stand-in player: the event, cycle and idle of a
// shot, the seeded view kick, the shell-by-shell reload stages, and the shots
// refused under water or with an empty tube.
#include <set>

#include "seed_random.h"
#include "weapon_test_fixture.h"

namespace {

using WeaponShotgunsTest = WeaponFamilyTest;

// Checks the fixed parts of a shot's event and its timers, once with shells left and once with the
// last shell. The shotguns send no spread offsets: both floats stay 0.
TEST_F(WeaponShotgunsTest, ShotEventCycleAndIdle) {
  struct Case {
    CShotgun* shotgun;
    int clip;
    int i1, b1;
    float cycle, idle;
  };
  CM3 m3;
  CXM1014 xm1014;
  // The shot that empties the tube gets a short idle time, 0.75 s instead of 2.25 s on the XM1014,
  // so the idle that starts an automatic reload comes sooner. Only the XM1014 also flags the empty
  // tube in its event.
  const Case kCases[] = {
      {&m3, 5, 0, 0, 0.875f, 2.5f},     {&m3, 1, 0, 0, 0.875f, 0.875f},
      {&xm1014, 5, 7, 0, 0.25f, 2.25f}, {&xm1014, 1, 7, 1, 0.25f, 0.75f},
  };
  for (const Case& c : kCases) {
    CShotgun& shotgun = Hold(*c.shotgun);
    shotgun.clip = c.clip;
    shotgun.nextPrimaryAttack = 0.0f;
    // Set as if a reload were under way, to show below that the shot ends it.
    shotgun.inSpecialReload = 1;
    Frame(shotgun, kAttack);
    const std::vector<HostCall> events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(EventFloat(events[0], 0), 0.0f);
    EXPECT_EQ(EventFloat(events[0], 1), 0.0f);
    EXPECT_EQ(EventInt(events[0], 0), c.i1);
    EXPECT_EQ(EventInt(events[0], 1), 0);
    EXPECT_EQ(EventInt(events[0], 2), c.b1);
    EXPECT_EQ(EventInt(events[0], 3), 0);
    EXPECT_EQ(shotgun.nextPrimaryAttack, c.cycle);
    EXPECT_EQ(shotgun.nextSecondaryAttack, c.cycle);
    EXPECT_EQ(shotgun.idleTime, c.idle);
    EXPECT_EQ(shotgun.inSpecialReload, 0);  // firing cancels a reload
    EXPECT_EQ(shotgun.clip, c.clip - 1);
  }
}

// The kick is a whole number drawn from the command's seed plus one, from a higher range when off
// the ground. The same seed must give the same kick, so each result is compared with a draw of its
// own.
TEST_F(WeaponShotgunsTest, KickIsDrawnFromTheCommandsSeed) {
  struct Case {
    CShotgun* shotgun;
    int flags;
    int low, high;
  };
  CM3 m3;
  CXM1014 xm1014;
  const Case kCases[] = {
      {&m3, kOnGround, 4, 6}, {&m3, 0, 8, 11}, {&xm1014, kOnGround, 3, 5}, {&xm1014, 0, 7, 10},
  };
  for (const Case& c : kCases) {
    CShotgun& shotgun = Hold(*c.shotgun);
    std::set<float> kicks;
    for (unsigned seed = 0; seed < 64; ++seed) {
      shotgun.clip = 5;
      shotgun.nextPrimaryAttack = 0.0f;
      player.randomSeed = seed;
      playerVars.flags = c.flags;
      // The kick is subtracted from the current pitch, so without this reset the kicks of
      // successive seeds would add up.
      playerVars.punchAngle = {0.0f, 0.0f, 0.0f};
      Frame(shotgun, kAttack);
      const float kick = -playerVars.punchAngle.x;
      EXPECT_EQ(kick, static_cast<float>(Predict_SeededInt(seed + 1, c.low, c.high))) << seed;
      EXPECT_GE(kick, c.low);
      EXPECT_LE(kick, c.high);
      kicks.insert(kick);
    }
    // The 64 seeds have to reach each value of the range, both ends included: 8 to 11 makes 4
    // different kicks.
    EXPECT_EQ(kicks.size(), static_cast<size_t>(c.high - c.low + 1)) << shotgun.Traits().id;
  }
}

// Walks inSpecialReload through its stages: 0 to 1 starts the reload, 1 to 2 begins a shell, 2 to
// 1 inserts it, and a full tube brings it back to 0. After the start no button is needed, since
// the idle drives each step.
TEST_F(WeaponShotgunsTest, ReloadInsertsOneShellPerStep) {
  CM3 m3;
  Hold(m3);
  // One short of the full 8, so a single shell leads on to the pump.
  m3.clip = 7;
  // The timer has to have run out; a reload during the cycle is refused.
  m3.nextPrimaryAttack = -0.1f;
  m3.PrimaryReserve() = 10;
  player.ammoCounters[0] = 10;
  Frame(m3, kReload);  // stage 0: start
  EXPECT_EQ(m3.inSpecialReload, 1);
  EXPECT_EQ(Anims(), (std::vector<long long>{5}));
  EXPECT_EQ(player.nextAttack, 0.55f);
  EXPECT_EQ(m3.idleTime, 0.55f);
  EXPECT_EQ(m3.nextPrimaryAttack, 0.55f);
  EXPECT_EQ(m3.nextSecondaryAttack, 0.55f);

  // 0.55 s later, at idle: stage 1 starts the shell.
  m3.idleTime = m3.nextPrimaryAttack = m3.nextSecondaryAttack = -0.01f;
  player.nextAttack = 0.0f;
  Frame(m3, 0);
  EXPECT_EQ(m3.inSpecialReload, 2);
  EXPECT_EQ(m3.nextReload, 0.45f);
  EXPECT_EQ(m3.idleTime, 0.45f);
  Frame(m3, 0);  // not yet
  EXPECT_EQ(m3.clip, 7);

  // The next idle inserts it, the one after pumps and ends the reload.
  m3.idleTime = -0.01f;
  Frame(m3, 0);
  EXPECT_EQ(m3.clip, 8);
  EXPECT_EQ(m3.PrimaryReserve(), 9);
  EXPECT_EQ(player.ammoCounters[0], 9);
  EXPECT_EQ(m3.inSpecialReload, 1);
  // The idle time was left expired by the insertion, so this command goes straight on to the pump.
  Frame(m3, 0);
  EXPECT_EQ(m3.inSpecialReload, 0);
  EXPECT_EQ(m3.idleTime, 1.5f);
  // Start, shell and pump; the insertion itself sends no animation.
  EXPECT_EQ(Anims(), (std::vector<long long>{5, 3, 4}));
  EXPECT_TRUE(host.Calls("RandomLong").empty());
}

TEST_F(WeaponShotgunsTest, XM1014InsertsFasterAndDrawsTwoUnusedNumbers) {
  CXM1014 xm1014;
  Hold(xm1014);
  xm1014.clip = 3;
  // Enters at stage 1, so a single StartReload reaches the shell step.
  xm1014.inSpecialReload = 1;
  xm1014.idleTime = -0.01f;
  xm1014.nextPrimaryAttack = -0.01f;
  xm1014.PrimaryReserve() = 5;
  xm1014.StartReload();
  EXPECT_EQ(xm1014.inSpecialReload, 2);
  EXPECT_EQ(xm1014.nextReload, 0.3f);
  EXPECT_EQ(xm1014.idleTime, 0.3f);
  const std::vector<HostCall> draws = host.Calls("RandomLong");
  // Both the order and the bounds of the draws count; the M3's reload above makes none.
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].args, (std::vector<HostArg>{HostInt(0), HostInt(1)}));
  EXPECT_EQ(draws[1].args, (std::vector<HostArg>{HostInt(0), HostInt(31)}));
}

TEST_F(WeaponShotgunsTest, ReloadRefusals) {
  struct Case {
    const char* what;
    int clip, reserve;
    float nextPrimary;
  };
  // Each row breaks one condition and keeps the other two: a reserve, room in the tube and a
  // finished cycle.
  const Case kCases[] = {
      {"no reserve", 3, 0, -0.1f}, {"full", 8, 10, -0.1f}, {"still cycling", 3, 10, 0.1f},
  };
  for (const Case& c : kCases) {
    CM3 m3;
    Hold(m3);
    m3.clip = c.clip;
    m3.PrimaryReserve() = c.reserve;
    m3.nextPrimaryAttack = c.nextPrimary;
    m3.StartReload();
    EXPECT_EQ(m3.inSpecialReload, 0) << c.what;
    // A refusal must be silent: no animation or other call reaches the host.
    EXPECT_TRUE(host.Calls().empty()) << c.what;
  }
}

TEST_F(WeaponShotgunsTest, RefusedShots) {
  CM3 m3;
  Hold(m3);
  m3.clip = 5;
  playerVars.waterLevel = 3;
  Frame(m3, kAttack);
  EXPECT_EQ(m3.nextPrimaryAttack, 0.15f);
  EXPECT_EQ(m3.clip, 5);

  // An empty tube starts a reload and waits a second.
  playerVars.waterLevel = 0;
  m3.clip = 0;
  m3.nextPrimaryAttack = -0.1f;
  m3.PrimaryReserve() = 4;
  Frame(m3, kAttack);
  EXPECT_EQ(m3.inSpecialReload, 1);
  // Starting a reload sets this timer to 0.55, as in the stage test, so the full second has to be
  // written after it.
  EXPECT_EQ(m3.nextPrimaryAttack, 1.0f);
  EXPECT_TRUE(Events().empty());
}

TEST_F(WeaponShotgunsTest, IdleWithNothingToReload) {
  CXM1014 xm1014;
  Hold(xm1014);
  EXPECT_EQ(xm1014.Equip(), 1);
  xm1014.clip = 7;
  xm1014.idleTime = -0.01f;
  xm1014.IdleTick();
  EXPECT_EQ(Anims(), (std::vector<long long>{6, 0}));
  // The idle animation is not sent again on the next command.
  xm1014.IdleTick();
  // Still the deploy and one idle animation.
  EXPECT_EQ(Anims().size(), 2u);
  EXPECT_GT(xm1014.idleTime, 0.0f);
  // An empty tube reloads by itself.
  xm1014.clip = 0;
  xm1014.idleTime = -0.01f;
  xm1014.nextPrimaryAttack = -0.01f;
  // With a reserve and a finished cycle, the idle alone starts the reload; no button is involved.
  xm1014.PrimaryReserve() = 3;
  xm1014.IdleTick();
  EXPECT_EQ(xm1014.inSpecialReload, 1);
}

}  // namespace
