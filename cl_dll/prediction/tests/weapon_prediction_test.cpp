// HUD_PostRunCmd of the built module through the engine stand-in: an AK-47's
// first predicted shot and its re-prediction, the timer run-down and floors,
// weapon switches, the respawn edge, commands without a weapon, and records of
// random bytes and NaN values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "engine_host.h"
#include "seed_random.h"

namespace {

using PostRunCmdFn = void (*)(LocalState*, LocalState*, UserCommand*, int, double, unsigned);

constexpr int kAk47 = 28;
constexpr int kDeagle = 26;
constexpr int kKnife = 29;
constexpr int kAttack = 0x1;
constexpr unsigned kSeed = 1234;

class WeaponPrediction : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Load());
    host.Bind();
    postRunCmd_ = host.Client<PostRunCmdFn>(host_slot::HUD_PostRunCmd);
    ClientEntity& local = host.Entity(1);
    local.angles[1] = 45.0f;
    // An AK-47 ready to fire, on the ground, alive, with a view model.
    ClientData& c = from->client;
    c.weaponId = kAk47;
    c.viewModel = 7;
    c.health = 100.0f;
    c.userInt3 = 1;  // may fire
    c.flags = 0x200;
    c.fov = 90.0f;
    c.maxSpeed = 221.0f;
    c.ammo1 = 11;
    c.userVector2[0] = 90.0f;  // counter 4, the AK-47's reserve check
    c.userVector4[0] = 2.0f;   // ammunition type
    c.userVector4[1] = 90.0f;
    WeaponData& w = from->weapons[kAk47];
    w.weaponId = kAk47;
    w.clip = 30;
    w.nextPrimaryAttack = -0.5f;
    w.nextSecondaryAttack = -0.5f;
    w.idleTime = 1.0f;
    w.pumpTime = -9999.0f;
    from->weapons[kDeagle].weaponId = kDeagle;
    from->weapons[kDeagle].clip = 7;
    from->playerState.origin[0] = 1.0f;
    from->playerState.origin[1] = 2.0f;
    from->playerState.origin[2] = 3.0f;
    cmd.msec = 10;
    cmd.viewAngles[1] = 30.0f;
  }
  void TearDown() override { EXPECT_EQ(host.TrapCount(), 0); }

  // The engine starts the to state from the moved player.
  void Run(int runFuncs, double time = 10.0) {
    std::memcpy(to.get(), from.get(), sizeof(LocalState));
    postRunCmd_(from.get(), to.get(), &cmd, runFuncs, time, kSeed);
  }

  EngineHost host;
  PostRunCmdFn postRunCmd_ = nullptr;
  std::unique_ptr<LocalState> from = std::make_unique<LocalState>();
  std::unique_ptr<LocalState> to = std::make_unique<LocalState>();
  UserCommand cmd{};
};

TEST_F(WeaponPrediction, Ak47FirstShotAndItsRePrediction) {
  Run(1);  // the first command deploys nothing yet: no weapon was active
  host.ClearCalls();
  cmd.buttons = kAttack;
  Run(1);

  // One event: the command's seed spreads the standing accuracy of a first shot.
  // It aims along the view's angles, level before any view is computed.
  const float spread = static_cast<float>(0.0275 * static_cast<double>(0.2f));
  const Vec3 shot = Predict_FireSpread(spread, true, kSeed);
  const std::vector<HostCall> events = host.Calls("PlaybackEvent");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].args,
            (std::vector<HostArg>{HostInt(1), HostInt(0), HostInt(host.EventIndex("events/ak47.sc")),
                                  HostFloat(0), HostFloat(1), HostFloat(2), HostFloat(3),
                                  HostFloat(0), HostFloat(0), HostFloat(0), HostFloat(shot.x),
                                  HostFloat(shot.y), HostInt(0), HostInt(0), HostInt(0),
                                  HostInt(0)}));
  EXPECT_NE(shot.x, 0.0f);
  // The shot's animation is the event's to play, not the prediction's.
  EXPECT_TRUE(host.Calls("WeaponAnimation").empty());

  const WeaponData& w = to->weapons[kAk47];
  EXPECT_EQ(w.weaponId, kAk47);
  EXPECT_EQ(w.clip, 29);
  EXPECT_EQ(w.auxCount, 1);  // shots fired
  EXPECT_EQ(w.nextPrimaryAttack, 0.0955f - 0.01f);
  EXPECT_EQ(w.nextSecondaryAttack, 0.0955f - 0.01f);
  EXPECT_EQ(w.idleTime, 1.9f - 0.01f);
  EXPECT_EQ(w.nextReload, -0.001f);
  EXPECT_EQ(w.auxTimer, -0.01f);
  EXPECT_EQ(w.pumpTime, -9999.0f);
  EXPECT_EQ(to->client.weaponId, kAk47);
  EXPECT_EQ(to->client.viewModel, 7);
  EXPECT_EQ(to->client.userVector4[0], 2.0f);
  EXPECT_EQ(to->client.userVector4[1], 90.0f);
  EXPECT_EQ(to->client.userVector2[0], 90.0f);
  EXPECT_EQ(to->client.ammo1, 11);
  EXPECT_EQ(to->client.userInt3, 1);
  EXPECT_EQ(to->client.nextAttack, -0.001f);
  EXPECT_EQ(to->client.fov, 0.0f);  // the server's SetFOV, none yet
  // Entries without a weapon object are cleared; the ones past 31 are the engine's.
  const WeaponData zero{};
  for (int id : {0, 2, 31}) EXPECT_EQ(0, std::memcmp(&to->weapons[id], &zero, sizeof(zero))) << id;

  // Predicted again, the same command gives the same state and no effect.
  const std::unique_ptr<LocalState> first = std::make_unique<LocalState>(*to);
  host.ClearCalls();
  Run(0);
  EXPECT_EQ(0, std::memcmp(to.get(), first.get(), sizeof(LocalState)));
  EXPECT_TRUE(host.Calls("PlaybackEvent").empty());
  EXPECT_TRUE(host.Calls("WeaponAnimation").empty());
  Run(0);
  EXPECT_EQ(0, std::memcmp(to.get(), first.get(), sizeof(LocalState)));
}

TEST_F(WeaponPrediction, TimersRunDownByTheCommandAndStopAtTheirFloors) {
  struct Case {
    int msec;
    float nextPrimary, nextSecondary, idle, pump, auxTimer, nextAttack;
    float wantPrimary, wantSecondary, wantIdle, wantPump, wantAux, wantAttack;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case kCases[] = {
      {0, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f},
      {255, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f - 0.255f, 0.5f - 0.255f, 0.5f - 0.255f,
       0.5f - 0.255f, 0.5f - 0.255f, 0.5f - 0.255f},
      {150, 0.1f, 0.1f, 0.1f, -9999.0f, 0.1f, 0.1f, 0.1f - 0.15f, -0.001f, -0.001f, -9999.0f,
       0.1f - 0.15f, -0.001f},
      {150, -3.0f, -3.0f, -3.0f, -0.9f, -3.0f, -3.0f, -1.0f, -0.001f, -0.001f, -1.0f, -1.0f,
       -0.001f},
      {10, nan, nan, nan, nan, nan, nan, -1.0f, -0.001f, -0.001f, -1.0f, -1.0f, -0.001f},
  };
  Run(1);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.msec);
    cmd.msec = static_cast<std::uint8_t>(c.msec);
    WeaponData& w = from->weapons[kAk47];
    w.nextPrimaryAttack = c.nextPrimary;
    w.nextSecondaryAttack = c.nextSecondary;
    w.idleTime = c.idle;
    w.pumpTime = c.pump;
    w.auxTimer = c.auxTimer;
    // Past nextAttack the weapon does not run, so its timers are what it was given.
    from->client.nextAttack = c.nextAttack > 0.0f ? c.nextAttack : 0.5f;
    Run(1);
    const WeaponData& out = to->weapons[kAk47];
    EXPECT_EQ(out.nextPrimaryAttack, c.wantPrimary);
    EXPECT_EQ(out.nextSecondaryAttack, c.wantSecondary);
    EXPECT_EQ(out.idleTime, c.wantIdle);
    EXPECT_EQ(out.pumpTime, c.wantPump);
    EXPECT_EQ(out.auxTimer, c.wantAux);
    if (c.nextAttack > 0.0f) {
      EXPECT_EQ(to->client.nextAttack, c.wantAttack);
    }
  }
  // The player's own timer alone, run down below its floor.
  from->client.nextAttack = 0.1f;
  cmd.msec = 150;
  Run(1);
  EXPECT_EQ(to->client.nextAttack, -0.001f);
}

TEST_F(WeaponPrediction, WeaponSwitch) {
  Run(1);
  struct Case {
    int select;
    int recordId;  // from.weapons[select].weaponId where the entry exists
    int deadFlag;
    int weaponId;  // to.client.weaponId
  };
  const Case kCases[] = {
      {kAk47, kAk47, 0, kAk47},      // the held weapon: nothing, not even its animations
      {kDeagle, 0, 0, kAk47},        // a mismatching weapon record
      {kDeagle, kDeagle, 5, kAk47},  // a frozen body
      {2, 2, 0, kAk47},              // an id without a weapon
      {31, 31, 0, kAk47},
      {200, -1, 0, kAk47},           // past the weapon ids: never indexes the records
      {255, -1, 0, kAk47},
      {kDeagle, kDeagle, 0, kDeagle},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.select);
    cmd.weaponSelect = static_cast<std::uint8_t>(c.select);
    if (c.recordId >= 0) from->weapons[c.select].weaponId = c.recordId;
    from->client.deadFlag = c.deadFlag;
    host.ClearCalls();
    Run(1);
    EXPECT_EQ(to->client.weaponId, c.weaponId);
    if (c.weaponId == kDeagle) {
      const std::vector<HostCall> loads = host.Calls("LoadModel");
      ASSERT_EQ(loads.size(), 1u);
      EXPECT_EQ(loads[0].args[0], HostText("models/v_deagle.mdl"));
      EXPECT_EQ(to->client.viewModel, host.ModelIndex("models/v_deagle.mdl"));
      EXPECT_EQ(host.Calls("WeaponAnimation").size(), 1u);
    } else {
      EXPECT_TRUE(host.Calls("LoadModel").empty());
      EXPECT_TRUE(host.Calls("WeaponAnimation").empty());
      EXPECT_EQ(to->client.viewModel, 7);
    }
  }
}

TEST_F(WeaponPrediction, RespawnDeploysOnceOnTheFirstPrediction) {
  Run(1);  // alive, the AK-47 becomes the active item
  from->client.health = 0.0f;
  Run(1);  // death: holstered
  Run(0);
  from->client.health = 100.0f;
  host.ClearCalls();
  Run(0);  // a re-prediction sees no edge
  EXPECT_TRUE(host.Calls("LoadModel").empty());
  Run(1);
  const std::vector<HostCall> loads = host.Calls("LoadModel");
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0].args[0], HostText("models/v_ak47.mdl"));
  host.ClearCalls();
  Run(0);
  Run(1);
  EXPECT_TRUE(host.Calls("LoadModel").empty());
}

TEST_F(WeaponPrediction, CommandsWithoutAWeaponLeaveTheToState) {
  for (int id : {0, 2, 31, 255, -7, 1 << 30}) {
    SCOPED_TRACE(id);
    from->client.weaponId = id;
    cmd.buttons = kAttack;
    host.ClearCalls();
    Run(1);
    const std::unique_ptr<LocalState> want = std::make_unique<LocalState>(*from);
    want->client.fov = 0.0f;  // the server's field of view is written on every command
    EXPECT_EQ(0, std::memcmp(to.get(), want.get(), sizeof(LocalState)));
    EXPECT_TRUE(host.Calls("PlaybackEvent").empty());
  }
}

TEST_F(WeaponPrediction, AmmunitionTypeOutsideTheTableIsTypeZero) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (float type : {-1.0f, 32.0f, 1e30f, nan}) {
    from->client.userVector4[0] = type;
    Run(1);
    EXPECT_EQ(to->client.userVector4[0], 0.0f);
  }
  from->client.userVector4[0] = 31.0f;
  from->client.userVector4[1] = 1e30f;
  Run(1);
  EXPECT_EQ(to->client.userVector4[0], 31.0f);
  EXPECT_EQ(to->client.userVector4[1], 2147483648.0f);  // saturated to the largest int
}

TEST_F(WeaponPrediction, RandomRecordsAndNaNValuesNeverCrash) {
  std::mt19937 rng(110);
  const float kOdd[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity(), 3e9f, -3e9f, 0.0f, 1.0f};
  for (int round = 0; round < 300; ++round) {
    unsigned char* bytes = reinterpret_cast<unsigned char*>(from.get());
    for (std::size_t i = 0; i < sizeof(LocalState); ++i) bytes[i] = static_cast<unsigned char>(rng());
    ClientData& c = from->client;
    c.weaponId = static_cast<int>(rng() % 34);
    c.deadFlag = 0;
    c.nextAttack = round % 3 == 0 ? kOdd[rng() % 7] : -1.0f;
    c.userVector4[0] = round % 2 == 0 ? kOdd[rng() % 7] : static_cast<float>(rng() % 40);
    c.userVector2[rng() % 3] = kOdd[rng() % 7];
    c.userVector3[rng() % 3] = kOdd[rng() % 7];
    c.fov = kOdd[rng() % 7];
    c.health = kOdd[rng() % 7];
    for (WeaponData& w : from->weapons) {
      w.nextPrimaryAttack = kOdd[rng() % 7];
      w.nextSecondaryAttack = rng() % 2 == 0 ? -1.0f : kOdd[rng() % 7];
      w.auxFloat = kOdd[rng() % 7];
    }
    UserCommand random;
    unsigned char* cb = reinterpret_cast<unsigned char*>(&random);
    for (std::size_t i = 0; i < sizeof(random); ++i) cb[i] = static_cast<unsigned char>(rng());
    std::memcpy(to.get(), from.get(), sizeof(LocalState));
    postRunCmd_(from.get(), to.get(), &random, static_cast<int>(rng() % 2), 10.0 + round, rng());
  }
  postRunCmd_(nullptr, to.get(), &cmd, 1, 1.0, 1);
  postRunCmd_(from.get(), nullptr, &cmd, 1, 1.0, 1);
  postRunCmd_(from.get(), to.get(), nullptr, 1, 1.0, 1);
}

}  // namespace
