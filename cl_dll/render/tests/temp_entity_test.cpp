// The temporary-entity update of the built module over a pool the stand-in
// owns: expiry and the free-list relinking, fading, the motion kinds, sprite
// frames, collisions in the stand-in's movement world, think and hit
// callbacks, flicker lights, and records of random bytes and NaN values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "engine_host.h"
#include "host_hooks.h"
#include "host_world.h"

namespace {

constexpr double kGravity = 800.0;

class TempEntities : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Load());
    host.Bind();
    // Drops what loading and binding logged, so that the call counts in the tests start from zero.
    host.ClearCalls();
  }
  // A trap during any step fails the test here, even when all its own checks passed.
  void TearDown() override { EXPECT_EQ(host.TrapCount(), 0); }

  // A live entity of the pool, drawn, with a velocity.
  TempEntity& Spawn(int flags, float vx = 0, float vy = 0, float vz = 0) {
    // New records go to the front of the active list, so the first spawn has pool index 0 but is
    // walked last. The pool has eight records, and a test must not spawn more than that.
    TempEntity* te = pool.Alloc();
    EXPECT_NE(te, nullptr);
    te->flags = flags;
    // The tests that spawn keep their clock near 10 or below, so an entity lives on unless the
    // test lowers this time or the update ends it.
    te->dieTime = 100.0f;
    // The velocity lives in the baseline's origin, in units per second; the position is
    // entity.origin.
    te->entity.baseline.origin[0] = vx;
    te->entity.baseline.origin[1] = vy;
    te->entity.baseline.origin[2] = vz;
    return *te;
  }
  void Update(double frameTime, double clientTime) {
    pool.Update(host, frameTime, clientTime, kGravity);
  }

  EngineHost host;
  HostTempEntities pool{8};
};

// Comparing the total with the GetViewAngles count makes any other engine call fail the test,
// including the trace preparation that a filled list needs.
TEST_F(TempEntities, AnEmptyActiveListPreparesNothing) {
  host.ClearCalls();
  Update(0.1, 10.0);
  // Only the view angles for the particle manager are asked for.
  EXPECT_EQ(host.Calls().size(), host.Calls("GetViewAngles").size());
  EXPECT_EQ(pool.FreeOrder().size(), 8u);
}

// Expiry is tested at the head of the list (3) and between two live entities (1), since unlinking
// differs: one changes the head, the other the next pointer of the entity before it.
TEST_F(TempEntities, ExpiredEntitiesGoToTheFreeListInTheSameWalk) {
  Spawn(0);                      // pool 0
  Spawn(0).dieTime = 9.0f;       // pool 1: expired
  Spawn(0);                      // pool 2
  Spawn(0).dieTime = 9.5f;       // pool 3: expired
  ASSERT_EQ(pool.ActiveOrder(), (std::vector<int>{3, 2, 1, 0}));
  Update(0.1, 10.0);
  EXPECT_EQ(pool.ActiveOrder(), (std::vector<int>{2, 0}));
  // The walk meets 3 before 1 and puts each freed record at the front of the free list, so 1 ends
  // up ahead of 3, followed by the records that were never used.
  EXPECT_EQ(pool.FreeOrder(), (std::vector<int>{1, 3, 4, 5, 6, 7}));
  // The traces are prepared once and released at the end.
  EXPECT_EQ(host.Calls("SetupPlayerPrediction").size(), 1u);
  EXPECT_EQ(host.Calls("PushMoveStates").size(), 1u);
  EXPECT_EQ(host.Calls("PopMoveStates").size(), 1u);
  EXPECT_EQ(host.Calls("SetSolidPlayers").at(0).args, (std::vector<HostArg>{HostInt(-1)}));
  EXPECT_EQ(host.Calls("AddVisibleEntity").size(), 2u);

  // The head of the list expiring moves the engine's head pointer.
  pool.At(2).dieTime = 0.0f;
  Update(0.1, 10.0);
  EXPECT_EQ(pool.ActiveOrder(), (std::vector<int>{0}));
  EXPECT_EQ(pool.FreeOrder().front(), 2);
}

// An entity that fades outlives its dieTime. Its amount is the baseline's times 1 - (time -
// dieTime) x fadeSpeed: at 10.0 that is 200 x (1 - 0.5) = 100.
TEST_F(TempEntities, FadingEntitiesLoseTheirRenderAmount) {
  TempEntity& te = Spawn(0x80);
  te.dieTime = 9.5f;
  te.fadeSpeed = 1.0f;
  te.entity.baseline.renderAmount = 200;
  Update(0.1, 10.0);
  // A normal render mode would ignore the amount, so the fade switches it to 2.
  EXPECT_EQ(te.entity.curState.renderMode, 2);
  EXPECT_EQ(te.entity.curState.renderAmount, 100);
  EXPECT_EQ(pool.ActiveOrder(), (std::vector<int>{0}));
  EXPECT_EQ(host.Calls("AddVisibleEntity").size(), 1u);

  // A render mode other than normal is kept.
  te.entity.curState.renderMode = 5;
  Update(0.1, 10.25);
  EXPECT_EQ(te.entity.curState.renderMode, 5);
  // 200 x (1 - 0.75) = 50. The amount is worked out from the baseline again; scaling the 100 of
  // the last update would give 25.
  EXPECT_EQ(te.entity.curState.renderAmount, 50);

  // One second past dieTime at speed 1 the factor is 0, and the entity is freed in the same
  // update.
  Update(0.1, 10.5);
  EXPECT_EQ(te.entity.curState.renderAmount, 0);
  EXPECT_TRUE(pool.ActiveOrder().empty());
}

// One frame of half a second at time 4 moves an entity of each kind, so each expected value below
// can be worked out by hand.
TEST_F(TempEntities, MotionKinds) {
  TempEntity& plain = Spawn(0, 10, 20, 30);
  TempEntity& gravity = Spawn(0x2, 0, 0, 100);
  TempEntity& slow = Spawn(0x8, 0, 0, 100);
  TempEntity& sine = Spawn(0x1, 10, 20, 30);
  // The sine motion keeps its straight path in x and y and adds the swing to the drawn origin
  // alone, so the swing never builds up in the path.
  sine.x = 1.0f;
  sine.y = 2.0f;
  sine.entity.prevState.frame = 2.0f;
  sine.entity.curState.frameRate = 3.0f;
  TempEntity& spiral = Spawn(0x400, 10, 20, 30);
  TempEntity& rotate = Spawn(0x4);
  rotate.entity.baseline.angles[1] = 90.0f;
  rotate.entity.angles[1] = 10.0f;

  Update(0.5, 4.0);
  EXPECT_EQ(plain.entity.origin[0], 5.0f);
  EXPECT_EQ(plain.entity.origin[2], 15.0f);
  // The move uses the speed from before gravity: 100 x 0.5 = 50. Applying gravity first would give
  // -300 x 0.5 = -150.
  EXPECT_EQ(gravity.entity.origin[2], 50.0f);
  EXPECT_EQ(gravity.entity.baseline.origin[2], 100.0f - 0.5f * 800.0f);
  // Slow gravity is half the normal pull: 0.5 x 0.5 x 800 = 200 off the speed.
  EXPECT_EQ(slow.entity.baseline.origin[2], 100.0f - 0.25f * 800.0f);
  EXPECT_EQ(sine.x, 6.0f);
  EXPECT_EQ(sine.y, 12.0f);
  // The straight path reaches 1 + 10 x 0.5 = 6. The z speed serves as the phase, prevState.frame
  // as the rate, and the swing is ten times the frame rate, 30.
  EXPECT_FLOAT_EQ(sine.entity.origin[0], 6.0f + std::sin(30.0f + 4.0f * 2.0f) * 30.0f);
  // The y swing has a fixed rate of 5.5, a phase shift of 0.7 and eight times the frame rate as
  // its width, 24.
  EXPECT_FLOAT_EQ(sine.entity.origin[1], 12.0f + std::sin(30.0f + 4.0f * 5.5f + 0.7f) * 24.0f);
  EXPECT_EQ(sine.entity.origin[2], 15.0f);
  // The record's address is the spiral's phase. It has to pass through the same conversion to
  // float here, since rounding a large address changes the sine.
  const float p = static_cast<float>(reinterpret_cast<std::uintptr_t>(&spiral));
  EXPECT_FLOAT_EQ(spiral.entity.origin[0], 5.0f + 8.0f * std::sin(4.0f * 20.0f + p));
  EXPECT_FLOAT_EQ(spiral.entity.origin[1], 10.0f + 4.0f * std::sin(4.0f * 30.0f + p));
  EXPECT_EQ(spiral.entity.origin[2], 15.0f);
  // baseline.angles holds the turning speed: 10 + 90 x 0.5 = 55. The previous angles get the same
  // value.
  EXPECT_EQ(rotate.entity.angles[1], 55.0f);
  EXPECT_EQ(rotate.entity.prevAngles[1], 55.0f);
  // The position before the move is kept for the trail and the traces.
  EXPECT_EQ(plain.entity.prevState.origin[0], 0.0f);
}

// The position is the player's origin plus the offset, 50 + 8 = 58 in z. The entity's own velocity
// of 10 adds nothing, or x would be 101.
TEST_F(TempEntities, AttachedEntitiesFollowTheirPlayer) {
  ClientEntity& player = host.Entity(3);
  player.origin[0] = 100.0f;
  player.origin[2] = 50.0f;
  TempEntity& te = Spawn(0x8000, 10, 10, 10);
  te.clientIndex = 3;
  te.offset[2] = 8.0f;
  Update(0.1, 10.0);
  EXPECT_EQ(te.entity.origin[0], 100.0f);
  EXPECT_EQ(te.entity.origin[2], 58.0f);

  // A player that is gone ends what was attached to it: not drawn, then freed.
  host.RemoveEntity(3);
  host.ClearCalls();
  Update(0.1, 10.1);
  EXPECT_TRUE(host.Calls("AddVisibleEntity").empty());
  // Ending an attached entity takes two walks: the first finds the player missing, and the second
  // is the one the test relies on to free the record.
  Update(0.1, 10.2);
  EXPECT_TRUE(pool.ActiveOrder().empty());
}

// All four sprites go from frame 3.5 by 10 x 0.1 to 4.5, which passes frameMax and wraps to 0.5.
// They differ in what happens after that.
TEST_F(TempEntities, SpriteFrames) {
  TempEntity& once = Spawn(0x100);
  once.frameMax = 4.0f;
  once.entity.curState.frameRate = 10.0f;
  once.entity.curState.frame = 3.5f;
  TempEntity& loop = Spawn(0x100 | 0x10000, 1, 0, 0);
  loop.frameMax = 4.0f;
  loop.entity.curState.frameRate = 10.0f;
  loop.entity.curState.frame = 3.5f;
  TempEntity& hold = Spawn(0x100 | 0x100000 | 0x2, 1, 0, 0);
  hold.frameMax = 4.0f;
  hold.entity.curState.frameRate = 10.0f;
  hold.entity.curState.frame = 3.5f;
  // No frame rate is set for this one: its flag steps the frame at a fixed 10 per second.
  TempEntity& cycle = Spawn(0x800);
  cycle.frameMax = 4.0f;
  cycle.entity.curState.frame = 3.5f;

  Update(0.1, 10.0);
  EXPECT_FLOAT_EQ(once.entity.curState.frame, 0.5f);
  EXPECT_EQ(once.dieTime, 10.0f);  // a sprite played once dies at its end
  EXPECT_FLOAT_EQ(loop.entity.curState.frame, 0.5f);
  EXPECT_EQ(loop.dieTime, 100.0f);
  EXPECT_FLOAT_EQ(hold.entity.curState.frame, 0.5f);
  EXPECT_EQ(hold.dieTime, 100.0f);
  // Gravity is set on this entity, yet its speed is still 0: the update left it before reaching
  // motion and drawing.
  EXPECT_EQ(hold.entity.baseline.origin[2], 0.0f);  // the rest of its update waits
  EXPECT_FLOAT_EQ(cycle.entity.curState.frame, 0.5f);
  // Only the looping and the cycling sprites were drawn.
  std::vector<HostArg> drawn;
  for (const HostCall& c : host.Calls("AddVisibleEntity")) drawn.push_back(c.args[0]);
  // The drawn entities are logged by pool index in walk order, newest first, so the cycling sprite
  // (3) comes before the looping one (1).
  EXPECT_EQ(drawn, (std::vector<HostArg>{HostInt(3), HostInt(1)}));
}

// baseline.scale holds the time of the next burst and baseline.frameRate the countdown. Each burst
// with countdown left sets dieTime to half a second ahead; 0.25 lasts for two of these, and the
// third burst ends it.
TEST_F(TempEntities, SparkShowerKeepsItselfAlive) {
  TempEntity& te = Spawn(0x20000);
  te.entity.baseline.frameRate = 0.25f;
  te.entity.baseline.scale = 0.0f;
  te.entity.origin[0] = 7.0f;
  Update(0.05, 10.0);
  EXPECT_EQ(te.dieTime, 10.5f);
  EXPECT_EQ(te.entity.baseline.scale, 10.1f);
  const std::vector<HostCall> sparks = host.Calls("SparkEffect");
  ASSERT_EQ(sparks.size(), 1u);
  EXPECT_EQ(sparks[0].args, (std::vector<HostArg>{HostFloat(7), HostFloat(0), HostFloat(0),
                                                  HostInt(8), HostInt(-200), HostInt(200)}));
  Update(0.05, 10.05);  // before the next spark time
  EXPECT_EQ(host.Calls("SparkEffect").size(), 1u);
  Update(0.05, 10.15);
  EXPECT_EQ(host.Calls("SparkEffect").size(), 2u);
  EXPECT_EQ(te.dieTime, 10.65f);
  Update(0.05, 10.3);  // the countdown reaches 0
  EXPECT_EQ(host.Calls("SparkEffect").size(), 3u);
  // The last burst sets dieTime to the current time instead of extending it, so the next update
  // frees the entity.
  EXPECT_EQ(te.dieTime, 10.3f);
  Update(0.05, 10.35);
  EXPECT_TRUE(pool.ActiveOrder().empty());
}

TEST_F(TempEntities, BouncingShellComesToRestOnTheFloor) {
  HostWorld world;
  world.AddBox({-512, -512, -16}, {512, 512, 0});
  TempEntity& te = Spawn(0x2 | 0x4 | 0x20 | 0x10, 0, 0, -100);
  // With a factor of 1 a normal bounce would lose little, so the zero speed below has to come from
  // the shell coming to rest.
  te.bounceFactor = 1.0f;
  te.hitSound = 1;
  // At -100 the shell would move 10 units in this frame, from 4 to -6, and so crosses the floor at
  // 0.
  te.entity.origin[2] = 4.0f;
  te.entity.angles[0] = 30.0f;
  te.entity.angles[1] = 40.0f;
  te.entity.angles[2] = 50.0f;
  te.entity.baseline.angles[0] = 100.0f;
  host.ClearCalls();
  Update(0.1, 10.0);
  const std::vector<HostCall> traces = host.Calls("PlayerTrace");
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_EQ(traces[0].args[6], HostInt(10));  // studio box, world only
  EXPECT_EQ(host.Calls("SetTraceHull").at(0).args, (std::vector<HostArg>{HostInt(2)}));
  // -100 lies within three gravity steps (3 x -80): the shell lies flat.
  EXPECT_EQ(te.flags & (0x2 | 0x4 | 0x8 | 0x10 | 0x20), 0);
  EXPECT_EQ(te.entity.angles[0], 0.0f);
  EXPECT_EQ(te.entity.angles[2], 0.0f);
  // The yaw is damped but not mirrored, as there is no bounce: 40 x 0.9 = 36.
  EXPECT_EQ(te.entity.angles[1], 40.0f * 0.9f);
  EXPECT_EQ(te.entity.baseline.origin[2], 0.0f);
  // Put back to where the trace stopped, 1/32 above the floor.
  EXPECT_NEAR(te.entity.origin[2], 0.03125f, 1e-4f);
  const std::vector<HostCall> sounds = host.Calls("TempEntSound");
  ASSERT_EQ(sounds.size(), 1u);
  // The second value is the damping, which is 0 for a shell that has come to rest.
  EXPECT_EQ(sounds[0].args, (std::vector<HostArg>{HostInt(0), HostFloat(0)}));
  // Resting, it no longer traces or falls.
  host.ClearCalls();
  Update(0.1, 10.1);
  EXPECT_TRUE(host.Calls("PlayerTrace").empty());
}

// Both entities fall 100 units in this frame, from 50 towards -50, and hit the floor about half
// way.
TEST_F(TempEntities, FastHitsBounceAndCollisionKillEnds) {
  HostWorld world;
  world.AddBox({-512, -512, -16}, {512, 512, 0});
  TempEntity& bounce = Spawn(0x20, 0, 0, -1000);
  bounce.bounceFactor = 0.5f;
  bounce.entity.origin[2] = 50.0f;
  bounce.entity.angles[1] = 20.0f;
  TempEntity& kill = Spawn(0x20 | 0x4000 | 0x80, 0, 0, -1000);
  kill.entity.origin[2] = 50.0f;
  kill.bounceFactor = 1.0f;
  Update(0.1, 10.0);
  // Reflected on the floor and damped; the yaw is mirrored and the angles damped.
  EXPECT_EQ(bounce.entity.baseline.origin[2], 500.0f);
  EXPECT_FLOAT_EQ(bounce.entity.angles[1], -20.0f * 0.9f);
  EXPECT_NEAR(bounce.entity.origin[2], 0.0f, 0.1f);
  EXPECT_EQ(kill.dieTime, 10.0f);
  // The fade flag has to go as well: with it set, the entity would outlive its new dieTime while
  // fading out.
  EXPECT_EQ(kill.flags & 0x80, 0);
  // The entity dies on the hit, so its velocity is not reflected.
  EXPECT_EQ(kill.entity.baseline.origin[2], -1000.0f);
}

// Both entities belong to player 5 and drop from 20 to 10 through a box whose top is at 16. The
// boxes differ only in place and in the player they belong to.
TEST_F(TempEntities, CollideAllIgnoresItsOwnPlayer) {
  HostWorld world;
  const int mine = world.AddEntity(5, true);
  const int theirs = world.AddEntity(6, true);
  world.AddBox({-8, -8, 0}, {8, 8, 16}, kHostSolid, "", mine);
  world.AddBox({92, -8, 0}, {108, 8, 16}, kHostSolid, "", theirs);
  TempEntity& own = Spawn(0x1000, 0, 0, -100);
  own.clientIndex = 5;
  own.entity.origin[2] = 20.0f;
  own.bounceFactor = 1.0f;
  TempEntity& other = Spawn(0x1000, 0, 0, -100);
  other.clientIndex = 5;
  other.entity.origin[0] = 100.0f;
  other.entity.origin[2] = 20.0f;
  other.bounceFactor = 1.0f;
  Update(0.1, 10.0);
  EXPECT_EQ(host.Calls("PlayerTrace").at(0).args[6], HostInt(2));
  EXPECT_EQ(own.entity.baseline.origin[2], -100.0f);   // passes through its own player
  EXPECT_EQ(other.entity.baseline.origin[2], 100.0f);  // bounces off another
}

// The callbacks are plain function pointers and cannot capture, so they report through these
// globals. The test resets the counters first, since they outlive a single run.
int g_Hits = 0;
int g_Thinks = 0;
float g_ThinkArgs[2] = {};

TEST_F(TempEntities, HitAndThinkCallbacks) {
  HostWorld world;
  world.AddBox({-512, -512, -16}, {512, 512, 0});
  g_Hits = g_Thinks = 0;
  TempEntity& te = Spawn(0x20 | 0x80000, 0, 0, -1000);
  te.entity.origin[2] = 50.0f;
  te.hitCallback = +[](TempEntity*, TraceResult* tr) {
    ++g_Hits;
    EXPECT_LT(tr->fraction, 1.0f);
  };
  te.thinkCallback = +[](TempEntity*, float frameTime, float clientTime) {
    ++g_Thinks;
    g_ThinkArgs[0] = frameTime;
    g_ThinkArgs[1] = clientTime;
  };
  // The think flag without a callback must be skipped, not called through null.
  TempEntity& thinkless = Spawn(0x80000);
  thinkless.thinkCallback = nullptr;
  Update(0.1, 10.0);
  EXPECT_EQ(g_Hits, 1);
  EXPECT_EQ(g_Thinks, 1);
  EXPECT_EQ(g_ThinkArgs[0], 0.1f);
  EXPECT_EQ(g_ThinkArgs[1], 10.0f);
}

// The update counts frames modulo 32, and an entity flickers when the count equals its
// curState.effects. Entities with different values therefore share out the lights over time.
TEST_F(TempEntities, FlickerLightsAndSmokeTrails) {
  TempEntity& te = Spawn(0x40 | 0x10, 10, 0, 0);
  te.entity.curState.effects = 1;  // the first update's frame number
  Update(0.1, 10.0);
  ASSERT_EQ(Host_DynamicLights().size(), 1u);
  const HostDynamicLight& light = *Host_DynamicLights()[0];
  EXPECT_EQ(light.origin[0], 1.0f);
  EXPECT_EQ(light.radius, 60.0f);
  EXPECT_EQ((std::vector<int>{light.color[0], light.color[1], light.color[2]}),
            (std::vector<int>{255, 120, 0}));
  EXPECT_EQ(light.die, 10.01f);
  EXPECT_EQ(host.Calls("AllocDynamicLight").at(0).args, (std::vector<HostArg>{HostInt(0)}));
  // The trail runs from the position before the move to the one after it: 10 x 0.1 = 1 along x.
  EXPECT_EQ(host.Calls("ParticleTrail").at(0).args,
            (std::vector<HostArg>{HostFloat(0), HostFloat(0), HostFloat(0), HostFloat(1),
                                  HostFloat(0), HostFloat(0), HostInt(1)}));
  // Frame 2 is not its slot; when the engine has no light left nothing is lit.
  Update(0.1, 10.1);
  EXPECT_EQ(Host_DynamicLights().size(), 1u);
  Host_SetDynamicLightsExhausted(true);
  // These are counts 3 to 34, which wrap round to 1 exactly once. That gives one more request for
  // a light, which the exhausted engine refuses.
  for (int i = 0; i < 32; ++i) Update(0.1, 10.2);
  EXPECT_EQ(Host_DynamicLights().size(), 1u);
  EXPECT_EQ(host.Calls("AllocDynamicLight").size(), 2u);
}

TEST_F(TempEntities, EntitiesOutOfViewEndUnlessTheyPersist) {
  TempEntity& goes = Spawn(0x80);
  TempEntity& stays = Spawn(0x2000);
  TempEntity& hidden = Spawn(0x40000);
  pool.drawResult = 0;
  Update(0.1, 10.0);
  EXPECT_EQ(goes.dieTime, 10.0f);
  // Without clearing the fade flag, an entity out of view would stay in the pool for the length of
  // its fade.
  EXPECT_EQ(goes.flags & 0x80, 0);
  EXPECT_EQ(stays.dieTime, 100.0f);
  EXPECT_EQ(hidden.dieTime, 100.0f);
  EXPECT_EQ(host.Calls("AddVisibleEntity").size(), 2u);  // never the model-less one
}

TEST_F(TempEntities, PausedFramesDrawWithoutMovingOrExpiring) {
  TempEntity& moving = Spawn(0, 10, 0, 0);
  Spawn(0).dieTime = 1.0f;
  Spawn(0x40000);
  // NaN fails every ordered comparison, so it tests that the module takes a frame time that is not
  // above zero as paused, not just one that is zero or less.
  for (double frameTime : {0.0, -0.1, std::nan("")}) {
    host.ClearCalls();
    Update(frameTime, 10.0);
    EXPECT_EQ(moving.entity.origin[0], 0.0f);
    EXPECT_EQ(pool.ActiveOrder().size(), 3u);
    EXPECT_EQ(host.Calls("AddVisibleEntity").size(), 2u);
    // The move states are still released on this early path, exactly once.
    EXPECT_EQ(host.Calls("PopMoveStates").size(), 1u);
  }
}

TEST_F(TempEntities, RandomRecordsAndNaNValuesNeverCrash) {
  HostWorld world;
  world.AddBox({-512, -512, -16}, {512, 512, 0});
  host.Entity(1);
  // A fixed seed repeats the same records on each run, so a failure can be reproduced.
  std::mt19937 rng(15);
  const float kOdd[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity(), 1e30f, -1e30f, 0.0f, -1.0f};
  for (int round = 0; round < 200; ++round) {
    HostTempEntities random(4);
    for (int k = 0; k < 4; ++k) {
      TempEntity* te = random.Alloc();
      TempEntity* next = te->next;
      unsigned char* bytes = reinterpret_cast<unsigned char*>(te);
      for (std::size_t i = 0; i < sizeof(*te); ++i) bytes[i] = static_cast<unsigned char>(rng());
      // The random bytes also overwrite the link and the callbacks. The link is put back and the
      // callbacks are cleared, since following random pointers would crash whatever the update
      // does.
      te->next = next;
      te->hitCallback = nullptr;
      te->thinkCallback = nullptr;
      // Indices 0 to 3 cover both a player that exists, 1, and ones that do not.
      te->clientIndex = static_cast<std::int16_t>(rng() % 4);
      te->dieTime = kOdd[rng() % 7];
      te->entity.origin[rng() % 3] = kOdd[rng() % 7];
      te->entity.baseline.origin[rng() % 3] = kOdd[rng() % 7];
      te->fadeSpeed = kOdd[rng() % 7];
    }
    random.drawResult = static_cast<int>(rng() % 2);
    random.Update(host, round % 5 == 0 ? std::nan("") : 0.05, 10.0 + round, kOdd[rng() % 7]);
    EXPECT_LE(random.ActiveOrder().size() + random.FreeOrder().size(), 4u);
    // A record dropped from both lists would make the sum fall short of 4, and one linked twice
    // would push it above.
    EXPECT_EQ(random.ActiveOrder().size() + random.FreeOrder().size(), 4u);
    host.ClearCalls();
  }
}

}  // namespace
