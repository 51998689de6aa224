// The grenades through a stand-in player: the pin, the throw on release with
// its pitch, the last grenade, the next one drawn or the weapon retired, the
// riot shield, and the idle animations.
#include <cmath>

#include "weapon_test_fixture.h"

namespace {

using WeaponGrenadesTest = WeaponFamilyTest;

// Turns degrees into radians for the sine checks. Positive pitch looks down, so forward.z is minus
// the sine of the pitch.
constexpr double kDegrees = 3.14159265358979323846 / 180.0;

// Pitches from 0 up are scaled by 10/9 and those below by 8/9, then 10 is subtracted. So 45 gives
// 50 - 10 = 40 and -45 gives -40 - 10 = -50; 90 and -90 map to themselves, and level becomes -10.
TEST(GrenadeThrowPitchTest, LevelIsRaisedAndTheExtremesStay) {
  struct Case {
    float view, thrown;
  };
  const Case kCases[] = {{45, 40}, {-45, -50}, {0, -10}, {90, 90}, {-90, -90}};
  for (const Case& c : kCases) EXPECT_FLOAT_EQ(Predict_GrenadeThrowPitch(c.view), c.thrown) << c.view;
}

// Two fields carry the throw: startThrowTime is nonzero while the pin is pulled, and
// releaseThrowTime is -1 with no throw under way, 0 while attack is held, and the clock time once
// it is released.
TEST_F(WeaponGrenadesTest, PinThenThrowOnRelease) {
  CHEGrenade he;
  Hold(he);
  he.PrimaryReserve() = 1;
  EXPECT_EQ(he.Equip(), 1);
  EXPECT_EQ(he.releaseThrowTime, -1.0f);
  he.idleTime = he.nextPrimaryAttack = 0.0f;
  Frame(he, kAttack);
  EXPECT_EQ(he.startThrowTime, 10.0f);
  EXPECT_EQ(he.releaseThrowTime, 0.0f);
  EXPECT_EQ(he.idleTime, 0.5f);
  // The grenade cannot be put away while its pin is pulled; it can again after the throw.
  EXPECT_EQ(he.CanPutAway(), 0);
  Frame(he, kAttack);  // held: the pin stays pulled
  EXPECT_EQ(he.startThrowTime, 10.0f);

  // Released: the idle notes the time and throws once the pin's 0.5 s have run.
  g_PredictionGlobals.time = 10.2f;
  Frame(he, 0);
  EXPECT_EQ(he.releaseThrowTime, 10.2f);
  EXPECT_EQ(he.startThrowTime, 10.0f);
  // Stands for the 0.5 seconds running out. The clock stays at 10.2, as the idle waits on this
  // timer.
  he.idleTime = 0.0f;
  // The throw uses view plus punch: 40 + 5 = 45 degrees before the pitch is adjusted.
  playerVars.viewAngles = {40.0f, 30.0f, 0.0f};
  playerVars.punchAngle = {5.0f, 0.0f, 0.0f};
  Frame(he, 0);
  EXPECT_EQ(he.startThrowTime, 0.0f);
  EXPECT_EQ(he.PrimaryReserve(), 0);
  // The last grenade: all three timers 0.5.
  EXPECT_EQ(he.nextPrimaryAttack, 0.5f);
  EXPECT_EQ(he.nextSecondaryAttack, 0.5f);
  EXPECT_EQ(he.idleTime, 0.5f);
  // Thrown at 45 x 10/9 - 10 = 40 degrees down.
  EXPECT_NEAR(g_PredictionGlobals.forward.z, -std::sin(40.0 * kDegrees), 1e-5);
  // Draw, pin and throw. The frame that holds attack and the one that only notes the release add
  // no animation.
  EXPECT_EQ(Anims(), (std::vector<long long>{3, 1, 2}));
  EXPECT_EQ(he.CanPutAway(), 1);
  EXPECT_TRUE(Events().empty());
}

TEST_F(WeaponGrenadesTest, AThrowWithGrenadesLeftWaitsThreeQuartersOfASecond) {
  CFlashbang flash;
  Hold(flash);
  flash.PrimaryReserve() = 2;
  // Sets up a pulled and released grenade directly, so that a single IdleTick throws it.
  flash.startThrowTime = 9.0f;
  flash.releaseThrowTime = 9.5f;
  flash.idleTime = 0.0f;
  flash.IdleTick();
  EXPECT_EQ(flash.PrimaryReserve(), 1);
  EXPECT_EQ(flash.nextPrimaryAttack, 0.5f);
  EXPECT_EQ(flash.idleTime, 0.75f);
  // Upwards: -45 x 8/9 - 10 = -50.
  playerVars.viewAngles = {-45.0f, 0.0f, 0.0f};
  flash.startThrowTime = 9.0f;
  flash.idleTime = 0.0f;
  flash.IdleTick();
  EXPECT_NEAR(g_PredictionGlobals.forward.z, -std::sin(-50.0 * kDegrees), 1e-5);
}

// A zero startThrowTime with a positive releaseThrowTime is the state just after a throw. The HE
// and smoke rows with one grenade left draw it: animation 3, release time back to -1 and a random
// idle period. The flashbang row and the empty HE row leave both timers as they were.
TEST_F(WeaponGrenadesTest, AfterTheThrowTheNextGrenadeIsDrawnOrTheWeaponRetires) {
  struct Case {
    CHandGrenade* grenade;
    int reserve;
    std::vector<long long> anims;
    float release;
  };
  CFlashbang flash;
  CHEGrenade he;
  CSmokeGrenade smoke;
  const Case kCases[] = {
      {&flash, 1, {}, 10.5f}, {&he, 1, {3}, -1.0f}, {&smoke, 1, {3}, -1.0f}, {&he, 0, {}, 10.5f},
  };
  for (const Case& c : kCases) {
    CHandGrenade& grenade = Hold(*c.grenade);
    grenade.PrimaryReserve() = c.reserve;
    grenade.startThrowTime = 0.0f;
    grenade.releaseThrowTime = 10.5f;
    grenade.idleTime = 0.0f;
    host.QueueRandomFloat(12.5f);
    grenade.IdleTick();
    EXPECT_EQ(Anims(), c.anims) << grenade.Traits().id;
    EXPECT_EQ(grenade.releaseThrowTime, c.release) << grenade.Traits().id;
    // Only the rows that draw take the queued 12.5; in the others idleTime stays at 0.
    EXPECT_EQ(grenade.idleTime, c.anims.empty() ? 0.0f : 12.5f) << grenade.Traits().id;
  }
}

// Each half leaves a single reason to refuse: first the raised shield with a grenade in reserve,
// then an empty reserve with the shield down.
TEST_F(WeaponGrenadesTest, NoPinWithTheShieldRaisedOrNoGrenade) {
  CSmokeGrenade smoke;
  Hold(smoke);
  smoke.PrimaryReserve() = 1;
  smoke.stateBits = kStateShieldRaised;
  Frame(smoke, kAttack);
  EXPECT_EQ(smoke.startThrowTime, 0.0f);
  smoke.stateBits = 0;
  smoke.PrimaryReserve() = 0;
  Frame(smoke, kAttack);
  EXPECT_EQ(smoke.startThrowTime, 0.0f);
  EXPECT_TRUE(Anims().empty());
  EXPECT_EQ(smoke.CanEquip(), 0);
}

// Animations 3, 5, 4, 6 are the draw, the shield going up, its idle and the shield going down.
// Raising it cuts the speed to 180, and lowering it restores 250.
TEST_F(WeaponGrenadesTest, ShieldTogglesUntilThePinIsPulled) {
  CFlashbang flash;
  Hold(flash);
  g_HoldingShield = true;
  flash.PrimaryReserve() = 1;
  EXPECT_EQ(flash.Equip(), 1);
  EXPECT_EQ(host.Calls("LoadModel").at(0).args[0],
            HostText("models/shield/v_shield_flashbang.mdl"));
  Frame(flash, kAttack2);
  EXPECT_EQ(flash.stateBits, kStateShieldRaised);
  EXPECT_EQ(flash.MaxSpeed(), 180.0f);
  EXPECT_TRUE(player.shieldDrawn);
  EXPECT_EQ(flash.nextPrimaryAttack, 0.4f);
  EXPECT_EQ(flash.idleTime, 0.6f);
  flash.idleTime = 0.0f;
  flash.IdleTick();  // the shield's idle
  EXPECT_EQ(flash.idleTime, 20.0f);
  flash.nextSecondaryAttack = 0.0f;
  Frame(flash, kAttack2);
  EXPECT_EQ(flash.stateBits, 0);
  EXPECT_EQ(flash.speed, 250);
  EXPECT_EQ(Anims(), (std::vector<long long>{3, 5, 4, 6}));

  // With the pin pulled, attack2 must leave the shield down even though its delay has run out.
  flash.startThrowTime = 9.0f;
  flash.nextSecondaryAttack = 0.0f;
  Frame(flash, kAttack2);
  EXPECT_EQ(flash.stateBits, 0);
}

// The first random number chooses the idle. For the flashbang 0.75 still takes a random period,
// while 0.8 gives a fixed 2.5 seconds, as it does for the smoke grenade; the HE grenade takes the
// random period even at 0.8.
TEST_F(WeaponGrenadesTest, IdleAnimationAndItsRandomPeriod) {
  struct Case {
    CHandGrenade* grenade;
    float r;
    float idle;
  };
  CFlashbang flash;
  CHEGrenade he;
  CSmokeGrenade smoke;
  const Case kCases[] = {
      {&flash, 0.75f, 11.0f}, {&flash, 0.8f, 2.5f}, {&smoke, 0.8f, 2.5f}, {&he, 0.8f, 11.0f},
  };
  for (const Case& c : kCases) {
    CHandGrenade& grenade = Hold(*c.grenade);
    grenade.PrimaryReserve() = 1;
    grenade.idleTime = 0.0f;
    host.QueueRandomFloat(c.r);
    // The second draw, the period itself; rows that expect 2.5 do not use it.
    host.QueueRandomFloat(11.0f);
    grenade.IdleTick();
    EXPECT_EQ(grenade.idleTime, c.idle) << grenade.Traits().id << " " << c.r;
    EXPECT_EQ(Anims(), (std::vector<long long>{0}));
    EXPECT_EQ(host.Calls("RandomFloat").at(0).args,
              (std::vector<HostArg>{HostFloat(0.0f), HostFloat(1.0f)}));
  }
}

// Both fields must return to their values from before the pull, 0 and -1; a leftover
// startThrowTime would look like a pin still pulled.
TEST_F(WeaponGrenadesTest, HolsterDropsThePin) {
  CHEGrenade he;
  Hold(he);
  he.startThrowTime = 9.0f;
  he.releaseThrowTime = 0.0f;
  he.PutAway(0);
  EXPECT_EQ(player.nextAttack, 0.5f);
  EXPECT_EQ(he.startThrowTime, 0.0f);
  EXPECT_EQ(he.releaseThrowTime, -1.0f);
}

}  // namespace
