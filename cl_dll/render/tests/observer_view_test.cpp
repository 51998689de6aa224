// The observer, chase, map and third-person views with their code linked in,
// g_Engine bound to the engine stand-in over a movement world (empty unless a
// case builds walls or players into it): each observer mode and inset mode,
// the chase trace and its distance, the director's and the automatic cameras,
// the angle approach and the two-target lock, the in-eye view and its weapon
// model, the map cameras and the third-person view. Under Wine every case
// shares one process, so each starts from a fresh view state.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "camera.h"
#include "engine_host.h"
#include "host_studio.h"
#include "host_world.h"
#include "hud_manager.h"
#include "input_backend.h"
#include "key_buttons.h"
#include "module_exports.h"
#include "observer_hud.h"
#include "observer_state.h"
#include "observer_view.h"
#include "player_move.h"
#include "view.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kNudge = 1.0f / 32.0f;  // traces stop this short of a plane; the eye's nudge
constexpr float kChaseDist = 112.0f;    // cl_chasedist's default
constexpr int kLocal = 1;
constexpr int kTarget = 2;
constexpr int kSecond = 3;

using V3 = std::array<float, 3>;

V3 Forward(const float* angles) {
  const double p = angles[0] * kPi / 180.0, y = angles[1] * kPi / 180.0;
  return {static_cast<float>(std::cos(p) * std::cos(y)), static_cast<float>(std::cos(p) * std::sin(y)),
          static_cast<float>(-std::sin(p))};
}

// The point distance behind base, against the forward of the angles.
V3 Behind(const V3& base, const V3& angles, float distance) {
  const V3 f = Forward(angles.data());
  return {base[0] - f[0] * distance, base[1] - f[1] * distance, base[2] - f[2] * distance};
}

void ExpectVec(const float* actual, const V3& expected, double tolerance, const std::string& what) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " [" << i << "]";
}

void Set(float* v, const V3& value) { std::memcpy(v, value.data(), sizeof(float) * 3); }

float MapPitch(float clientPitch) { return clientPitch / 90.0f * 38.75f + 51.25f; }

class ObserverViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Initialize(reinterpret_cast<EngineApi*>(host.Engine().Data()), 7), 1);
    std::memcpy(&g_StudioApi, host.Studio().Data(), sizeof(g_StudioApi));
    IN_RegisterInput();
    g_View = CView();
    g_ObserverView = ObserverViewState();
    for (float* v : {g_ViewOrigin, g_ViewAngles, g_ViewClientAngles, g_ViewLastAngles, g_ViewSimOrigin,
                     g_SpectatorJumpOrigin, g_SpectatorJumpAngles, g_MouseViewAngles, g_CamOffset})
      std::memset(v, 0, 3 * sizeof(float));
    g_ObserverMode = g_ObserverTarget = g_ObserverTarget2 = 0;
    g_CamThirdPerson = 0;
    g_ViewConcussion = 0.0f;
    g_Hud.m_Fov = 90;
    g_Hud.m_ScreenInfo.width = 800;
    g_Hud.m_ScreenInfo.height = 600;
    CHudSpectator& spec = g_Hud.m_Spectator;
    spec.m_Pip = Cvar("spec_pip_internal", "0");
    spec.m_AutoDirector = Cvar("spec_autodirector_internal", "0");
    spec.m_DirectorFlags = 0;
    spec.m_Zoom = 1.0f;
    std::memset(spec.m_MapOrigin, 0, sizeof(spec.m_MapOrigin));
    spec.m_Overview = OverviewMapInfo{};
    spec.m_DrawCycle = -1;

    host.localPlayerIndex = kLocal;
    host.Entity(kLocal).player = 1;
    ClientEntity& target = host.Entity(kTarget);
    target.player = 1;
    target.curState.solid = 3;
    Set(target.origin, {100, 200, 300});
    Set(target.angles, {10, 90, 0});
    record = world.NewRecord();
    g_PlayerMove = record.get();

    params = ViewParams{};
    params.time = 1.0f;
    params.frameTime = 0.1f;
    params.onGround = 1;
    Set(params.simOrigin, {1, 2, 3});
    Set(params.viewHeight, {0, 0, 17});
    Set(params.clientViewAngles, {20, 45, 0});
    Set(params.viewAngles, {7, 7, 7});
    Set(params.viewOrigin, {9, 9, 9});
    params.health = 100;
    params.viewSize = 120.0f;
    params.maxClients = 32;
    params.maxEntities = 900;
    params.moveVars = &world.moveVars;
    host.ClearCalls();
  }
  void TearDown() override {
    IN_ReleaseInput();
    g_Hud.m_Spectator.m_Pip = nullptr;
    g_Hud.m_Spectator.m_AutoDirector = nullptr;
    g_Hud.m_Fov = 0;
    g_PlayerMove = nullptr;
    g_ObserverMode = g_ObserverTarget = g_ObserverTarget2 = 0;
    EXPECT_EQ(host.TrapCount(), 0);
  }

  ConsoleVariable* Cvar(const char* name, const char* value) {
    return reinterpret_cast<ConsoleVariable*>(host.SetCvar(name, value));
  }
  // The physics entities the traces hit are read through the movement record.
  void RefreshRecord() { world.Fill(*record); }
  // A player (or other entity) standing in a box on the trace's way.
  void AddBlocker(int entityIndex, bool player, short solid, HostVec mins, HostVec maxs,
                  bool known = true) {
    const int phys = world.AddEntity(entityIndex, player);
    world.AddBox(mins, maxs, kHostSolid, "", phys);
    if (known) {
      ClientEntity& e = host.Entity(entityIndex);
      e.player = player ? 1 : 0;
      e.curState.solid = solid;
    }
    RefreshRecord();
  }

  EngineHost host;
  HostWorld world;
  std::unique_ptr<PlayerMove> record;
  ViewParams params{};
};

// ---- the observer modes ------------------------------------------------------------

TEST_F(ObserverViewTest, EachObserverModePlacesTheEye) {
  CHudSpectator& spec = g_Hud.m_Spectator;
  spec.m_Zoom = 2.0f;
  Set(spec.m_MapOrigin, {50, 60, 900});
  const V3 client{20, 45, 0};
  const float mp = MapPitch(20);
  const V3 mapAngles{mp, 45, 0};
  const V3 eyes{100, 200, 328};

  struct Case {
    int mode;
    V3 origin, angles;
    int onlyClientDraw;
  };
  const V3 mapFree = Behind({50, 60, (90 - mp) / 90 * 900}, mapAngles, 4096 / 2.0f);
  const V3 mapChase = Behind({100, 200, (90 - mp) / 90 * 300}, mapAngles, 1536);
  const Case kCases[] = {
      {1, Behind(eyes, {-10, 90, 0}, kChaseDist), {-10, 90, 0}, 0},  // the target's own angles
      {2, Behind(eyes, client, kChaseDist), client, 0},               // the spectator's angles
      {3, {1, 2, 3}, client, 0},                                      // free: the simulated origin
      // In the eyes on a playing connection: the simulated origin, the
      // target's pitch times -3 (not a watch-only connection).
      {4, {1 + kNudge, 2 + kNudge, 20 + kNudge}, {-30, 90, 0}, 0},
      {5, mapFree, mapAngles, 1},
      {6, mapChase, mapAngles, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.mode);
    g_ObserverView = ObserverViewState();
    g_ObserverMode = c.mode;
    g_ObserverTarget = kTarget;
    ViewParams p = params;
    V_ObserverView(&p);
    ExpectVec(p.viewOrigin, c.origin, 2e-3, "origin");
    ExpectVec(p.viewAngles, c.angles, 1e-4, "angles");
    ExpectVec(g_ViewOrigin, c.origin, 2e-3, "g_ViewOrigin");
    ExpectVec(g_ViewAngles, c.angles, 1e-4, "g_ViewAngles");
    ExpectVec(p.clientViewAngles, client, 0, "client angles restored");
    ExpectVec(g_ViewSimOrigin, {1, 2, 3}, 0, "simOrigin saved");
    EXPECT_EQ(p.onlyClientDraw, c.onlyClientDraw);
    EXPECT_EQ(p.nextView, 0);  // no inset
    EXPECT_EQ(spec.m_DrawCycle, 0);
  }
}

TEST_F(ObserverViewTest, ChaseWithoutTargetTakesTheJumpPositionAndKeepsTheReset) {
  Set(g_SpectatorJumpOrigin, {5, 6, 7});
  Set(g_SpectatorJumpAngles, {1, 2, 3});
  for (int target : {0, -4, 77}) {  // none, a bad index, an entity the engine does not have
    g_ObserverMode = 1;
    g_ObserverTarget = target;
    ViewParams p = params;
    V_ObserverView(&p);
    ExpectVec(p.viewOrigin, {5, 6, 7}, 0, "origin");
    ExpectVec(p.viewAngles, {1, 2, 3}, 0, "angles");
    EXPECT_TRUE(g_ObserverView.chaseReset);
  }
  g_ObserverTarget = kTarget;
  ViewParams p = params;
  V_ObserverView(&p);
  EXPECT_FALSE(g_ObserverView.chaseReset);
}

// The engine renders the inset as a second pass: the main pass asks for it,
// the inset pass fills the viewport from the overview's window and computes
// the inset's camera.
TEST_F(ObserverViewTest, InsetPassComputesTheInsetCamera) {
  CHudSpectator& spec = g_Hud.m_Spectator;
  spec.m_Overview.insetX = 6;        // 800 / 640 * 6 = 7.5: rounds to 8
  spec.m_Overview.insetY = 3;        // 600 / 480 * 3 = 3.75: rounds to 4
  spec.m_Overview.insetWidth = 240;  // 300
  spec.m_Overview.insetHeight = 179; // 223.75: 224
  Set(spec.m_MapOrigin, {0, 0, 90});
  Set(g_ObserverView.smoothedVelocity, {0, 0, 0});
  const V3 client{20, 45, 0};
  const V3 eyes{100, 200, 328};
  const float mp = MapPitch(20);
  struct Case {
    int inset;
    V3 origin, angles;
    int onlyClientDraw;
  };
  const Case kCases[] = {
      {1, Behind(eyes, {-10, 90, 0}, kChaseDist), {-10, 90, 0}, 0},
      {2, Behind(eyes, client, kChaseDist), client, 0},
      {3, {1 + kNudge, 2 + kNudge, 20 + kNudge}, {-30, 90, 0}, 0},
      {4, Behind({0, 0, (90 - mp)}, {mp, 45, 0}, 4096), {mp, 45, 0}, 1},
      // While roaming the map inset follows no target: it stays over the
      // roaming camera, which the main pass left in the view.
      {5, Behind({1, 2, (90 - mp) / 90 * 3}, {mp, 45, 0}, 1536), {mp, 45, 0}, 1},
      {7, {1, 2, 3}, client, 0},  // no camera: the main view's values stand
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.inset);
    host.SetCvar("spec_pip_internal", std::to_string(c.inset));
    g_ObserverView = ObserverViewState();
    g_ObserverMode = 3;
    g_ObserverTarget = kTarget;
    ViewParams p = params;
    V_ObserverView(&p);
    EXPECT_EQ(p.nextView, 1);
    EXPECT_EQ(spec.m_DrawCycle, 0);
    ExpectVec(p.viewOrigin, {1, 2, 3}, 0, "main view");
    V_ObserverView(&p);
    EXPECT_EQ(p.nextView, 0);
    EXPECT_EQ(spec.m_DrawCycle, 1);
    EXPECT_EQ(p.viewport[0], 8);
    EXPECT_EQ(p.viewport[1], 4);
    EXPECT_EQ(p.viewport[2], 300);
    EXPECT_EQ(p.viewport[3], 224);
    ExpectVec(p.viewOrigin, c.origin, 2e-3, "inset origin");
    ExpectVec(p.viewAngles, c.angles, 1e-4, "inset angles");
    EXPECT_EQ(p.onlyClientDraw, c.onlyClientDraw);
  }
}

// ---- the chase trace ------------------------------------------------------------------

// Looking along +x from (0, 0, 100), the camera backs away along -x; a wall
// faces it at x = -50.
class ChaseTraceTest : public ObserverViewTest {
 protected:
  void SetUp() override {
    ObserverViewTest::SetUp();
    world.AddBox({-60, -100, 0}, {-50, 100, 200});
    RefreshRecord();
  }
  const float angles[3] = {0, 0, 0};
  const float origin[3] = {0, 0, 100};
  static constexpr float kAtWall = -50 + kNudge + 8;  // 8 off the surface
};

TEST_F(ChaseTraceTest, WallStopsTheCameraAndGivesTheDistanceReached) {
  float out[3];
  V_TraceChaseOrigin(angles, origin, kChaseDist, out);
  ExpectVec(out, {kAtWall, 0, 100}, 1e-4, "out");
  EXPECT_NEAR(g_ObserverView.chaseDistance, 50 - kNudge, 1e-4);
  // Short of the wall the full distance is reached.
  V_TraceChaseOrigin(angles, origin, 30, out);
  ExpectVec(out, {-30, 0, 100}, 1e-4, "short");
  EXPECT_NEAR(g_ObserverView.chaseDistance, 30, 1e-4);
  const std::vector<HostCall> traces = host.Calls("TraceLine");
  ASSERT_EQ(traces.size(), 2u);
  EXPECT_EQ(traces[0].args[7], HostInt(2));   // a point hull
  EXPECT_EQ(traces[0].args[8], HostInt(-1));  // nothing ignored
}

TEST_F(ChaseTraceTest, SameVectorInAndOutMeasuresFromTheOriginalPoint) {
  float v[3] = {0, 0, 100};
  V_TraceChaseOrigin(angles, v, kChaseDist, v);
  ExpectVec(v, {kAtWall, 0, 100}, 1e-4, "out");
  EXPECT_NEAR(g_ObserverView.chaseDistance, 50 - kNudge, 1e-4);
}

// Something stands between the eye and the wall, at x = -30 .. -20.
TEST_F(ChaseTraceTest, PassesThroughPlayersButNotBrushesOrUnknownEntities) {
  struct Case {
    const char* what;
    bool player;
    short solid;
    bool known;
    float x;
  };
  const Case kCases[] = {
      {"player", true, 3, true, kAtWall},
      {"item", false, 2, true, kAtWall},
      {"brush entity", false, 4, true, -20 + kNudge + 8},
      {"unknown entity", true, 3, false, -20 + kNudge + 8},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    world.Reset();
    world.AddBox({-60, -100, 0}, {-50, 100, 200});
    host.RemoveEntity(5);
    AddBlocker(5, c.player, c.solid, {-30, -16, 64}, {-20, 16, 136}, c.known);
    host.ClearCalls();
    float out[3];
    V_TraceChaseOrigin(angles, origin, kChaseDist, out);
    ExpectVec(out, {c.x, 0, 100}, 1e-4, "out");
    EXPECT_NEAR(g_ObserverView.chaseDistance, -(c.x - 8), 1e-4);
  }
}

TEST_F(ChaseTraceTest, PassesThroughAtMostSevenPlayers) {
  world.Reset();
  for (int i = 0; i < 10; ++i) {
    const float x = -10.0f - 8.0f * static_cast<float>(i);
    AddBlocker(10 + i, true, 3, {x - 4, -16, 64}, {x, 16, 136});
  }
  host.ClearCalls();
  float out[3];
  V_TraceChaseOrigin(angles, origin, 200, out);
  const std::vector<HostCall> traces = host.Calls("TraceLine");
  ASSERT_EQ(traces.size(), 8u);
  // Each trace starts where the last one stopped and ignores what it hit.
  EXPECT_NEAR(std::get<double>(traces[1].args[0]), -10 + kNudge, 1e-4);
  EXPECT_NE(traces[1].args[8], HostInt(-1));
  // The eighth player stops the camera.
  ExpectVec(out, {-66 + kNudge + 8, 0, 100}, 1e-4, "out");
}

// ---- the directed camera ------------------------------------------------------------------

// The local player's own entity: the server's director steers the camera,
// also with the automatic director on.
TEST_F(ObserverViewTest, DirectedCameraStartsCloseAndBacksAway) {
  for (const char* autoDirector : {"0", "1"}) {
    SCOPED_TRACE(autoDirector);
    host.SetCvar("spec_autodirector_internal", autoDirector);
    g_ObserverView = ObserverViewState();
    Set(host.Entity(kLocal).origin, {10, 20, 30});
    Set(g_ViewLastAngles, {90, 0, 0});  // already looking down, as it turns to without a second target
    g_ObserverView.frameTime = 0.5f;
    const float kDistances[] = {64, 112, 160, 168, 168};
    for (float d : kDistances) {
      float origin[3], angles[3];
      V_ComputeChaseView(kLocal, nullptr, origin, angles);
      ExpectVec(angles, {90, 0, 0}, 1e-4, "angles");
      ExpectVec(origin, {10, 20, 47 + d}, 1e-3, "origin");  // 17 above a player's origin
      EXPECT_NEAR(g_ObserverView.chaseDistance, d, 1e-3);
      EXPECT_FALSE(g_ObserverView.chaseReset);
    }
    V_RequestChaseReset();
    float origin[3], angles[3];
    // A zero origin is not believed: the last real one stands in.
    Set(host.Entity(kLocal).origin, {0, 0, 0});
    V_ComputeChaseView(kLocal, nullptr, origin, angles);
    ExpectVec(origin, {10, 20, 47 + 64}, 1e-3, "after reset");
  }
}

TEST_F(ObserverViewTest, DirectedCameraTurnsTowardsTheSecondTarget) {
  Set(host.Entity(kLocal).origin, {0, 0, 0.5f});
  Set(host.Entity(kSecond).origin, {0, 100, 0.5f});
  g_ObserverTarget2 = kSecond;
  g_ObserverView.frameTime = 10.0f;  // the turn completes in one frame
  float origin[3], angles[3];
  V_ComputeChaseView(kLocal, nullptr, origin, angles);
  ExpectVec(angles, {0, 90, 0}, 1e-4, "angles");
  ExpectVec(g_ViewLastAngles, {0, 90, 0}, 1e-4, "last angles");
  // Indices 1 and below name no second target: straight down again.
  for (int second : {1, -5}) {
    g_ObserverTarget2 = second;
    Set(g_ViewLastAngles, {0, 90, 0});
    V_ComputeChaseView(kLocal, nullptr, origin, angles);
    ExpectVec(angles, {90, 0, 0}, 1e-4, "no second");
  }
}

// A frame time from the engine that is negative or not a number neither
// turns the camera backwards nor loses it.
TEST_F(ObserverViewTest, BadFrameTimesKeepTheCameraWhereItWas) {
  g_ObserverMode = 1;
  g_ObserverTarget = kLocal;
  Set(host.Entity(kLocal).origin, {10, 20, 30});
  Set(g_ViewLastAngles, {80, 0, 0});
  for (float dt : {std::nanf(""), -1.0f}) {
    ViewParams p = params;
    p.frameTime = dt;
    V_ObserverView(&p);
    ExpectVec(p.viewAngles, {80, 0, 0}, 0, "angles");
    EXPECT_NEAR(g_ObserverView.chaseDistance, 64, 1e-3);
  }
}

// ---- the automatic cameras ------------------------------------------------------------------

TEST_F(ObserverViewTest, SingleTargetCameraFollowsTheDirectorFlags) {
  host.SetCvar("spec_autodirector_internal", "1");
  struct Case {
    const char* what;
    int flags;
    bool player, dead;
    float limit, height;
    V3 angles;  // the target's angles are (10, 90, 0)
  };
  const Case kCases[] = {
      {"plain", 0, true, false, 128, 17, {22.5f, 67.5f, 0}},
      {"below", 0x20, true, false, 96, 17, {-2.5f, 67.5f, 0}},
      {"far", 0x200, true, false, 256, 17, {32.5f, 67.5f, 0}},
      {"far below", 0x220, true, false, 192, 17, {-12.5f, 67.5f, 0}},
      {"behind, yaw plus", 0x90, true, false, 128, 17, {22.5f, -67.5f, 0}},
      {"dead", 0, true, true, 192, 2, {22.5f, 67.5f, 0}},
      {"dead below", 0x20, true, true, 144, 2, {-2.5f, 67.5f, 0}},
      {"dead far", 0x200, true, true, 256, 2, {32.5f, 67.5f, 0}},
      {"no player", 0, false, false, 128, 8, {22.5f, 67.5f, 0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    g_ObserverView = ObserverViewState();
    g_ObserverView.frameTime = 10.0f;  // the turn completes in one frame
    g_Hud.m_Spectator.m_DirectorFlags = c.flags;
    ClientEntity& target = host.Entity(kTarget);
    target.player = c.player ? 1 : 0;
    target.curState.solid = c.dead ? 0 : 3;
    std::memset(g_ViewLastAngles, 0, sizeof(g_ViewLastAngles));
    float origin[3], angles[3];
    V_ComputeChaseView(kTarget, nullptr, origin, angles);
    ExpectVec(angles, c.angles, 1e-4, "angles");
    ExpectVec(g_ViewLastAngles, c.angles, 1e-4, "last angles");
    EXPECT_NEAR(g_ObserverView.chaseDistance, c.limit, 1e-3);
    ExpectVec(origin, Behind({100, 200, 300 + c.height}, c.angles, c.limit), 2e-3, "origin");
  }
}

TEST_F(ObserverViewTest, AutomaticCameraKeepsTheCallersAnglesWhenTheSecondTargetIsGone) {
  host.SetCvar("spec_autodirector_internal", "1");
  g_ObserverTarget2 = 9;  // named, but the engine has no such entity
  g_ObserverView.frameTime = 0.5f;
  float origin[3];
  float angles[3] = {0, 180, 0};
  V_ComputeChaseView(kTarget, nullptr, origin, angles);
  ExpectVec(angles, {0, 180, 0}, 0, "angles");
  ExpectVec(g_ViewLastAngles, {0, 180, 0}, 0, "last angles");
  ExpectVec(origin, {228, 200, 317}, 1e-3, "origin");  // 128 behind the chest
  EXPECT_NEAR(g_ObserverView.chaseDistance, 128, 1e-3);
}

TEST_F(ObserverViewTest, ApproachTurnsTheShortWayAndSlowsNearTheGoal) {
  struct Case {
    float from, to, frameTime, out;
  };
  const Case kCases[] = {
      {5, 355, 1.0f, -5},            // through 0, reaching -5
      {5, 355, 0.01f, 5 - 1.2f / 9}, // 10 degrees left: a ninth of the step
      {355, 5, 0.01f, -5 + 1.2f / 9},
      {0, 90, 0.1f, 12},             // far away: the full 120 degrees per second
      {10, 10.005f, 0.0f, 10.005f},  // within 0.01: at the goal
      {170, -170, 1.0f, -170},       // 20 the short way round through 180
  };
  for (const Case& c : kCases) {
    g_ObserverView.frameTime = c.frameTime;
    float from[3] = {0, c.from, 0}, to[3] = {0, c.to, 0}, out[3];
    V_ApproachAngles(from, to, out, 120);
    EXPECT_NEAR(out[1], c.out, 1e-4) << c.from << " -> " << c.to << " in " << c.frameTime;
    EXPECT_LE(std::fabs(out[1]), 180.0f);
  }
  float a[3] = {350, 0, 10}, b[3] = {10, 30, -10};
  EXPECT_NEAR(V_LargestAngleDelta(a, b), 30, 1e-4);
  EXPECT_EQ(a[0], -10);  // normalised in place
}

// Two targets: the camera locks when the view between them moves by less
// than 5 degrees and holds until it has moved 35.
TEST_F(ObserverViewTest, TwoTargetCameraLocksAndHolds) {
  host.SetCvar("spec_autodirector_internal", "1");
  ClientEntity& first = host.Entity(kTarget);
  Set(first.origin, {0, 0, 0});
  ClientEntity& second = host.Entity(kSecond);
  second.player = 1;
  second.curState.solid = 3;
  g_ObserverTarget2 = kSecond;
  auto placeSecond = [&](double degrees) {
    const double r = degrees * kPi / 180.0;
    Set(second.origin, {static_cast<float>(100 * std::cos(r)), static_cast<float>(100 * std::sin(r)), 0});
  };
  // Looking from the first to the second, tipped by 12.5 and turned by -22.5.
  auto goal = [](float yaw) { return V3{12.5f, yaw - 22.5f, 0}; };
  float origin[3], angles[3];

  g_ObserverView.chaseReset = false;
  g_ObserverView.chaseDistance = 4096;  // far: the limit of 128 holds
  g_ObserverView.frameTime = 0.01f;
  placeSecond(0);
  Set(g_ViewLastAngles, {12.5f, -12.5f, 0});  // 10 degrees off: free, turning slowly
  V_ComputeChaseView(kTarget, nullptr, origin, angles);
  EXPECT_EQ(g_ObserverView.lockState, 2);
  EXPECT_GT(angles[1], -12.5f - 1.0f);
  EXPECT_LT(angles[1], -12.5f);

  Set(g_ViewLastAngles, {12.5f, -19.5f, 0});  // 3 off: locks onto the goal at once
  V_ComputeChaseView(kTarget, nullptr, origin, angles);
  EXPECT_EQ(g_ObserverView.lockState, 1);
  ExpectVec(angles, goal(0), 1e-4, "locked");

  placeSecond(30);  // 30 degrees on: still locked, the camera holds still
  V_ComputeChaseView(kTarget, nullptr, origin, angles);
  EXPECT_EQ(g_ObserverView.lockState, 1);
  ExpectVec(angles, goal(0), 1e-4, "held");

  placeSecond(36);  // 36: free again, turning towards the goal
  V_ComputeChaseView(kTarget, nullptr, origin, angles);
  EXPECT_EQ(g_ObserverView.lockState, 2);
  EXPECT_GT(angles[1], goal(0)[1]);
  EXPECT_LT(angles[1], goal(36)[1]);
  ExpectVec(origin, Behind({0, 0, 17}, {angles[0], angles[1], angles[2]}, 128), 2e-3, "origin");
}

TEST_F(ObserverViewTest, TwoTargetCameraRisesWhenForcedClose) {
  host.SetCvar("spec_autodirector_internal", "1");
  Set(host.Entity(kTarget).origin, {0, 0, 0});
  ClientEntity& second = host.Entity(kSecond);
  Set(second.origin, {100, 0, 0});
  g_ObserverTarget2 = kSecond;
  g_ObserverView.frameTime = 0.01f;
  // A wall about 40 units back along the camera's line (it looks along yaw -22.5).
  const V3 a{12.5f, -22.5f, 0};
  world.AddBox({-60, -100, -200}, {-36, 100, 200});
  RefreshRecord();
  float origin[3], angles[3];
  V_ComputeChaseView(kTarget, nullptr, origin, angles);  // after a reset: the goal at once
  ExpectVec(angles, a, 1e-4, "angles");
  const float d = g_ObserverView.chaseDistance;
  ASSERT_LT(d, 64);
  const V3 reached = Behind({0, 0, 17}, a, d);
  EXPECT_NEAR(origin[2], reached[2] + (1 - d / 64) * 16, 1e-3);
}

// ---- the in-eye view ---------------------------------------------------------------------------

TEST_F(ObserverViewTest, InEyeViewPlacesTheEyeByStance) {
  struct Case {
    const char* what;
    short solid;
    int hull;
    float dz, roll;
  };
  const Case kCases[] = {
      {"dead", 0, 0, -8, 80},
      {"ducked", 3, 1, 12, 0},
      {"standing", 3, 0, 28, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ClientEntity& target = host.Entity(kTarget);
    target.curState.solid = c.solid;
    target.curState.useHull = c.hull;
    float origin[3], angles[3];
    V_ComputeInEyeView(kTarget, origin, angles);
    ExpectVec(origin, {100, 200, 300 + c.dz}, 0, "origin");
    ExpectVec(angles, {-30, 90, c.roll}, 0, "angles");
  }
  Set(g_SpectatorJumpOrigin, {5, 6, 7});
  Set(g_SpectatorJumpAngles, {1, 2, 3});
  float origin[3] = {9, 9, 9}, angles[3] = {8, 8, 8};
  V_ComputeInEyeView(0, origin, angles);
  ExpectVec(origin, {5, 6, 7}, 0, "no target");
  ExpectVec(angles, {1, 2, 3}, 0, "no target");
  Set(origin, {9, 9, 9});
  V_ComputeInEyeView(77, origin, angles);  // no such entity: nothing changes
  ExpectVec(origin, {9, 9, 9}, 0, "missing");
}

// On a watch-only connection the engine knows nothing of the watched player's
// eyes: the view puts them into the record, estimates its velocity and shows
// its weapon.
TEST_F(ObserverViewTest, WatchOnlyInEyeViewShowsTheTargetsWeapon) {
  HostStudio& studio = host.StudioHost();
  const int worldModel = studio.AddModel("models/p_ak47.mdl", {});
  const int viewModel = studio.AddModel("models/v_ak47.mdl", {});
  host.spectateOnly = 1;
  ClientEntity& target = host.Entity(kTarget);
  target.curState.weaponModel = worldModel;
  target.curState.msgTime = 2.0f;
  target.prevState.msgTime = 1.5f;
  Set(target.curState.origin, {100, 200, 300});
  Set(target.prevState.origin, {150, 200, 300});  // previous minus current, over 0.5 s
  host.ViewModel().curState.frame = 99;
  host.SetCvar("cl_bob", "0");
  params.onGround = 0;  // no step smoothing of the jump to the target's eyes
  g_ObserverMode = 4;
  g_ObserverTarget = kTarget;
  for (int frame = 0; frame < 2; ++frame) {
    ViewParams p = params;
    V_ObserverView(&p);
    EXPECT_EQ(p.health, 1);
    ExpectVec(p.simOrigin, {100, 200, 328}, 0, "the target's eyes");
    EXPECT_NEAR(p.simVelocity[0], frame == 0 ? 10 : 19, 1e-4);  // 100 smoothed by 0.1
    ExpectVec(p.viewOrigin, {100 + kNudge, 200 + kNudge, 345 + kNudge}, 1e-2, "eye");
  }
  EXPECT_EQ(host.Calls("WeaponAnimation").size(), 1u);  // only when the weapon changes
  const ClientEntity& vm = host.ViewModel();
  EXPECT_EQ(vm.model, studio.ModelByIndex(viewModel));
  EXPECT_EQ(vm.curState.modelIndex, viewModel);
  EXPECT_EQ(vm.curState.frame, 0);
  EXPECT_EQ(vm.index, kTarget);

  target.curState.weaponModel = 0;  // no weapon: no weapon model
  ViewParams p = params;
  V_ObserverView(&p);
  EXPECT_EQ(host.ViewModel().model, nullptr);
  EXPECT_EQ(host.Calls("WeaponAnimation").size(), 1u);
}

// With no one left to watch the in-eye view of a watch-only connection looks
// from the jump position, alive, and no longer shows the last target's weapon.
TEST_F(ObserverViewTest, WatchOnlyInEyeViewWithoutTargetLooksFromTheJumpPosition) {
  HostStudio& studio = host.StudioHost();
  host.Entity(kTarget).curState.weaponModel = studio.AddModel("models/p_ak47.mdl", {});
  studio.AddModel("models/v_ak47.mdl", {});
  host.Entity(0);  // the world
  host.spectateOnly = 1;
  host.SetCvar("cl_bob", "0");
  params.onGround = 0;
  params.health = 0;
  Set(g_SpectatorJumpOrigin, {5, 6, 7});
  Set(g_SpectatorJumpAngles, {1, 2, 3});
  g_ObserverMode = 4;
  g_ObserverTarget = kTarget;
  ViewParams p = params;
  V_ObserverView(&p);
  ASSERT_NE(host.ViewModel().model, nullptr);

  g_ObserverTarget = 0;
  p = params;
  V_ObserverView(&p);
  EXPECT_EQ(p.health, 1);
  ExpectVec(p.simOrigin, {5, 6, 7}, 0, "jump origin");
  ExpectVec(p.viewOrigin, {5 + kNudge, 6 + kNudge, 24 + kNudge}, 1e-4, "eye");
  ExpectVec(p.viewAngles, {1, 2, 3}, 1e-4, "jump angles");
  ExpectVec(p.clientViewAngles, {20, 45, 0}, 0, "client angles restored");
  EXPECT_EQ(host.ViewModel().model, nullptr);
}

TEST_F(ObserverViewTest, ViewModelIndexTurnsThePlayerModelIntoTheViewModel) {
  HostStudio& studio = host.StudioHost();
  const int ak = studio.AddModel("models/p_ak47.mdl", {});
  const int nested = studio.AddModel("models/p_x/p_y.mdl", {});
  const int worldOnly = studio.AddModel("models/w_c4.mdl", {});
  const int shield = studio.AddModel("models/shield/p_shield_deagle.mdl", {});
  struct Case {
    int index;
    const char* viewModel;  // null: no lookup, index 0
  };
  const Case kCases[] = {
      {ak, "models/v_ak47.mdl"},
      {nested, "models/v_x/p_y.mdl"},  // only the first "/p_"
      {shield, "models/shield/v_shield_deagle.mdl"},
      {worldOnly, nullptr},
      {0, nullptr},
      {999, nullptr},
  };
  for (const Case& c : kCases) {
    host.ClearCalls();
    const int index = V_ViewModelIndexForWeapon(c.index);
    const std::vector<HostCall> lookups = host.Calls("FindModelIndex");
    if (c.viewModel == nullptr) {
      EXPECT_EQ(index, 0) << c.index;
      EXPECT_TRUE(lookups.empty()) << c.index;
    } else {
      ASSERT_EQ(lookups.size(), 1u) << c.viewModel;
      EXPECT_EQ(lookups[0].args[0], HostText(c.viewModel));
      EXPECT_EQ(index, host.ModelIndex(c.viewModel));
    }
  }
}

// ---- the map cameras ------------------------------------------------------------------------------

TEST_F(ObserverViewTest, MapFreeCameraLooksDownOnTheMapAtItsZoom) {
  CHudSpectator& spec = g_Hud.m_Spectator;
  Set(spec.m_MapOrigin, {100, -200, 450});
  struct Case {
    float clientPitch, zoom;
    float pitch, back;
  };
  const Case kCases[] = {
      {90, 1, 90, 4096},     // straight down
      {-90, 1, 12.5f, 4096}, // the flattest view
      {0, 2, 51.25f, 2048},
      {0, 0, 51.25f, 4096},  // a zoom of 0 or less counts as 1
      {0, -3, 51.25f, 4096},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.zoom);
    spec.m_Zoom = c.zoom;
    const float client[3] = {c.clientPitch, 30, 5};
    float origin[3], angles[3];
    V_MapFreeCamera(client, origin, angles);
    ExpectVec(angles, {c.pitch, 30, 5}, 1e-4, "angles");
    const V3 a{c.pitch, 30, 5};
    ExpectVec(origin, Behind({100, -200, (90 - c.pitch) / 90 * 450}, a, c.back), 2e-2, "origin");
  }
}

TEST_F(ObserverViewTest, MapChaseCameraFollowsTheTarget) {
  CHudSpectator& spec = g_Hud.m_Spectator;
  Set(spec.m_MapOrigin, {-1000, -1000, 900});
  struct Case {
    const char* what;
    int target;
    const char* autoDirector;
    float clientPitch;
    float pitch;
    V3 over;  // the point the camera backs away from, before the height scaling
  };
  const Case kCases[] = {
      {"straight down", kTarget, "0", 90, 90, {100, 200, 300}},
      {"flattest", kTarget, "0", -90, 12.5f, {100, 200, 300}},
      {"director", kTarget, "1", 0, 45, {100, 200, 300}},
      {"no target", 0, "0", 0, 51.25f, {9, 9, 9}},              // keeps the origin it holds
      {"missing target", 77, "0", 0, 51.25f, {-1000, -1000, 900}},  // over the map's origin
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    host.SetCvar("spec_autodirector_internal", c.autoDirector);
    const float client[3] = {c.clientPitch, 60, 7};
    float origin[3] = {9, 9, 9}, angles[3];
    V_MapChaseCamera(c.target, client, origin, angles);
    const V3 a{c.pitch, c.autoDirector[0] == '1' ? angles[1] : 60, 0};
    ExpectVec(angles, a, 1e-3, "angles");
    const V3 over{c.over[0], c.over[1], (90 - c.pitch) / 90 * c.over[2]};
    ExpectVec(origin, Behind(over, a, 1536), 1e-2, "origin");
  }
}

// ---- the third-person view ------------------------------------------------------------------------

TEST_F(ObserverViewTest, ThirdPersonViewBacksAwayBehindThePlayer) {
  g_CamThirdPerson = 1;
  Set(g_CamOffset, {30, 90, 64});
  Set(params.simOrigin, {0, 0, 0});
  Set(params.viewHeight, {0, 0, 28});
  Set(params.clientViewAngles, {5, 10, 0});
  Set(params.punchAngles, {1, 1, 0});
  Set(g_ViewOrigin, {7, 7, 7});
  params.smoothing = 1;
  V_CalcRefdef(&params);
  const V3 camera{30, 90, 0};
  // The camera offset and then cl_chasedist further back, nothing in the way.
  ExpectVec(params.viewOrigin, Behind({kNudge, kNudge, 28 + kNudge}, camera, 64 + kChaseDist), 2e-3,
            "origin");
  ExpectVec(params.viewAngles, camera, 0, "angles");
  ExpectVec(g_ViewAngles, {6, 11, 0}, 1e-5, "the view's own angles");
  ExpectVec(g_ViewLastAngles, {6, 11, 0}, 1e-5, "last angles");
  ExpectVec(g_ViewOrigin, {7, 7, 7}, 0, "g_ViewOrigin keeps its value");
  const ClientEntity& player = host.Entity(kLocal);
  EXPECT_EQ(player.angles[0], -10);
  EXPECT_EQ(player.curState.angles[0], -10);
  EXPECT_EQ(player.prevState.angles[0], -10);
  EXPECT_EQ(player.prevAngles[0], -10);
}

// A step up of 30 with a step size of 10: the eye first stays 10 below, then
// follows at 150 units per second; the first-person view keeps its own state.
TEST_F(ObserverViewTest, ThirdPersonStepSmoothingHasItsOwnStateAndLimit) {
  g_CamThirdPerson = 1;
  Set(g_CamOffset, {90, 0, 0});  // straight down from above: the height shows directly
  host.SetCvar("cl_chasedist", "0");
  world.moveVars.stepSize = 10;
  Set(params.simOrigin, {0, 0, 0});
  Set(params.viewHeight, {0, 0, 0});
  auto frame = [&](float z, float dt) {
    params.simOrigin[2] = z;
    params.time += dt;
    V_CalcRefdef(&params);
    return params.viewOrigin[2] - kNudge - z;
  };
  g_CamThirdPerson = 0;
  EXPECT_NEAR(frame(0, 0.1f), 0, 1e-4);  // the first-person view settles too
  g_CamThirdPerson = 1;
  EXPECT_NEAR(frame(0, 0.0f), 0, 1e-4);
  EXPECT_NEAR(frame(30, 0.01f), -10, 1e-4);
  EXPECT_NEAR(frame(30, 0.02f), -7, 1e-4);
  // The first-person view never saw the step: its own limit of 18 applies.
  g_CamThirdPerson = 0;
  params.time += 0.01f;
  V_CalcRefdef(&params);
  EXPECT_NEAR(params.viewOrigin[2] - kNudge - 30, -18, 1e-4);
}

TEST_F(ObserverViewTest, ThirdPersonViewWithoutPlayerOrMoveVarsStillPlacesTheEye) {
  g_CamThirdPerson = 1;
  host.RemoveEntity(kLocal);
  params.moveVars = nullptr;
  Set(g_CamOffset, {0, 0, 10});
  V_CalcRefdef(&params);
  ExpectVec(params.viewOrigin, {1 + kNudge - 10 - kChaseDist, 2 + kNudge, 20 + kNudge}, 1e-3, "origin");
}

}  // namespace
