// The view calculation with its code linked in, g_Engine bound to the engine
// stand-in and a movement world under it (a floor, and water where a case adds
// it): the dispatch, bob, step and origin smoothing, punch, roll, FOV, water,
// the weapon model's placement, the intermission view, and records full of
// NaN and huge values. Under Wine every case shares one process, so each starts
// from a fresh view state.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "camera.h"
#include "engine_host.h"
#include "host_world.h"
#include "hud_manager.h"
#include "input_backend.h"
#include "key_buttons.h"
#include "module_exports.h"
#include "observer_state.h"
#include "prediction_helpers.h"
#include "view.h"

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kEpsilon = 1.0f / 32.0f;  // the eye's constant nudge
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

alignas(8) unsigned char g_FakeModel[256];
Model* FakeModel() { return reinterpret_cast<Model*>(g_FakeModel); }

class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.AddBox({-512, -512, -16}, {512, 512, 0}, kHostSolid, "floor");
    // The world answers the engine slots the module copies now.
    ASSERT_EQ(Initialize(reinterpret_cast<EngineApi*>(host.Engine().Data()), 7), 1);
    g_View = CView();
    for (float* v : {g_ViewOrigin, g_ViewAngles, g_ViewClientAngles, g_ViewLastAngles,
                     g_MouseViewAngles, g_CamOffset})
      std::memset(v, 0, 3 * sizeof(float));
    g_ObserverMode = g_ObserverTarget = 0;
    g_CamThirdPerson = 0;
    g_ViewConcussion = 0.0f;
    g_Hud.m_Fov = 90;
    g_Hud.m_ViewBob = Cvar("cl_viewbob", "1");
    host.maxClients = 1;
    IN_RegisterInput();
    Predict_SetViewAnim(0, 0, 0, true);
    host.Entity(1);
    host.ViewModel().model = FakeModel();
    world.moveVars.rollAngle = 0.0f;
    world.moveVars.rollSpeed = 200.0f;

    params = ViewParams{};
    params.time = 1.0f;
    params.frameTime = 0.1f;
    params.onGround = 1;
    Set(params.simOrigin, 10, 20, 36);
    Set(params.viewHeight, 0, 0, 17);
    params.health = 100;
    params.viewSize = 120.0f;
    params.maxClients = 1;
    params.viewEntity = 1;
    params.maxEntities = 900;
    params.moveVars = &world.moveVars;
    host.ClearCalls();
  }
  void TearDown() override {
    IN_ReleaseInput();
    g_Hud.m_ViewBob = nullptr;
    g_Hud.m_Fov = 0;
    EXPECT_EQ(host.TrapCount(), 0);
  }

  static void Set(float* v, float x, float y, float z) {
    v[0] = x;
    v[1] = y;
    v[2] = z;
  }
  ConsoleVariable* Cvar(const char* name, const char* value) {
    return reinterpret_cast<ConsoleVariable*>(host.SetCvar(name, value));
  }
  // One frame through the export, dt after the last one.
  void Frame(float dt) {
    params.time += dt;
    params.frameTime = dt;
    V_CalcRefdef(&params);
  }
  ClientEntity& ViewModel() { return host.ViewModel(); }

  EngineHost host;
  HostWorld world;
  ViewParams params{};
};

TEST_F(ViewTest, DispatchPrefersIntermissionThenObserverThenThirdPerson) {
  struct Case {
    int intermission, observerMode, thirdPerson;
    ViewKind kind;
  };
  const Case kCases[] = {
      {0, 0, 0, ViewKind::kNormal},      {1, 0, 0, ViewKind::kIntermission},
      {1, 4, 1, ViewKind::kIntermission}, {0, 3, 1, ViewKind::kObserver},
      {0, 0, 1, ViewKind::kThirdPerson},
  };
  for (const Case& c : kCases) {
    params.intermission = c.intermission;
    g_ObserverMode = c.observerMode;
    g_CamThirdPerson = c.thirdPerson;
    EXPECT_EQ(V_SelectView(params), c.kind) << c.intermission << c.observerMode << c.thirdPerson;
  }
}

// maxClients 1, smoothing 0, on ground, view height 17, velocity (150, 200, 0):
// a speed of 250 gives a bob amplitude of 2.5, and a quarter cycle (0.2 of 0.8
// seconds) is its crest.
TEST_F(ViewTest, BobAndEyeHeightPlaceTheEyeAndTheWeapon) {
  Set(params.simVelocity, 150, 200, 0);
  params.time = 0.8f;
  Frame(0.2f);
  EXPECT_NEAR(params.viewOrigin[0], 10 + kEpsilon, 1e-5);
  EXPECT_NEAR(params.viewOrigin[1], 20 + kEpsilon, 1e-5);
  EXPECT_NEAR(params.viewOrigin[2], 36 + 17 + 2.5f + kEpsilon, 1e-5);
  EXPECT_EQ(g_ViewOrigin[2], params.viewOrigin[2]);
  // The weapon: forward by 0.4 of the bob, up by the bob less 1.
  EXPECT_NEAR(ViewModel().origin[0], 10 + 2.5f * 0.4f, 1e-5);
  EXPECT_NEAR(ViewModel().origin[2], 36 + 17 + 2.5f - 1, 1e-5);
  EXPECT_NEAR(ViewModel().angles[1], -2.5f * 0.5f, 1e-5);
  EXPECT_NEAR(ViewModel().angles[2], -2.5f, 1e-5);
  EXPECT_NEAR(ViewModel().angles[0], -2.5f * 0.3f, 1e-5);
  // The axes are those of the client view angles.
  EXPECT_NEAR(params.forward[0], 1, 1e-6);
  EXPECT_NEAR(params.right[1], -1, 1e-6);
  EXPECT_NEAR(params.up[2], 1, 1e-6);
}

TEST_F(ViewTest, BobFollowsTheCycleAndStaysWithinItsLimits) {
  struct Case {
    float speed, bobTime, bob;
  };
  const Case kCases[] = {
      {250, 0.2f, 2.5f},          // crest of the rise
      {250, 0.4f, 0.75f},         // half cycle: the cycle is exactly pi
      {250, 0.6f, 0.75f - 1.75f}, // trough
      {250, 1.0f, 2.5f},          // a whole cycle further on
      {2000, 0.2f, 4.0f},         // clamped at 4
      {2000, 0.6f, -7.0f},        // and at -7
  };
  for (const Case& c : kCases) {
    g_View = CView();
    ViewParams p = params;
    p.simVelocity[0] = c.speed;
    p.time = 5.0f;
    p.frameTime = c.bobTime;
    EXPECT_NEAR(g_View.BobValue(p), c.bob, 1e-5) << c.speed << " " << c.bobTime;
  }
}

TEST_F(ViewTest, BobHoldsWhileAirborneAndWhenTimeStandsStill) {
  params.simVelocity[0] = 250;
  params.frameTime = 0.2f;
  const float crest = g_View.BobValue(params);
  EXPECT_NEAR(crest, 2.5f, 1e-5);
  params.time += 0.2f;  // the trough, had the clock run
  params.onGround = -1;
  EXPECT_EQ(g_View.BobValue(params), crest);
  params.onGround = 0;  // on the ground again, the same time: still the last value
  params.time -= 0.2f;
  EXPECT_EQ(g_View.BobValue(params), crest);
}

TEST_F(ViewTest, BobCycleOfZeroOrLessGivesNoBob) {
  params.simVelocity[0] = 250;
  for (const char* cycle : {"0", "-0.8", "nan", "1e-30"}) {
    g_View = CView();
    host.SetCvar("cl_bobcycle", cycle);
    Frame(0.2f);
    if (std::strcmp(cycle, "1e-30") == 0) {
      EXPECT_TRUE(std::isfinite(params.viewOrigin[2]));  // tiny but positive: some bob
    } else {
      EXPECT_NEAR(params.viewOrigin[2], 36 + 17 + kEpsilon, 1e-5) << cycle;
    }
  }
}

// A step up of 30 units: the eye first stays 18 below the new height, then
// follows at 150 units per second; the weapon moves with it.
TEST_F(ViewTest, StepSmoothingLetsTheEyeFollowAStepUp) {
  Frame(0.1f);  // settles on the floor height
  EXPECT_NEAR(params.viewOrigin[2], 36 + 17 + kEpsilon, 1e-5);
  params.simOrigin[2] = 66;
  struct Step {
    float dt, lag;
  };
  // 1.5 units in 0.01 s, but the eye rises by 12 at once; then 15 in 0.1 s.
  for (const Step& s : {Step{0.01f, -18}, Step{0.1f, -3}, Step{0.1f, 0}}) {
    Frame(s.dt);
    EXPECT_NEAR(params.viewOrigin[2], 66 + 17 + kEpsilon + s.lag, 1e-4);
    EXPECT_NEAR(ViewModel().origin[2], 66 + 17 - 1 + s.lag, 1e-4);
  }
}

TEST_F(ViewTest, StepSmoothingOnlyOnTheGroundWithoutTheEnginesSmoothing) {
  struct Case {
    int smoothing, onGround;
    float lag;
  };
  const Case kCases[] = {{0, 1, -18}, {0, -1, -18}, {1, 1, 0}, {0, 0, 0}};
  for (const Case& c : kCases) {
    g_View = CView();
    params.simOrigin[2] = 36;
    params.smoothing = c.smoothing;
    params.onGround = c.onGround;
    Frame(0.1f);
    params.simOrigin[2] = 66;
    Frame(0.01f);
    EXPECT_NEAR(params.viewOrigin[2], 66 + 17 + kEpsilon + c.lag, 1e-4)
        << c.smoothing << " " << c.onGround;
  }
}

TEST_F(ViewTest, PunchAddsToTheViewAnglesOnly) {
  Set(params.clientViewAngles, 10, 20, 0);
  Set(params.punchAngles, -2, 1, 0.5f);
  Frame(0.1f);
  EXPECT_NEAR(params.viewAngles[0], 8, 1e-5);
  EXPECT_NEAR(params.viewAngles[1], 21, 1e-5);
  EXPECT_NEAR(params.viewAngles[2], 0.5f, 1e-5);
  EXPECT_EQ(g_ViewAngles[1], params.viewAngles[1]);
  EXPECT_EQ(g_ViewLastAngles[0], params.viewAngles[0]);
  EXPECT_NEAR(ViewModel().angles[0], -10, 1e-5);  // the weapon's pitch mirrors the aim
  EXPECT_NEAR(ViewModel().angles[1], 20, 1e-5);
}

TEST_F(ViewTest, NarrowFovHidesTheWeaponModel) {
  struct Case {
    int fov;
    bool drawn;
  };
  for (const Case& c : {Case{40, false}, Case{41, true}, Case{10, false}, Case{90, true}}) {
    g_Hud.m_Fov = c.fov;
    ViewModel().model = FakeModel();
    Frame(0.1f);
    EXPECT_EQ(ViewModel().model != nullptr, c.drawn) << c.fov;
  }
}

TEST_F(ViewTest, ScreenSizeRaisesTheWeapon) {
  struct Case {
    float size, rise;
  };
  for (const Case& c : {Case{110, 1}, Case{100, 2}, Case{95, 0}, Case{90, 1}, Case{80, 0.5f},
                        Case{120, 0}}) {
    params.viewSize = c.size;
    Frame(0.1f);
    EXPECT_NEAR(ViewModel().origin[2], 36 + 17 - 1 + c.rise, 1e-5) << c.size;
  }
}

TEST_F(ViewTest, StrafeRollAndTheDeadPlayersRoll) {
  world.moveVars.rollAngle = 2;
  struct Case {
    float sideVelocity;
    int health;
    float viewHeightZ, roll;
  };
  // Yaw 0: right is -y, so a velocity of -100 on y is 100 to the right.
  const Case kCases[] = {
      {-100, 100, 17, 1}, {300, 100, 17, -2}, {0, 100, 17, 0}, {-100, 0, 0, 1}, {-100, 0, 8, 80},
  };
  for (const Case& c : kCases) {
    params.simVelocity[1] = c.sideVelocity;
    params.health = c.health;
    params.viewHeight[2] = c.viewHeightZ;
    Frame(0.1f);
    EXPECT_NEAR(params.viewAngles[2], c.roll, 1e-5) << c.sideVelocity << " " << c.health;
  }
}

TEST_F(ViewTest, DeadPlayerLooksWithTheLastMouseAngles) {
  Set(params.clientViewAngles, 10, 20, 0);
  Set(g_MouseViewAngles, 0, 90, 0);
  params.health = 0;
  params.viewHeight[2] = 0;
  Frame(0.1f);
  EXPECT_NEAR(params.viewAngles[1], 90, 1e-5);
  EXPECT_NEAR(params.forward[1], 1, 1e-6);
  EXPECT_NEAR(ViewModel().angles[1], 90, 1e-5);
}

TEST_F(ViewTest, IdleSwayScalesWithTheConcussion) {
  g_ViewConcussion = 2;
  params.time = 2.9f;
  Frame(0.1f);
  const float t = params.time;
  EXPECT_NEAR(params.viewAngles[2], std::sin(t * 0.5f) * 2 * 0.1f, 1e-5);
  EXPECT_NEAR(params.viewAngles[0], std::sin(t * 1.0f) * 2 * 0.3f, 1e-5);
  EXPECT_NEAR(params.viewAngles[1], std::sin(t * 2.0f) * 2 * 0.3f, 1e-5);
  // The weapon sways against it, its pitch at half the level.
  EXPECT_NEAR(ViewModel().angles[2], -std::sin(t * 0.5f) * 2 * 0.1f, 1e-5);
  EXPECT_NEAR(ViewModel().angles[1],
              params.viewAngles[1] - std::sin(t * 2.0f) * 2 * 0.3f, 1e-5);
  EXPECT_NEAR(ViewModel().angles[0],
              -params.viewAngles[0] - std::sin(t * 1.0f) * 2 * 0.15f, 1e-5);
}

TEST_F(ViewTest, ShakeMovesTheEyeFullyAndTheWeaponByNineTenths) {
  Set(host.shakeOrigin, 0, 0, 2);
  Frame(0.1f);
  EXPECT_NEAR(params.viewOrigin[2], 36 + 17 + 2 + kEpsilon, 1e-5);
  EXPECT_NEAR(ViewModel().origin[2], 36 + 17 + 1.8f - 1, 1e-5);
  std::vector<std::string> order;
  for (const HostCall& c : host.Calls())
    if (c.name == "CalcShake" || c.name == "ApplyShake") order.push_back(c.name);
  EXPECT_EQ(order, (std::vector<std::string>{"CalcShake", "ApplyShake", "ApplyShake"}));
  const std::vector<HostCall> shakes = host.Calls("ApplyShake");
  ASSERT_EQ(shakes.size(), 2u);
  EXPECT_EQ(shakes[0].args.back(), HostFloat(1.0f));
  EXPECT_EQ(shakes[1].args.back(), HostFloat(0.9f));
}

TEST_F(ViewTest, ScreenOffsetsApplyInSinglePlayerOnly) {
  host.SetCvar("scr_ofsx", "10");
  host.SetCvar("scr_ofsz", "-3");
  for (int maxClients : {1, 16}) {
    params.maxClients = maxClients;
    Frame(0.1f);
    const float dx = maxClients == 1 ? 10 : 0, dz = maxClients == 1 ? -3 : 0;
    EXPECT_NEAR(params.viewOrigin[0], 10 + kEpsilon + dx, 1e-5) << maxClients;
    EXPECT_NEAR(params.viewOrigin[2], 36 + 17 + kEpsilon + dz, 1e-5) << maxClients;
  }
}

// Water from the floor up to 50.5; the eye sits at 53.03125.
TEST_F(ViewTest, WaterKeepsTheEyeOffTheSurface) {
  world.AddBox({-512, -512, 0}, {512, 512, 50.5f}, kHostWater, "", 3);
  host.Entity(3).model = FakeModel();
  host.Entity(3).curState.scale = 0.125f;  // two more units with hardware rendering
  struct Case {
    int waterLevel, hardware, maxEntities;
    float surface, offset;
  };
  const Case kCases[] = {
      {0, 0, 900, 50.5f, 0},
      {2, 0, 900, 50.5f, 2},   // probes 49.03, 50.03 in water, 51.03 dry: 4 above it
      {2, 1, 900, 50.5f, 4},   // 6 units: the probe starts at 47.03
      {2, 1, 3, 50.5f, 2},     // the water entity's index is not below maxEntities
  };
  for (const Case& c : kCases) {
    params.waterLevel = c.waterLevel;
    params.hardware = c.hardware;
    params.maxEntities = c.maxEntities;
    Frame(0.1f);
    EXPECT_NEAR(params.viewOrigin[2], 53 + kEpsilon + c.offset, 1e-5) << c.waterLevel << c.hardware;
    EXPECT_NEAR(ViewModel().origin[2], 53 - 1 + c.offset, 1e-5);
  }
}

TEST_F(ViewTest, UnderWaterTheEyeKeepsBelowTheSurface) {
  world.AddBox({-512, -512, 0}, {512, 512, 55.5f}, kHostWater);
  params.waterLevel = 3;
  Frame(0.1f);
  // Probes 57.03 and 56.03 are dry, 55.03 is water: 4 below it.
  EXPECT_NEAR(params.viewOrigin[2], 51 + kEpsilon, 1e-5);
}

TEST_F(ViewTest, HugeWaterDistanceStaysBounded) {
  host.SetCvar("cl_waterdist", "1e30");
  host.Entity(3).model = FakeModel();
  host.Entity(3).curState.scale = 1e30f;
  world.AddBox({-512, -512, 0}, {512, 512, 50.5f}, kHostWater, "", 3);
  static int probes;
  host.Engine().Set(
      host_slot::PointContents, +[](const float* point, int* trueContents) {
        ++probes;
        return HostWorld::Current().PointContents(point, trueContents);
      });
  ASSERT_EQ(Initialize(reinterpret_cast<EngineApi*>(host.Engine().Data()), 7), 1);
  for (int level : {2, 3}) {
    params.waterLevel = level;
    params.hardware = 1;
    probes = 0;
    Frame(0.1f);
    EXPECT_TRUE(std::isfinite(params.viewOrigin[2]));
    EXPECT_GT(probes, 0);
    EXPECT_LE(probes, 1024);
  }
}

TEST_F(ViewTest, VaskaGunsMoveEachWeaponSideways) {
  host.SetCvar("cl_vaskaguns", "1");
  struct Case {
    int weaponId;
    float offset;
  };
  const Case kCases[] = {{1, -4.65f}, {3, -5.14f}, {22, -7.0f}, {28, -6.79f}, {30, -4.32f},
                         {2, 0},      {4, 0},      {29, 0},     {0, 0},       {99, 0},
                         {-1, 0}};
  for (const Case& c : kCases) {
    Predict_SetViewAnim(0, c.weaponId, 0, true);
    std::memset(g_ViewAngles, 0, sizeof(g_ViewAngles));
    Frame(0.1f);
    // Yaw 0: forward +x, right -y, up +z; nothing when the offset is 0.
    const float shift = c.offset != 0 ? 1.0f : 0.0f;
    EXPECT_NEAR(ViewModel().origin[0], 10 + shift, 1e-5) << c.weaponId;
    EXPECT_NEAR(ViewModel().origin[1], 20 - c.offset, 1e-5) << c.weaponId;
    EXPECT_NEAR(ViewModel().origin[2], 36 + 17 - 1 + shift, 1e-5) << c.weaponId;
    EXPECT_EQ(V_ViewModelOffsetOf(c.weaponId), c.offset);
  }
}

TEST_F(ViewTest, WeaponLagTrailsTheAimAndTiltsWithThePreviousPitch) {
  // Off: the weapon stays where the offsets put it.
  Frame(0.1f);
  EXPECT_NEAR(ViewModel().origin[0], 10, 1e-5);

  g_View = CView();
  host.SetCvar("cl_weaponlag", "1");
  g_ViewAngles[0] = 10;  // the previous view's pitch
  Frame(0.1f);
  // The lag starts at zero: the difference is the whole forward axis, at speed 5.
  const float p = -10, s = std::sin(10 * kPi / 180), c = std::cos(10 * kPi / 180);
  EXPECT_NEAR(ViewModel().origin[0], 10 - 5 + c * (p * 0.035f) + s * (p * 0.02f), 1e-4);
  EXPECT_NEAR(ViewModel().origin[1], 20 - (p * 0.03f), 1e-4);
  EXPECT_NEAR(ViewModel().origin[2], 36 + 17 - 1 - s * (p * 0.035f) + c * (p * 0.02f), 1e-4);

  // Later frames, at pitch 0: the lag has caught up with the aim.
  Frame(0.1f);
  Frame(0.1f);
  EXPECT_NEAR(ViewModel().origin[0], 10, 1e-2);

  // The vaska offsets replace the pitch tilt.
  host.SetCvar("cl_vaskaguns", "1");
  g_ViewAngles[0] = 30;
  Frame(0.1f);
  EXPECT_NEAR(ViewModel().origin[2], 36 + 17 - 1, 1e-2);
}

TEST_F(ViewTest, WeaponLagRecoversFromABadFrame) {
  host.SetCvar("cl_weaponlag", "1");
  Set(params.clientViewAngles, kNaN, kNaN, kNaN);
  Frame(0.1f);
  Set(params.clientViewAngles, 0, 0, 0);
  Frame(0.1f);
  Frame(0.1f);
  for (float v : ViewModel().origin) EXPECT_TRUE(std::isfinite(v));
  for (int i = 0; i < 10; ++i) Frame(0.1f);
  EXPECT_NEAR(ViewModel().origin[0], 10, 1e-2);
}

class ViewSmoothingTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    params.maxClients = 16;
    params.smoothing = 1;
    params.time = 0.9f;
  }
  // Frames 0.1 s apart at the x positions given; the last frame's sim x.
  float Run(std::initializer_list<float> xs) {
    for (float x : xs) {
      params.simOrigin[0] = x;
      Frame(0.1f);
    }
    return params.simOrigin[0];
  }
};

TEST_F(ViewSmoothingTest, OriginFollowsTheHistoryBehindTime) {
  // cl_vsmoothing 0.05: half way between the last two changes.
  EXPECT_NEAR(Run({0}), 0, 1e-4);  // one entry: the slot before it is empty
  EXPECT_NEAR(Run({10}), 5, 1e-3);
  EXPECT_NEAR(Run({20}), 15, 1e-3);
  EXPECT_NEAR(params.viewOrigin[0], 15 + kEpsilon, 1e-3);
  EXPECT_NEAR(ViewModel().origin[0], 15, 1e-3);
}

TEST_F(ViewSmoothingTest, JumpsAndSinglePlayerAreNotSmoothed) {
  EXPECT_NEAR(Run({0, 100}), 100, 1e-4);  // a jump of 64 or more
  g_View = CView();
  params.maxClients = 1;
  EXPECT_NEAR(Run({200, 210}), 210, 1e-4);
  g_View = CView();
  params.maxClients = 16;
  params.smoothing = 0;
  EXPECT_NEAR(Run({300, 310}), 310, 1e-4);
}

TEST_F(ViewSmoothingTest, NegativeSmoothingIsSetToZeroAndReadAgain) {
  host.SetCvar("cl_vsmoothing", "-0.5");
  EXPECT_NEAR(Run({0, 10}), 10, 1e-4);
  EXPECT_EQ(host.FindCvar("cl_vsmoothing")->value, 0.0f);
}

TEST_F(ViewSmoothingTest, HistoryWrapsRoundItsSlots) {
  // 200 changes: the counter is far past the 64 slots, and the newest pair
  // still smooths.
  for (int i = 0; i < 200; ++i) Run({static_cast<float>(i % 2)});
  EXPECT_NEAR(Run({0}), 0.5f, 1e-3);
}

TEST_F(ViewTest, ThirdPersonCameraTurnsTheViewAndTheBody) {
  g_CamThirdPerson = 1;
  Set(g_CamOffset, 200, 90, 64);
  Set(params.clientViewAngles, 5, 10, 0);
  V_NormalView(&params);
  EXPECT_EQ(params.viewAngles[0], 200);
  EXPECT_EQ(params.viewAngles[1], 90);
  EXPECT_EQ(params.viewAngles[2], 0);
  EXPECT_NEAR(g_ViewAngles[1], 10, 1e-5);  // the view's own angles, before the camera
  const ClientEntity& player = host.Entity(1);
  const float pitch = -160.0f / -3.0f;
  EXPECT_EQ(player.angles[0], pitch);
  EXPECT_EQ(player.curState.angles[0], pitch);
  EXPECT_EQ(player.prevState.angles[0], pitch);
  EXPECT_EQ(player.prevAngles[0], pitch);
}

TEST_F(ViewTest, CameraEntityGivesItsEyes) {
  ClientEntity& camera = host.Entity(40);
  Set(camera.origin, 1, 2, 3);
  Set(camera.angles, 4, 5, 6);
  params.viewEntity = 40;
  Frame(0.1f);
  EXPECT_EQ(params.viewOrigin[2], 3);
  EXPECT_EQ(params.viewAngles[1], 5);
  EXPECT_EQ(g_ViewAngles[2], 6);
  EXPECT_EQ(g_ViewOrigin[0], 1);
}

TEST_F(ViewTest, ViewBobLatchesTheWeaponWhereItWasPlaced) {
  params.simVelocity[0] = 250;
  params.time = 0.8f;
  Frame(0.2f);
  EXPECT_EQ(ViewModel().curState.origin[2], ViewModel().origin[2]);
  EXPECT_EQ(ViewModel().prevOrigin[0], ViewModel().origin[0]);
  EXPECT_EQ(ViewModel().curState.angles[2], ViewModel().angles[2]);
  EXPECT_EQ(ViewModel().prevAngles[0], ViewModel().angles[0]);

  // Without cl_viewbob only the angles before the bob are latched.
  host.SetCvar("cl_viewbob", "0");
  std::memset(ViewModel().curState.origin, 0, sizeof(ViewModel().curState.origin));
  g_View = CView();
  Frame(0.2f);
  EXPECT_EQ(ViewModel().curState.origin[2], 0);
  EXPECT_NEAR(ViewModel().curState.angles[2], 0, 1e-6);
  EXPECT_NEAR(ViewModel().angles[2], -2.5f, 1e-5);
}

TEST_F(ViewTest, IntermissionShowsTheSimulatedOriginWithAFullSway) {
  g_ViewConcussion = 7;  // not used: the intermission sways at scale 1
  params.intermission = 1;
  Set(params.clientViewAngles, 10, 20, 0);
  Frame(0.1f);
  const float t = params.time;
  EXPECT_EQ(params.viewOrigin[2], 36);
  EXPECT_NEAR(params.viewAngles[2], std::sin(t * 0.5f) * 0.1f, 1e-5);
  EXPECT_NEAR(params.viewAngles[0], 10 + std::sin(t) * 0.3f, 1e-5);
  EXPECT_NEAR(params.viewAngles[1], 20 + std::sin(t * 2) * 0.3f, 1e-5);
  EXPECT_EQ(ViewModel().model, nullptr);
  EXPECT_EQ(g_ViewClientAngles[1], 20);
  EXPECT_EQ(g_ViewOrigin[2], 36);
  EXPECT_EQ(g_ViewAngles[0], params.viewAngles[0]);
  EXPECT_TRUE(host.Calls("CalcShake").empty());
}

TEST_F(ViewTest, NullRecordAndMissingEntitiesAreIgnored) {
  V_CalcRefdef(nullptr);
  host.RemoveEntity(1);
  params.moveVars = nullptr;
  host.Engine().Set(host_slot::GetViewModel, +[]() -> ClientEntity* { return nullptr; });
  ASSERT_EQ(Initialize(reinterpret_cast<EngineApi*>(host.Engine().Data()), 7), 1);
  g_CamThirdPerson = 1;
  Frame(0.1f);
  params.intermission = 1;
  Frame(0.1f);
  EXPECT_EQ(params.viewOrigin[2], 36);
}

// Records full of NaN, infinities and huge values, settings at their extremes:
// every frame finishes, and a sound record afterwards gives a sound view.
TEST_F(ViewTest, NanAndHugeValuesNeverBreakTheView) {
  const float kFloats[] = {kNaN, kInf, -kInf, 1e30f, -1e30f, 3e38f};
  const int kInts[] = {INT_MIN, INT_MAX, -1, 0, 3};
  host.SetCvar("cl_weaponlag", "1e-30");
  host.SetCvar("cl_bobup", "1");
  host.SetCvar("cl_vsmoothing", "1e30");
  world.AddBox({-512, -512, 0}, {512, 512, 50.5f}, kHostWater, "", 3);
  host.Entity(3).model = FakeModel();
  host.Entity(3).curState.scale = kNaN;
  for (float f : kFloats) {
    for (int n : kInts) {
      ViewParams p{};
      float* floats[] = {&p.frameTime, &p.time, p.simVelocity, p.simOrigin, p.viewHeight,
                         p.clientViewAngles, p.crosshairAngles, &p.viewSize, p.punchAngles};
      for (float* v : floats) v[0] = f;
      for (float* v : {p.simVelocity, p.simOrigin, p.viewHeight, p.clientViewAngles,
                       p.crosshairAngles, p.punchAngles})
        v[1] = v[2] = f;
      for (std::int32_t* v : {&p.intermission, &p.onGround, &p.waterLevel, &p.health,
                              &p.maxClients, &p.viewEntity, &p.maxEntities, &p.hardware,
                              &p.smoothing})
        *v = n;
      p.intermission = 0;
      p.moveVars = &world.moveVars;
      world.moveVars.rollAngle = f;
      world.moveVars.rollSpeed = f;
      Set(g_ViewAngles, f, f, f);
      Predict_SetViewAnim(0, n, 0, true);
      host.SetCvar("cl_vaskaguns", n % 2 != 0 ? "1" : "0");
      V_CalcRefdef(&p);
      V_CalcRefdef(&p);
      p.intermission = n;
      V_CalcRefdef(&p);
    }
  }
  world.moveVars.rollAngle = 0;
  world.moveVars.rollSpeed = 200;
  host.SetCvar("cl_weaponlag", "1");
  host.SetCvar("cl_bobup", "0.5");
  host.SetCvar("cl_vsmoothing", "0.05");
  std::memset(g_ViewAngles, 0, sizeof(g_ViewAngles));
  params.simVelocity[0] = 250;
  params.time = 100.0f;
  for (int i = 0; i < 70; ++i) Frame(0.1f);
  for (float v : params.viewOrigin) EXPECT_TRUE(std::isfinite(v));
  for (float v : ViewModel().origin) EXPECT_TRUE(std::isfinite(v));
  EXPECT_LE(std::fabs(params.viewOrigin[2] - (36 + 17 + kEpsilon)), 4.0f);
}

}  // namespace
