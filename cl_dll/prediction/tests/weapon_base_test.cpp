// The weapon base behaviour through WeaponPostFrame with a stand-in player:
// which action each button state runs, the clip reload and its completion, the
// trigger release, the default deploy, reload and holster, the three-round
// bursts and the riot shield.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "engine_host.h"
#include "prediction_entities.h"
#include "prediction_helpers.h"
#include "seed_random.h"
#include "view.h"
#include "weapon_classes.h"

namespace {

// A weapon with the constants of id whose actions only count their calls.
struct ProbeWeapon : CBasePlayerWeapon {
  // The traits pointer is dereferenced without a check, so id must be a weapon that has traits.
  explicit ProbeWeapon(WeaponId id) : CBasePlayerWeapon(*Predict_WeaponTraits(id)) {}
  // The counting actions do not move any attack timer, so a test has to set the timers itself and
  // the same action can run again in the next frame.
  void PrimaryAction() override { ++primary; }
  void SecondaryAction() override { ++secondary; }
  void StartReload() override { ++reload; }
  void IdleTick() override { ++idle; }
  int CanEquip() override { return canEquip; }
  int Calls() const { return primary + secondary + reload + idle; }

  int primary = 0, secondary = 0, reload = 0, idle = 0, canEquip = 1;
};

class WeaponBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memcpy(&g_Engine, host.Engine().Data(), sizeof(g_Engine));
    Predict_BindEngineFuncs();
    // Events need both the first-prediction flag and a predicted state, so both are set here for
    // the tests that count engine calls.
    g_FirstPrediction = 1;
    g_PredictedState = &state;
    g_HoldingShield = false;
    g_PredictionGlobals.time = 10.0f;
    player.entityVars = &playerVars;
    // The test's player and the global local player share one record, so code that goes through
    // either of them sees the same buttons, angles and view model.
    g_LocalPlayer.entityVars = &playerVars;
    player.canShoot = true;
    player.fov = 90;
  }
  void TearDown() override {
    // Hold writes into this global table, so the entries are reset to keep one test's weapons out
    // of the next.
    for (WeaponInfo& info : g_WeaponInfoTable) info = WeaponInfo{};
    g_FirstPrediction = 0;
    g_PredictedState = nullptr;
    g_HoldingShield = false;
    g_PredictionGlobals = {};
    g_LocalPlayer.entityVars = nullptr;
    g_PredictionEngineFuncs = {};
    std::memset(&g_Engine, 0, sizeof(g_Engine));
    std::memset(g_ViewAngles, 0, sizeof(g_ViewAngles));
    EXPECT_EQ(host.TrapCount(), 0);
  }

  // Prepares weapon as the driver does: spawned, info recorded, held.
  template <class W>
  W& Hold(W& weapon) {
    // The record and the owner are attached before the weapon is initialised, and its info is
    // recorded before the first frame. Weapons held in the same test share weaponVars.
    weapon.entityVars = &weaponVars;
    weapon.owner = &player;
    weapon.InitInstance();
    weapon.FillWeaponInfo(&g_WeaponInfoTable[weapon.id]);
    player.activeItem = &weapon;
    // Engine calls made while setting up are dropped, so a test counts only what its own steps
    // cause.
    host.ClearCalls();
    return weapon;
  }
  void Frame(CBasePlayerWeapon& weapon, int buttons) {
    // The buttons go into the owner's record, where PostFrame reads them and may clear one.
    playerVars.buttons = buttons;
    weapon.PostFrame();
  }

  EngineHost host;
  LocalState state{};
  EntityVarsRecord playerVars{};
  EntityVarsRecord weaponVars{};
  CBasePlayer player;
};

constexpr int kAttack = kButtonAttack, kAttack2 = kButtonAttack2, kReload = kButtonReload;

TEST_F(WeaponBaseTest, ButtonsPickTheAction) {
  struct Case {
    const char* what;
    WeaponId id;
    bool shield;
    int buttons;
    float nextPrimary, nextSecondary;
    bool canShoot;
    int primary, secondary, reload, idle;
  };
  // Attack timers hold the time left, not a point on the clock: 0 lets an attack through while
  // 0.05 blocks it, although the clock stands at 10. The reload button is stricter and needs a
  // value below 0. A held attack that is blocked is still not a release, so idle does not run
  // either.
  const Case kCases[] = {
      {"attack", kWeaponAK47, false, kAttack, 0, 0, true, 1, 0, 0, 0},
      {"attack cycling", kWeaponAK47, false, kAttack, 0.05f, 0, true, 0, 0, 0, 0},
      {"attack may not fire", kWeaponAK47, false, kAttack, 0, 0, false, 0, 0, 0, 0},
      {"attack2", kWeaponM4A1, false, kAttack2, 0, 0, true, 0, 1, 0, 0},
      {"attack2 cycling", kWeaponM4A1, false, kAttack2, 0, 0.1f, true, 0, 0, 0, 0},
      {"attack2 before attack", kWeaponM4A1, false, kAttack | kAttack2, 0, 0, true, 0, 1, 0, 0},
      {"no secondary: both are attack", kWeaponAK47, false, kAttack | kAttack2, 0, 0, true, 1, 0, 0, 0},
      {"no secondary: attack2 is released", kWeaponAK47, false, kAttack2, 0, 0, true, 0, 0, 0, 1},
      {"UMP45 has no secondary", kWeaponUMP45, false, kAttack | kAttack2, 0, 0, true, 1, 0, 0, 0},
      {"shield gives a secondary", kWeaponP228, true, kAttack2, 0, 0, true, 0, 1, 0, 0},
      {"no shield, no secondary", kWeaponP228, false, kAttack | kAttack2, 0, 0, true, 1, 0, 0, 0},
      {"reload", kWeaponAK47, false, kReload, -0.01f, 0, true, 0, 0, 1, 0},
      {"reload right at the cycle", kWeaponAK47, false, kReload, 0, 0, true, 0, 0, 0, 0},
      {"reload without a clip", kWeaponKnife, false, kReload, -1, 0, true, 0, 0, 0, 1},
      {"released", kWeaponAK47, false, 0, 0, 0, true, 0, 0, 0, 1},
  };
  for (const Case& c : kCases) {
    ProbeWeapon weapon(c.id);
    Hold(weapon);
    g_HoldingShield = c.shield;
    player.canShoot = c.canShoot;
    // Rounds in the clip keep the automatic reload of an empty weapon out of these rows, so a
    // release leads to idle alone.
    weapon.clip = 5;
    weapon.nextPrimaryAttack = c.nextPrimary;
    weapon.nextSecondaryAttack = c.nextSecondary;
    Frame(weapon, c.buttons);
    EXPECT_EQ(weapon.primary, c.primary) << c.what;
    EXPECT_EQ(weapon.secondary, c.secondary) << c.what;
    EXPECT_EQ(weapon.reload, c.reload) << c.what;
    EXPECT_EQ(weapon.idle, c.idle) << c.what;
    // A secondary action takes the button off the entity.
    EXPECT_EQ((playerVars.buttons & kAttack2) != 0, (c.buttons & kAttack2) != 0 && c.secondary == 0)
        << c.what;
  }
}

TEST_F(WeaponBaseTest, AttackWithNothingToFireMarksFireOnEmpty) {
  struct Case {
    WeaponId id;
    int clip, reserve, fireOnEmpty;
  };
  // A weapon with a clip is judged by the clip alone, so 90 rounds in reserve do not help an empty
  // one. The grenade rows have clip -1, and there the reserve decides.
  const Case kCases[] = {
      {kWeaponAK47, 0, 90, 1},   {kWeaponAK47, 1, 0, 0},   {kWeaponKnife, 0, 0, 1},
      {kWeaponHEGrenade, -1, 0, 1}, {kWeaponHEGrenade, -1, 1, 0},
  };
  for (const Case& c : kCases) {
    ProbeWeapon weapon(c.id);
    Hold(weapon);
    weapon.clip = c.clip;
    player.ammo[weapon.primaryAmmoType] = c.reserve;
    Frame(weapon, kAttack);
    EXPECT_EQ(weapon.fireOnEmpty, c.fireOnEmpty) << c.id << " " << c.clip;
    // The primary action runs even with nothing to fire, so handling the empty case is up to the
    // action itself.
    EXPECT_EQ(weapon.primary, 1);
    weapon.nextPrimaryAttack = 1.0f;
    // Letting go of the trigger clears the mark even while the last shot is still cycling.
    Frame(weapon, 0);
    EXPECT_EQ(weapon.fireOnEmpty, 0);
  }
}

TEST_F(WeaponBaseTest, ReloadButtonWaitsForShieldAndBursts) {
  struct Case {
    const char* what;
    int stateBits;
    float glock, famas;
    int inReload, reload, idle;
  };
  const Case kCases[] = {
      {"free", 0, 0, 0, 0, 1, 0},
      {"shield raised", kStateShieldRaised, 0, 0, 0, 0, 0},
      {"FAMAS burst pending", 0, 0, 20.0f, 0, 0, 0},
      // The reload button is then no reload request: the trigger counts as released.
      {"already reloading", 0, 0, 0, 1, 0, 1},
  };
  for (const Case& c : kCases) {
    ProbeWeapon weapon(kWeaponFamas);
    Hold(weapon);
    weapon.clip = 10;
    weapon.nextPrimaryAttack = -0.5f;
    weapon.stateBits = c.stateBits;
    // The clock stands at 10, so a burst time of 20 is pending but not due: it blocks the reload
    // without firing a round in this frame.
    weapon.famasBurstTime = c.famas;
    weapon.inReload = c.inReload;
    player.nextAttack = 1.0f;  // a running reload does not finish in this frame
    Frame(weapon, kReload);
    EXPECT_EQ(weapon.reload, c.reload) << c.what;
    EXPECT_EQ(weapon.idle, c.idle) << c.what;
  }
}

// The finished reload moves the smaller of free room and reserve. 25 of 30 rounds with 10 in
// reserve takes 5 and leaves 5, while a reserve of 3 gives 28 and leaves 0. With the clip at
// INT_MIN, the room 30 - clip does not fit an int, so it must not be computed as one.
TEST_F(WeaponBaseTest, ReloadFinishesWhenTheOwnerMayActAgain) {
  struct Case {
    int clip, reserve, clipAfter, reserveAfter;
  };
  const Case kCases[] = {
      {25, 10, 30, 5}, {25, 3, 28, 0}, {0, 90, 30, 60},
      // Engine values at the limits neither overflow nor wrap.
      {INT_MIN, 10, INT_MIN + 10, 0}, {0, INT_MAX, 30, INT_MAX - 30},
  };
  for (const Case& c : kCases) {
    ProbeWeapon weapon(kWeaponAK47);
    Hold(weapon);
    weapon.inReload = 1;
    weapon.clip = c.clip;
    weapon.nextPrimaryAttack = 1.0f;
    player.ammo[weapon.primaryAmmoType] = c.reserve;
    // Any time left on the owner, even 0.01, keeps the reload running and the counts unchanged;
    // exactly 0 completes it.
    player.nextAttack = 0.01f;
    Frame(weapon, 0);
    EXPECT_EQ(weapon.inReload, 1);
    EXPECT_EQ(weapon.clip, c.clip);
    player.nextAttack = 0.0f;
    Frame(weapon, 0);
    EXPECT_EQ(weapon.inReload, 0);
    EXPECT_EQ(weapon.clip, c.clipAfter) << c.clip << " " << c.reserve;
    EXPECT_EQ(player.ammo[weapon.primaryAmmoType], c.reserveAfter) << c.clip << " " << c.reserve;
  }
}

TEST_F(WeaponBaseTest, AnAmmunitionTypeOutsideTheArrayReadsTypeZero) {
  ProbeWeapon weapon(kWeaponAK47);
  Hold(weapon);
  weapon.inReload = 1;
  weapon.clip = 20;
  // Reading and writing back must both fall back to index 0: the four rounds there go into the
  // clip, 20 + 4 = 24, and that entry ends at 0.
  weapon.primaryAmmoType = 40;
  player.ammo[0] = 4;
  Frame(weapon, 0);
  EXPECT_EQ(weapon.clip, 24);
  EXPECT_EQ(player.ammo[0], 0);
}

TEST_F(WeaponBaseTest, ShieldAttack2CancelsAReload) {
  ProbeWeapon weapon(kWeaponUSP);
  Hold(weapon);
  g_HoldingShield = true;
  weapon.inReload = 1;
  weapon.clip = 3;
  // A second left on this timer would normally block the secondary action, and the reload keeps
  // the owner busy for two. Cancelling the reload clears these waits first, so the action runs in
  // the same frame.
  weapon.nextSecondaryAttack = 1.0f;
  player.nextAttack = 2.0f;
  player.ammo[0] = 50;
  Frame(weapon, kAttack2);
  EXPECT_EQ(weapon.secondary, 1);
  EXPECT_EQ(weapon.inReload, 0);
  EXPECT_EQ(player.nextAttack, 0.0f);
  EXPECT_EQ(playerVars.buttons & kAttack2, 0);
  EXPECT_EQ(weapon.clip, 3);  // cancelled, not completed
}

// The first release after firing cuts 20 shots to 15 and waits 0.4 seconds. After that, one shot
// is taken off each time the clock has passed the stored time, which then moves to 0.0225 seconds
// after the current one.
TEST_F(WeaponBaseTest, ReleasingTheTriggerWindsShotsDown) {
  ProbeWeapon weapon(kWeaponAK47);
  Hold(weapon);
  weapon.clip = 10;
  weapon.delayFire = true;
  weapon.shotsFired = 20;
  weapon.nextPrimaryAttack = 1.0f;
  Frame(weapon, 0);
  EXPECT_FALSE(weapon.delayFire);
  EXPECT_EQ(weapon.shotsFired, 15);
  EXPECT_EQ(weapon.decreaseShotsTime, 10.4f);
  g_PredictionGlobals.time = 10.4f;
  Frame(weapon, 0);
  EXPECT_EQ(weapon.shotsFired, 15);  // not yet past
  g_PredictionGlobals.time = 10.41f;
  Frame(weapon, 0);
  EXPECT_EQ(weapon.shotsFired, 14);
  EXPECT_EQ(weapon.decreaseShotsTime, 10.41f + 0.0225f);
  // The clock has not moved since the last frame, so it is still short of 10.4325 and nothing is
  // taken off. How fast shots wind down depends on time, not on the number of frames.
  Frame(weapon, 0);
  EXPECT_EQ(weapon.shotsFired, 14);
  g_PredictionGlobals.time = 10.44f;
  Frame(weapon, 0);
  EXPECT_EQ(weapon.shotsFired, 13);
  EXPECT_EQ(weapon.idle, 5);

  ProbeWeapon pistol(kWeaponDeagle);
  Hold(pistol);
  pistol.clip = 3;
  pistol.shotsFired = 4;
  // This pistol drops its shot count to 0 in one frame instead of winding it down step by step.
  Frame(pistol, 0);
  EXPECT_EQ(pistol.shotsFired, 0);
}

TEST_F(WeaponBaseTest, AnEmptyClipReloadsItselfOnRelease) {
  struct Case {
    const char* what;
    int clip;
    float nextPrimary;
    int stateBits;
    float glock;
    int reload, idle;
  };
  // The automatic reload needs an empty clip, an attack timer below 0 and a lowered shield. It
  // takes the place of idle for that frame; if one condition fails, idle runs instead.
  const Case kCases[] = {
      {"empty", 0, -0.01f, 0, 0, 1, 0},
      {"empty, cycling", 0, 0, 0, 0, 0, 1},
      {"rounds left", 1, -0.01f, 0, 0, 0, 1},
      {"shield raised", 0, -0.01f, kStateShieldRaised, 0, 0, 1},
  };
  for (const Case& c : kCases) {
    ProbeWeapon weapon(kWeaponUSP);
    Hold(weapon);
    weapon.clip = c.clip;
    weapon.nextPrimaryAttack = c.nextPrimary;
    weapon.stateBits = c.stateBits;
    Frame(weapon, 0);
    EXPECT_EQ(weapon.reload, c.reload) << c.what;
    EXPECT_EQ(weapon.idle, c.idle) << c.what;
  }
}

TEST_F(WeaponBaseTest, ResumedZoomReturnsOnceTheShotHasCycled) {
  ProbeWeapon weapon(kWeaponAWP);
  Hold(weapon);
  weapon.clip = 5;
  player.resumeZoom = true;
  player.lastZoom = 40;
  weapon.nextPrimaryAttack = 0.5f;
  Frame(weapon, 0);
  EXPECT_EQ(player.fov, 90);
  EXPECT_TRUE(player.resumeZoom);
  // A timer of exactly 0 is enough to bring the zoom back. The player's fov and the one in its
  // record have to change together, and the flag is cleared so that this happens once.
  weapon.nextPrimaryAttack = 0.0f;
  Frame(weapon, 0);
  EXPECT_EQ(player.fov, 40);
  EXPECT_EQ(playerVars.fov, 40.0f);
  EXPECT_FALSE(player.resumeZoom);
}

TEST_F(WeaponBaseTest, DefaultDeployLoadsTheViewModelAndAnimates) {
  ProbeWeapon weapon(kWeaponAK47);
  Hold(weapon);
  EXPECT_EQ(weapon.EquipModels("models/v_ak47.mdl", "models/p_ak47.mdl", 2, "ak47"), 1);
  const int index = host.ModelIndex("models/v_ak47.mdl");
  EXPECT_EQ(playerVars.viewModel, index);
  EXPECT_EQ(playerVars.weaponAnim, 2);
  EXPECT_EQ(player.nextAttack, 0.75f);
  EXPECT_EQ(weapon.idleTime, 1.5f);
  EXPECT_EQ(host.Calls("LoadModel").at(0).args, (std::vector<HostArg>{HostText("models/v_ak47.mdl")}));
  EXPECT_EQ(host.Calls("WeaponAnimation").at(0).args, (std::vector<HostArg>{HostInt(2), HostInt(0)}));
  EXPECT_EQ(Predict_ViewAnimWeaponId(), kWeaponAK47);

  host.ClearCalls();
  // A weapon that may not be equipped is refused before anything changes: no model is loaded, no
  // animation is sent and the owner's timer stays as it was.
  weapon.canEquip = 0;
  player.nextAttack = 0.0f;
  EXPECT_EQ(weapon.EquipModels("models/v_ak47.mdl", nullptr, 2, nullptr), 0);
  EXPECT_TRUE(host.Calls().empty());
  EXPECT_EQ(player.nextAttack, 0.0f);

  // Putting the weapon away drops a running reload, so it cannot complete after the switch, and
  // takes the view model off the screen.
  weapon.inReload = 1;
  weapon.PutAway(0);
  EXPECT_EQ(weapon.inReload, 0);
  EXPECT_EQ(playerVars.viewModel, 0);
}

TEST_F(WeaponBaseTest, ReSentAnimationsReachTheEngineOnlyOnTheFirstPrediction) {
  ProbeWeapon weapon(kWeaponAK47);
  Hold(weapon);
  g_FirstPrediction = 0;
  // The animation number is stored in the player's record on each run so that repeated predictions
  // agree, but only the first one is shown.
  weapon.SendViewAnim(4, false);
  EXPECT_EQ(playerVars.weaponAnim, 4);
  EXPECT_TRUE(host.Calls("WeaponAnimation").empty());
}

TEST_F(WeaponBaseTest, DefaultReloadChecksHolderReserveAndRoom) {
  struct Case {
    const char* what;
    bool held;
    int clip, reserve, result;
  };
  const Case kCases[] = {
      {"starts", true, 10, 5, 1},     {"nothing held", false, 10, 5, 0},
      {"no reserve", true, 10, 0, 0}, {"negative reserve", true, 10, -3, 0},
      {"full", true, 30, 5, 0},       {"clip from the engine at its limit", true, INT_MIN, 5, 1},
  };
  for (const Case& c : kCases) {
    ProbeWeapon weapon(kWeaponAK47);
    Hold(weapon);
    if (!c.held) player.activeItem = nullptr;
    weapon.clip = c.clip;
    player.ammo[weapon.primaryAmmoType] = c.reserve;
    player.nextAttack = 0.0f;
    // A started reload blocks the owner for 2.45 seconds and puts idle half a second later, at
    // 2.95. A refused one leaves timers and animation untouched. The reserve must be above 0, and
    // a clip of INT_MIN counts as having room.
    EXPECT_EQ(weapon.StartClipReload(30, 1, 2.45f), c.result) << c.what;
    EXPECT_EQ(weapon.inReload, c.result) << c.what;
    EXPECT_EQ(player.nextAttack, c.result != 0 ? 2.45f : 0.0f) << c.what;
    EXPECT_EQ(weapon.idleTime, c.result != 0 ? 2.45f + 0.5f : 0.0f) << c.what;
    EXPECT_EQ(host.Calls("WeaponAnimation").size(), c.result != 0 ? 1u : 0u) << c.what;
  }
}

TEST_F(WeaponBaseTest, GlockBurstFiresARoundEachFrameUntilThree) {
  ProbeWeapon weapon(kWeaponGlock18);
  Hold(weapon);
  weapon.clip = 2;
  weapon.glockBurstShots = 1;
  // The burst time lies 0.1 seconds ahead of the clock and the round is fired all the same: the
  // Glock only needs the time to be set. The FAMAS, tested below, waits for it.
  weapon.glockBurstTime = 10.1f;
  weapon.nextPrimaryAttack = 0.5f;
  player.randomSeed = 42;
  player.ammoCounters[1] = 40;
  playerVars.punchAngle = {-1.5f, 0.25f, 0};
  playerVars.viewAngles = {0, 90, 0};
  g_ViewAngles[1] = 90.0f;  // the view's angles, which the event carries
  Frame(weapon, 0);
  const Vec3 spread = Predict_FireSpread(0.05f, true, 42);
  const std::vector<HostCall> events = host.Calls("PlaybackEvent");
  ASSERT_EQ(events.size(), 1u);
  // The origin is zero because the predicted state is empty. The punch angles travel as integers
  // scaled by 10000, so -1.5 becomes -15000 and 0.25 becomes 2500. Of the last two values, the
  // first tells whether the clip is now empty.
  const std::vector<HostArg> expected{
      HostInt(1),   HostInt(0),  HostInt(weapon.eventIndices[0]), HostFloat(0), HostFloat(0),
      HostFloat(0), HostFloat(0), HostFloat(0), HostFloat(90), HostFloat(0), HostFloat(spread.x),
      HostFloat(spread.y), HostInt(-15000), HostInt(2500), HostInt(0), HostInt(0)};
  EXPECT_EQ(events[0].args, expected);
  EXPECT_EQ(weapon.clip, 1);
  EXPECT_EQ(weapon.glockBurstShots, 2);
  EXPECT_EQ(weapon.glockBurstTime, 10.0f + 0.1f);
  EXPECT_EQ(player.ammoCounters[1], 39);
  // The aim of the round is view plus punch.
  EXPECT_NEAR(g_PredictionGlobals.forward.y, 1.0f, 1e-3f);

  // The third round empties the clip: the event says so and the burst ends.
  host.ClearCalls();
  Frame(weapon, 0);
  ASSERT_EQ(host.Calls("PlaybackEvent").size(), 1u);
  EXPECT_EQ(std::get<long long>(host.Calls("PlaybackEvent")[0].args[14]), 1);
  EXPECT_EQ(weapon.clip, 0);
  EXPECT_EQ(weapon.glockBurstShots, 3);
  EXPECT_EQ(weapon.glockBurstTime, 0.0f);
}

TEST_F(WeaponBaseTest, BurstRoundWithAnEmptyClipEndsTheBurst) {
  ProbeWeapon weapon(kWeaponGlock18);
  Hold(weapon);
  weapon.clip = 0;
  weapon.glockBurstShots = 1;
  weapon.glockBurstTime = 10.1f;
  player.ammoCounters[1] = 7;
  // With no round to fire, the burst is marked as finished: the shot count jumps to 3 and the time
  // to 0, so later frames do not try again. No event is sent and the ammunition counter keeps its
  // value.
  weapon.FireBurstRound(weapon.glockBurstShots, weapon.glockBurstTime, true);
  EXPECT_EQ(weapon.clip, 0);
  EXPECT_EQ(weapon.glockBurstShots, 3);
  EXPECT_EQ(weapon.glockBurstTime, 0.0f);
  EXPECT_EQ(player.ammoCounters[1], 7);
  EXPECT_TRUE(host.Calls("PlaybackEvent").empty());
  // Taking one more round off INT_MIN would overflow, so a negative clip has to be set to 0 and
  // not counted down.
  weapon.clip = INT_MIN;  // an engine value far below empty
  weapon.FireBurstRound(weapon.glockBurstShots, weapon.glockBurstTime, true);
  EXPECT_EQ(weapon.clip, 0);
}

TEST_F(WeaponBaseTest, FamasBurstWaitsForItsTimeAndScalesThePunchFurther) {
  ProbeWeapon weapon(kWeaponFamas);
  Hold(weapon);
  weapon.clip = 20;
  weapon.famasBurstShots = 1;
  weapon.famasBurstTime = 10.05f;
  weapon.burstSpread = 0.03f;
  weapon.nextPrimaryAttack = 0.5f;
  player.randomSeed = 7;
  player.ammoCounters[2] = 60;
  // The FAMAS scales the punch by 10000000: -0.5 becomes -5000000, and even 0.000001 survives as
  // 10, where the Glock's factor would cut it to 0.
  playerVars.punchAngle = {-0.5f, 1e-6f, 0};
  // At 10.0 the time of 10.05 has not been reached, so no round leaves the clip. At 10.06 one
  // does, and the next is due 0.1 seconds after that frame, not after the planned time.
  Frame(weapon, 0);
  EXPECT_TRUE(host.Calls("PlaybackEvent").empty());
  EXPECT_EQ(weapon.clip, 20);
  g_PredictionGlobals.time = 10.06f;
  Frame(weapon, 0);
  const std::vector<HostCall> events = host.Calls("PlaybackEvent");
  ASSERT_EQ(events.size(), 1u);
  // The spread comes from the weapon's burstSpread, not from the fixed 0.05 of the Glock burst,
  // and the shared seed makes it repeatable.
  const Vec3 spread = Predict_FireSpread(0.03f, true, 7);
  EXPECT_EQ(events[0].args[10], HostFloat(spread.x));
  EXPECT_EQ(events[0].args[11], HostFloat(spread.y));
  EXPECT_EQ(events[0].args[12], HostInt(-5000000));
  EXPECT_EQ(events[0].args[13], HostInt(10));
  EXPECT_EQ(events[0].args[14], HostInt(0));
  EXPECT_EQ(player.ammoCounters[2], 59);
  EXPECT_EQ(weapon.famasBurstShots, 2);
  EXPECT_EQ(weapon.famasBurstTime, 10.06f + 0.1f);
}

TEST_F(WeaponBaseTest, BurstPunchFromTheServerSaturates) {
  ProbeWeapon weapon(kWeaponFamas);
  Hold(weapon);
  weapon.clip = 20;
  // The counter is already at its lowest value, so counting one round off would overflow; it has
  // to stay as it is.
  player.ammoCounters[2] = INT_MIN;
  // Scaled by 10000000 these angles reach 10^16 in size, far outside an int, so each is held at
  // the nearest limit.
  playerVars.punchAngle = {-1e9f, 1e9f, 0};
  weapon.FireBurstRound(weapon.famasBurstShots, weapon.famasBurstTime, false);
  const std::vector<HostCall> events = host.Calls("PlaybackEvent");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].args[12], HostInt(INT_MIN));
  EXPECT_EQ(events[0].args[13], HostInt(INT_MAX));
  EXPECT_EQ(player.ammoCounters[2], INT_MIN);
}

TEST_F(WeaponBaseTest, ShieldToggleRaisesAndLowers) {
  CUSP usp;
  Hold(usp);
  // Without a shield the toggle reports false and changes nothing, so the caller can go on with
  // its ordinary secondary action.
  EXPECT_FALSE(usp.ToggleShield(7, 8));
  EXPECT_EQ(usp.stateBits, 0);
  EXPECT_TRUE(host.Calls("WeaponAnimation").empty());

  g_HoldingShield = true;
  // Raising plays the first animation given and lowers the speed to 180, which MaxSpeed then
  // reports. Both attacks are blocked for 0.4 seconds and idle for 0.6.
  EXPECT_TRUE(usp.ToggleShield(7, 8));
  EXPECT_EQ(usp.stateBits, kStateShieldRaised);
  EXPECT_EQ(usp.speed, 180);
  EXPECT_EQ(usp.MaxSpeed(), 180.0f);
  EXPECT_TRUE(player.shieldDrawn);
  EXPECT_EQ(usp.nextPrimaryAttack, 0.4f);
  EXPECT_EQ(usp.nextSecondaryAttack, 0.4f);
  EXPECT_EQ(usp.idleTime, 0.6f);

  // The same call lowers the shield, since the state bit decides the direction. It plays the
  // second animation and restores the speed of 250; the timers from raising do not stop it, so the
  // wait has to be enforced by the caller.
  EXPECT_TRUE(usp.ToggleShield(7, 8));
  EXPECT_EQ(usp.stateBits, 0);
  EXPECT_EQ(usp.speed, 250);
  EXPECT_FALSE(player.shieldDrawn);
  const std::vector<HostCall> anims = host.Calls("WeaponAnimation");
  ASSERT_EQ(anims.size(), 2u);
  EXPECT_EQ(anims[0].args[0], HostInt(7));
  EXPECT_EQ(anims[1].args[0], HostInt(8));
}

}  // namespace
