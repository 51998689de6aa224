// Movement functions linked in and called one by one on a record of the
// stand-in's movement world, for the steps the whole frame hides.
#include <cmath>
#include <cstring>
#include <limits>

#include "movement_fixture.h"
#include "observer_state.h"
#include "player_move.h"

namespace {

// Gives each test a player record that the movement functions can reach, since they take no player
// argument and work on g_PlayerMove.
class MoveStep : public MoveWorld {
 protected:
  // Points g_PlayerMove at the new record, so call this before any movement function that reads
  // the player. The command's 10 ms and frameTime's 0.01 s describe the same frame, and a test
  // that changes just one of them shows which one a function uses.
  PlayerMove& Player(float x = 0, float y = 0, float z = kStandZ) {
    PlayerMove& p = NewPlayer(x, y, z);
    g_PlayerMove = &p;
    p.command.msec = 10;
    p.frameTime = 0.01f;
    return p;
  }
};

// The table runs in blocks: steps of 0.125 along one axis at a time, then the eight corners at 9
// to 16, then larger steps along single axes. From 26 on come 27 combinations with z outermost,
// then x, and y changing fastest, so {-2, -2, 1} sits at 26 + 9 = 35 and {2, 2, 6} at 26 + 26 =
// 52. Entry 53 is a zero offset.
TEST_F(MoveStep, StuckOffsetsInTableOrder) {
  PlayerMove_BuildStuckOffsets();
  struct Case {
    int entry;
    Vec3 offset;
  } const cases[] = {
      {0, {0, 0, -0.125f}},         {1, {0, 0, 0}},       {2, {0, 0, 0.125f}},          {3, {0, -0.125f, 0}},
      {8, {0.125f, 0, 0}},          {9, {-0.125f, -0.125f, -0.125f}}, {10, {-0.125f, -0.125f, 0.125f}},
      {16, {0.125f, 0.125f, 0.125f}}, {17, {0, 0, 0}},    {18, {0, 0, 1}},              {19, {0, 0, 6}},
      {20, {0, -2, 0}},             {23, {-2, 0, 0}},     {25, {2, 0, 0}},              {26, {-2, -2, 0}},
      {27, {-2, 0, 0}},             {28, {-2, 2, 0}},     {35, {-2, -2, 1}},            {52, {2, 2, 6}},
      {53, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    const Vec3& o = PlayerMove_StuckOffset(c.entry);
    // Exact comparison works because 0.125 and small whole numbers have exact float forms.
    EXPECT_EQ(o.x, c.offset.x) << c.entry;
    EXPECT_EQ(o.y, c.offset.y) << c.entry;
    EXPECT_EQ(o.z, c.offset.z) << c.entry;
  }
}

TEST_F(MoveStep, StuckCursorWrapsAndIsKeptPerPlayerAndSide) {
  PlayerMove_BuildStuckOffsets();
  Vec3 offset;
  // Cursors outlive a single call, so both sides are rewound before counting.
  PlayerMove_ResetStuckOffset(63, 1);
  PlayerMove_ResetStuckOffset(63, 0);
  for (int i = 0; i < 54; ++i) EXPECT_EQ(PlayerMove_NextStuckOffset(63, 1, offset), i);
  EXPECT_EQ(PlayerMove_NextStuckOffset(63, 1, offset), 0);
  // Side 1 has been advanced 55 times by now, yet side 0 still starts at entry 0.
  EXPECT_EQ(PlayerMove_NextStuckOffset(63, 0, offset), 0);
  // Players outside 0..63 have no cursor.
  EXPECT_EQ(PlayerMove_NextStuckOffset(64, 0, offset), 0);
  EXPECT_EQ(PlayerMove_NextStuckOffset(-1, 0, offset), 0);
  EXPECT_EQ(PlayerMove_NextStuckOffset(0, 2, offset), 0);
  PlayerMove_ResetStuckOffset(64, 0);
}

TEST_F(MoveStep, PhysEntityIndexOfValidSlotsOnly) {
  world.AddEntity(42);
  PlayerMove& p = Player();
  EXPECT_EQ(PlayerMove_PhysEntityIndex(1), 42);
  EXPECT_EQ(PlayerMove_PhysEntityIndex(0), 0);
  // The count is one past the last valid slot.
  EXPECT_EQ(PlayerMove_PhysEntityIndex(p.physEntityCount), -1);
  EXPECT_EQ(PlayerMove_PhysEntityIndex(-1), -1);
  // With the count inflated, slot 600 lies below it, so the -1 has to come from a fixed upper
  // limit instead.
  p.physEntityCount = 100000;
  EXPECT_EQ(PlayerMove_PhysEntityIndex(600), -1);
}

TEST_F(MoveStep, CommandIsScaledToTheSpeedCap) {
  struct Case {
    float clientMax;
    float total;
  } const cases[] = {{0.0f, 250.0f}, {200.0f, 200.0f}};
  for (const Case& c : cases) {
    PlayerMove& p = Player();
    p.clientMaxSpeed = c.clientMax;
    SetCommand(10, 0, 400, 400);
    PlayerMove_PrepareCommand();
    EXPECT_NEAR(std::hypot(p.command.forwardMove, p.command.sideMove), c.total, 1e-3);
    EXPECT_EQ(p.maxSpeed, c.total);
  }
}

// Flag 0x1000 clears all three moves, but the view angles are still taken over, with yaw wrapped
// into the half-turn range: 190 - 360 = -170.
TEST_F(MoveStep, FrozenPlayerKeepsItsAnglesButNotItsMoves) {
  PlayerMove& p = Player();
  p.flags = 0x1000;
  SetCommand(10, 0, 250, 100, 50);
  p.command.viewAngles[1] = 190.0f;
  PlayerMove_PrepareCommand();
  EXPECT_EQ(p.command.forwardMove, 0.0f);
  EXPECT_EQ(p.command.sideMove, 0.0f);
  EXPECT_EQ(p.command.upMove, 0.0f);
  EXPECT_EQ(p.angles[1], -170.0f);
}

TEST_F(MoveStep, DeadPlayerLooksTheOldWayFromLowDown) {
  PlayerMove& p = Player();
  p.dead = 1;
  p.oldAngles[1] = 33.0f;
  p.command.viewAngles[1] = 90.0f;
  PlayerMove_PrepareCommand();
  EXPECT_EQ(p.angles[1], 33.0f);
  EXPECT_EQ(p.viewOffset[2], -8.0f);
}

// At length 10 the rate is 10 + 5 = 15 per second, so 0.1 s takes off 1.5 and leaves 8.5. At
// length 0.5 the loss would be 1.025, more than is there, so the result stops at zero instead of
// changing sign.
TEST_F(MoveStep, PunchDecaysByTenPlusHalfItsLengthPerSecond) {
  Player().frameTime = 0.1f;
  Vec3 punch = {10, 0, 0};
  PlayerMove_DecayPunch(punch);
  EXPECT_FLOAT_EQ(punch.x, 8.5f);
  Vec3 small = {0.5f, 0, 0};
  PlayerMove_DecayPunch(small);
  EXPECT_EQ(small.x, 0.0f);
}

// A velocity of -100 in y is 100 to the right, half of the 200 roll speed, hence half of the 4
// degree maximum. At 400 the roll stays at 4, and its sign follows the side of the motion.
TEST_F(MoveStep, RollGrowsWithSideSpeedUpToTheMaximum) {
  const Vec3 angles = {0, 0, 0};  // right is -y
  struct Case {
    float vy;
    float roll;
  } const cases[] = {{-100, 2.0f}, {-400, 4.0f}, {100, -2.0f}, {0, 0.0f}};
  for (const Case& c : cases) {
    const Vec3 velocity = {0, c.vy, 0};
    EXPECT_FLOAT_EQ(PlayerMove_RollAngle(angles, velocity, 4.0f, 200.0f), c.roll) << c.vy;
  }
}

// The step is command.msec, not frameTime, which still says 10 ms: duckTime goes from 100 to 70.
// Timers that would pass zero stop there, while one that is already negative is left as it is.
TEST_F(MoveStep, TimersCountDownToZero) {
  PlayerMove& p = Player();
  p.command.msec = 30;
  p.stepSoundTime = 20;
  p.duckTime = 100;
  p.swimTime = -5;
  p.userFloat2 = 10;
  PlayerMove_DecayTimers();
  EXPECT_EQ(p.stepSoundTime, 0);
  EXPECT_EQ(p.duckTime, 70.0f);
  EXPECT_EQ(p.swimTime, -5.0f);
  EXPECT_EQ(p.userFloat2, 0.0f);
}

TEST_F(MoveStep, RisingFastIsNeverOnGroundAndTracesNothing) {
  // The floor is there so that the missing ground entity is due to the speed and not to empty
  // space below.
  AddFloor();
  PlayerMove& p = Player();
  // The unary plus turns the captureless lambda into a plain function pointer.
  p.PlayerTrace = +[](const float*, const float*, int, int) -> TraceResult {
    ADD_FAILURE() << "traced";
    return TraceResult{};
  };
  p.velocity[2] = 181.0f;
  PlayerMove_UpdateGroundState();
  EXPECT_EQ(p.groundEntity, -1);
}

TEST_F(MoveStep, GroundProbeSinksOntoTheFloorAndListsTouchedEntities) {
  const int lift = world.AddEntity(9);
  world.AddBox({-64, -64, -16}, {64, 64, 0}, kHostSolid, "", lift);
  PlayerMove& p = Player(0, 0, kStandZ + 1.5f);
  PlayerMove_UpdateGroundState();
  EXPECT_EQ(p.groundEntity, lift);
  EXPECT_EQ(p.origin[2], kStandZ);
  // Asserted, not expected, because the next line reads the first entry.
  ASSERT_EQ(p.touchCount, 1);
  EXPECT_EQ(p.touches[0].entity, lift);
  PlayerMove_UpdateGroundState();
  EXPECT_EQ(p.touchCount, 1);  // listed once
}

TEST_F(MoveStep, TouchListDropsTouchesWhenFull) {
  PlayerMove& p = Player();
  TraceResult t{};
  const Vec3 v = {1, 2, 3};
  // Each touch uses a different entity, because a repeated one is not listed again and would not
  // fill the list.
  for (int i = 0; i < 600; ++i) {
    t.entity = i;
    EXPECT_EQ(PlayerMove_RecordTouch(t, v), 1);
  }
  t.entity = 600;
  EXPECT_EQ(PlayerMove_RecordTouch(t, v), 0);
  EXPECT_EQ(world.Developer(), "Too many entities were touched!\n");
  EXPECT_EQ(p.touches[599].deltaVelocity[2], 3.0f);
}

// Each axis is checked for velocity and then origin before the next axis, which fixes the order of
// the messages. Infinities are reported as NaN too, and both are set to zero, while finite values
// beyond 2000 either way are clamped and reported to the developer log.
TEST_F(MoveStep, VelocityCheckRepairsAndClamps) {
  PlayerMove& p = Player();
  p.velocity[0] = std::numeric_limits<float>::quiet_NaN();
  p.velocity[1] = 5000.0f;
  p.velocity[2] = -std::numeric_limits<float>::infinity();
  p.origin[1] = std::numeric_limits<float>::infinity();
  PlayerMove_SanitizeVelocity();
  EXPECT_EQ(world.Console(), "PM  Got a NaN velocity 0\nPM  Got a NaN origin on 1\nPM  Got a NaN velocity 2\n");
  EXPECT_EQ(world.Developer(), "PM  Got a velocity too high on 1\n");
  EXPECT_EQ(p.velocity[0], 0.0f);
  EXPECT_EQ(p.velocity[1], 2000.0f);
  EXPECT_EQ(p.velocity[2], 0.0f);
  EXPECT_EQ(p.origin[1], 0.0f);
  // The logs accumulate, so the first message has to go before the next exact comparison.
  world.ClearLogs();
  p.velocity[2] = -2500.0f;
  PlayerMove_SanitizeVelocity();
  EXPECT_EQ(world.Developer(), "PM  Got a velocity too low on 2\n");
  EXPECT_EQ(p.velocity[2], -2000.0f);
}

// The wish speed of 250 is cut to 30 only when working out how much speed may still be added. The
// rate keeps the full value, 10 * 250 * 0.01 = 25; with the capped wish it would be 3 and the
// result 23. Above 30 nothing is added, but existing speed is not taken away.
TEST_F(MoveStep, AirAccelerationCapsTheWishButNotTheRate) {
  PlayerMove& p = Player();
  const Vec3 dir = {1, 0, 0};
  p.velocity[0] = 20.0f;
  PlayerMove_ApplyAirAcceleration(dir, 250.0f, 10.0f);
  EXPECT_EQ(p.velocity[0], 30.0f);  // 25 allowed by the rate, 10 left to 30
  p.velocity[0] = 40.0f;
  PlayerMove_ApplyAirAcceleration(dir, 250.0f, 10.0f);
  EXPECT_EQ(p.velocity[0], 40.0f);
}

// With 600 ms left in userFloat2 the jump loses 600 * 0.001 * 19 = 11.4 percent, leaving 0.886 of
// the full sqrt(72000), about 268.3. The further 4 units match half a 0.01 s frame of gravity at
// 800.
TEST_F(MoveStep, SecondJumpSoonAfterIsWeaker) {
  AddFloor();
  PlayerMove& p = Player();
  p.groundEntity = 0;
  p.userFloat2 = 600.0f;
  PlayerMove_TryJump();
  const float expected = static_cast<float>(std::sqrt(72000.0) * (100.0 - 600.0 * 0.001 * 19.0) * 0.01);
  EXPECT_NEAR(p.velocity[2], expected - 4.0f, 1e-3);
  EXPECT_NEAR(expected / std::sqrt(72000.0), 0.886, 1e-6);
}

TEST_F(MoveStep, LongJumpWithTheDuckKeyAndThePhysicsKey) {
  AddFloor();
  PlayerMove& p = Player();
  std::strcpy(p.physInfo, "\\slj\\1");
  p.groundEntity = 0;
  p.inDuck = 1;
  p.duckTime = 500.0f;
  p.command.buttons = 0x4;
  p.forward[0] = 1.0f;
  p.velocity[0] = 100.0f;
  PlayerMove_TryJump();
  EXPECT_EQ(p.punchAngle[0], -5.0f);
  // The forward speed is set to 560, not added to the 100 the player already had.
  EXPECT_FLOAT_EQ(p.velocity[0], 560.0f);
  EXPECT_NEAR(p.velocity[2], std::sqrt(89600.0) - 4.0, 1e-3);
}

// A fall speed of 270 is silent on dry ground but sounds at half volume with waterLevel 1. Roll is
// 0.013 of the fall speed, so 300 gives 3.9, and it is applied only in the cases that make a
// sound. The fall speed is cleared in every case.
TEST_F(MoveStep, LandingVolumesAndKick) {
  AddFloor();
  struct Case {
    float fall;
    int water;
    std::size_t sounds;
    float volume;
    float roll;
  } const cases[] = {
      {300, 0, 1, 0.85f, 300 * 0.013f}, {600, 0, 1, 1.0f, 600 * 0.013f}, {270, 0, 0, 0, 0},
      {270, 1, 1, 0.5f, 270 * 0.013f},  {200, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    PlayerMove& p = Player();
    // Sounds are recorded on the host, so those of the previous case must be dropped before
    // counting.
    host.ClearCalls();
    p.groundEntity = 0;
    p.fallVelocity = c.fall;
    p.waterLevel = c.water;
    p.punchAngle[0] = 12.0f;
    PlayerMove_Landing();
    ASSERT_EQ(Sounds().size(), c.sounds) << c.fall;
    if (c.sounds != 0) {
      EXPECT_EQ(Volume(Sounds()[0]), static_cast<double>(c.volume));
      EXPECT_FLOAT_EQ(p.punchAngle[2], c.roll);
      EXPECT_EQ(p.punchAngle[0], 8.0f);  // the pitch is capped, not the roll
      EXPECT_EQ(p.stepSoundTime, 300);
    } else {
      EXPECT_EQ(p.punchAngle[2], 0.0f);
    }
    EXPECT_EQ(p.fallVelocity, 0.0f);
  }
}

// The overbounce factor scales the part removed along the normal. Against the wall that part is
// -100, times 1.5 is -150, which turns 100 into -50. The return value tells the surfaces apart: 1
// for the floor, 2 for the upright wall, 0 for the ceiling.
TEST_F(MoveStep, DeflectionRemovesTheNormalPartAndTinyComponents) {
  Player();
  const Vec3 in = {100, 0.05f, -50};
  const Vec3 floor = {0, 0, 1};
  Vec3 out;
  EXPECT_EQ(PlayerMove_DeflectVelocity(in, floor, out, 1.0f), 1);
  EXPECT_EQ(out.x, 100.0f);
  EXPECT_EQ(out.y, 0.0f);
  EXPECT_EQ(out.z, 0.0f);
  const Vec3 wall = {-1, 0, 0};
  EXPECT_EQ(PlayerMove_DeflectVelocity(in, wall, out, 1.5f), 2);
  EXPECT_EQ(out.x, -50.0f);
  const Vec3 ceiling = {0, 0, -1};
  EXPECT_EQ(PlayerMove_DeflectVelocity(in, ceiling, out, 1.0f), 0);
}

// The frame would carry the player 30 units on each axis, but the hull reaches 16 out from the
// origin, so walls at 20 stop it at 4. The crease between the walls is vertical and the velocity
// is level, so nothing is left along it.
TEST_F(MoveStep, SlideStopsInACornerCrease) {
  AddFloor();
  world.AddBox({20, -512, 0}, {64, 512, 200});   // wall ahead (+x)
  world.AddBox({-512, 20, 0}, {512, 64, 200});   // wall to the left (+y)
  PlayerMove& p = Player(0, 0, kStandZ);
  p.groundEntity = 0;
  p.velocity[0] = 300.0f;
  p.velocity[1] = 300.0f;
  p.frameTime = 0.1f;
  PlayerMove_SlideMove();
  EXPECT_NEAR(p.origin[0], 4.0f, 0.05f);
  EXPECT_NEAR(p.origin[1], 4.0f, 0.05f);
  EXPECT_NEAR(p.velocity[0], 0.0f, 1e-3);
  EXPECT_NEAR(p.velocity[1], 0.0f, 1e-3);
}

// The scale of 2.5 is 1 / 0.4, so the curve runs from 0 to 1 over 0.4. Halfway, 3 * 0.25 - 2 *
// 0.125 gives 0.5.
TEST_F(MoveStep, DuckViewEasing) {
  EXPECT_EQ(PlayerMove_SmoothStepScaled(0.0f, 2.5f), 0.0f);
  EXPECT_EQ(PlayerMove_SmoothStepScaled(0.2f, 2.5f), 0.5f);
  EXPECT_EQ(PlayerMove_SmoothStepScaled(0.4f, 2.5f), 1.0f);
}

// Contents -11 push along -x, 50 for each of the two water levels. The type is still reported as
// plain water.
TEST_F(MoveStep, CurrentAddsFiftyPerWaterLevel) {
  world.AddBox({-512, -512, -512}, {512, 512, 10}, -11);
  PlayerMove& p = Player(0, 0, 0);  // feet and waist in the current, eyes at 17 out
  EXPECT_EQ(PlayerMove_UpdateWaterLevel(), 1);
  EXPECT_EQ(p.waterLevel, 2);
  EXPECT_EQ(p.waterType, kHostWater);
  EXPECT_EQ(p.baseVelocity[0], -100.0f);
  EXPECT_EQ(p.baseVelocity[1], 0.0f);
}

// This check reads deadFlag, a different field from the dead one that PlayerMove_PrepareCommand
// uses. The player is fully under water, so a level of 0 shows the update was skipped.
TEST_F(MoveStep, DeadPlayersWaterLevelIsLeftAlone) {
  world.AddBox({-512, -512, -512}, {512, 512, 512}, kHostWater);
  PlayerMove& p = Player(0, 0, 0);
  p.waterLevel = 0;
  p.deadFlag = 1;
  EXPECT_EQ(PlayerMove_UpdateWaterLevel(), 0);
  EXPECT_EQ(p.waterLevel, 0);
}

TEST_F(MoveStep, WaterJumpNeedsAWallWithRoomAboveIt) {
  struct Case {
    float wallTop;
    bool jumps;
  } const cases[] = {{20.0f, true}, {100.0f, false}};
  for (const Case& c : cases) {
    // Without the reset the wall of the first case would still stand in the second.
    world.Reset();
    world.AddBox({20, -512, -512}, {512, 512, c.wallTop});
    PlayerMove& p = Player(0, 0, 0);
    p.forward[0] = 1.0f;
    PlayerMove_TryWaterJump();
    EXPECT_EQ(p.waterJumpTime, c.jumps ? 2000.0f : 0.0f) << c.wallTop;
    // The hull selection must be back at 0 whether or not the jump starts.
    EXPECT_EQ(p.useHull, 0);
    if (c.jumps) {
      EXPECT_EQ(p.velocity[2], 225.0f);
      // The push is 50 towards the wall, against its normal, to carry the player over the edge.
      EXPECT_EQ(p.moveDir[0], 50.0f);
      EXPECT_EQ(p.flags & 0x800, 0x800);
      EXPECT_EQ(p.oldButtons & 0x2, 0x2);
    }
  }
}

// A pending jump takes up the whole frame: position and angles come from the globals, and the
// forward command moves nothing. The call clears the flag, so the second frame moves normally from
// the new place.
TEST_F(MoveStep, PendingCameraJumpPlacesAndStopsTheCamera) {
  PlayerMove& p = Player(0, 0, 500);
  p.spectator = 1;
  p.userInt1 = 3;
  p.velocity[0] = 300.0f;
  g_SpectatorJumpPending = 1;
  g_SpectatorJumpOrigin[0] = 11.0f;
  g_SpectatorJumpAngles[1] = 45.0f;
  SetCommand(10, 0, 500);
  PlayerMove_Simulate(0);
  EXPECT_EQ(p.origin[0], 11.0f);
  EXPECT_EQ(p.angles[1], 45.0f);
  EXPECT_EQ(p.velocity[0], 0.0f);
  EXPECT_EQ(g_SpectatorJumpPending, 0);
  // Yaw 0 makes forward +x, the axis checked below.
  p.command.viewAngles[1] = 0.0f;
  SetCommand(10, 0, 500);
  PlayerMove_Simulate(0);
  EXPECT_GT(p.origin[0], 11.0f);
}

TEST_F(MoveStep, LiftOutOfSolidGivesUpAfter36Steps) {
  AddFloor();
  world.AddBox({-512, -512, 0}, {512, 512, 100});
  PlayerMove& p = Player(0, 0, 40);
  PlayerMove_LiftOutOfSolid(1);
  EXPECT_EQ(p.origin[2], 40.0f);  // 36 units up is still inside
  // The hull reaches 36 below the origin, so it clears the top at 100 + 36 = 136, which is 16
  // steps up and within the limit.
  p.origin[2] = 120.0f;
  PlayerMove_LiftOutOfSolid(1);
  EXPECT_EQ(p.origin[2], 136.0f);  // the first whole unit whose hull clears 100
}

}  // namespace
