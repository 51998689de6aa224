// The stand-in's movement world: traces, contents, positions and the record's
// callbacks, on which the movement, event and view tests rely.
#include <gtest/gtest.h>

#include <cstring>

#include "engine_host.h"
#include "host_world.h"

namespace {

// Tests a small brush world through the movement record it hands out. Setup lays a solid floor
// with its top at z 0 and takes a record; tests then add brushes or entities and trace, test
// points or call the record's helpers. Random draws and sounds go on to the host, which records
// them. The last test reaches the same world through the engine and event tables instead.
class HostWorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.AddBox({-512, -512, -64}, {512, 512, 0}, kHostSolid, "floor");
    pm = world.NewRecord();
  }
  // Declared before the world so that it is built first and destroyed last; the world's services
  // use the host.
  EngineHost host;
  HostWorld world;
  std::unique_ptr<PlayerMove> pm;
};

TEST_F(HostWorldTest, TraceStopsAThirtySecondShortOfThePlane) {
  const float start[3] = {0, 0, 100};
  const float end[3] = {0, 0, -100};
  const TraceResult t = pm->PlayerTrace(start, end, 0, -1);  // standing hull: bottom 36 below
  EXPECT_NEAR(t.endPos[2], 36.03125f, 1e-4);
  EXPECT_EQ(t.planeNormal[2], 1.0f);
  EXPECT_EQ(t.entity, 0);
  EXPECT_EQ(t.startSolid, 0);
  // The trace falls 200 units and stops after 100 - 36.03125 = 63.96875, a fraction of about 0.32.
  EXPECT_NEAR(t.fraction, (100.0f - 36.03125f) / 200.0f, 1e-5);

  pm->useHull = 2;  // a point
  EXPECT_NEAR(pm->PlayerTrace(start, end, 0, -1).endPos[2], 0.03125f, 1e-4);
}

TEST_F(HostWorldTest, MissHasNoNormalAndNoEntity) {
  const float start[3] = {0, 0, 100};
  const float end[3] = {50, 0, 100};
  const TraceResult t = pm->PlayerTrace(start, end, 0, -1);
  EXPECT_EQ(t.fraction, 1.0f);
  // Entity 0 is the world itself, so a miss needs -1.
  EXPECT_EQ(t.entity, -1);
  EXPECT_EQ(t.planeNormal[2], 0.0f);
  EXPECT_EQ(t.endPos[0], 50.0f);
}

TEST_F(HostWorldTest, StartAndAllSolid) {
  // The centre is above the floor, but the standing hull reaches 36 lower, to z -26, so it starts
  // in solid.
  const float inside[3] = {0, 0, 10};
  const float deeper[3] = {0, 0, 5};
  const float out[3] = {0, 0, 100};
  TraceResult t = pm->PlayerTrace(inside, deeper, 0, -1);
  EXPECT_EQ(t.startSolid, 1);
  EXPECT_EQ(t.allSolid, 1);
  EXPECT_EQ(t.fraction, 0.0f);
  t = pm->PlayerTrace(inside, out, 0, -1);
  EXPECT_EQ(t.startSolid, 1);
  // The end at z 100 has its bottom at 64 and is clear, so only the start is solid.
  EXPECT_EQ(t.allSolid, 0);
  // Returns the entity in the way, here 0 for the world, or -1 when the position is free.
  EXPECT_EQ(pm->TestPosition(inside, nullptr), 0);
  EXPECT_EQ(pm->TestPosition(out, &t), -1);
}

TEST_F(HostWorldTest, SlopedPlaneGivesItsNormal) {
  // The extra plane is -0.6x + 0.8z = -60, with a unit normal; it cuts the box down to the solid
  // part below the slope.
  world.AddBrush({100, -64, -64}, {300, 64, 200}, {{{-0.6f, 0, 0.8f}, -60.0f}}, kHostSolid, "ramp");
  // A new record is taken after the brush is added, and the point hull must be chosen again on it.
  pm = world.NewRecord();
  pm->useHull = 2;
  const float start[3] = {200, 0, 300};
  const float end[3] = {200, 0, -10};
  const TraceResult t = pm->PlayerTrace(start, end, 0, -1);
  EXPECT_NEAR(t.planeNormal[0], -0.6f, 1e-6);
  EXPECT_NEAR(t.planeNormal[2], 0.8f, 1e-6);
  // At x 200 the plane gives z = (-60 + 120) / 0.8 = 75. The tolerance leaves room for the 1/32
  // gap, which is about 0.039 in height if measured along the normal.
  EXPECT_NEAR(t.endPos[2], (-60.0f + 0.6f * 200.0f) / 0.8f, 0.05f);
  EXPECT_STREQ(pm->TraceTexture(0, start, end), "ramp");
}

TEST_F(HostWorldTest, ContentsOfLiquidsCurrentsAndSolids) {
  world.AddBox({0, 0, 0}, {10, 10, 10}, kHostWater);
  // A current: the plain contents read as water, while the second output keeps the -13.
  world.AddBox({20, 0, 0}, {30, 10, 10}, -13);
  world.AddBox({40, 0, 0}, {50, 10, 10}, kHostLadder);
  struct Case {
    float x, z;
    int contents, trueContents;
  } const cases[] = {
      {5, 5, kHostWater, kHostWater}, {25, 5, kHostWater, -13}, {45, 5, kHostLadder, kHostLadder},
      {5, -5, kHostSolid, kHostSolid}, {5, 50, kHostEmpty, kHostEmpty},
  };
  for (const Case& c : cases) {
    const float p[3] = {c.x, 5, c.z};
    int trueContents = 0;
    EXPECT_EQ(pm->PointContents(p, &trueContents), c.contents) << c.x;
    EXPECT_EQ(trueContents, c.trueContents) << c.x;
    // The world gives the same answer directly and accepts a null second output.
    EXPECT_EQ(world.PointContents(p, nullptr), c.contents) << c.x;
  }
}

TEST_F(HostWorldTest, EntityBrushesNameTheirEntityAndCanBeIgnored) {
  const int door = world.AddEntity(33);
  world.AddBox({100, -64, 0}, {110, 64, 100}, kHostSolid, "door", door);
  const float start[3] = {0, 0, 50};
  const float end[3] = {200, 0, 50};
  EXPECT_EQ(world.TraceHull(start, end, 0).entity, door);
  // With the door ignored nothing else is in the way: the hull's bottom is at z 14, above the
  // floor.
  EXPECT_EQ(world.TraceHull(start, end, 0, door).fraction, 1.0f);
  EXPECT_EQ(world.PhysEntityAt(door)->info, 33);
  EXPECT_EQ(world.PhysEntityAt(door + 1), nullptr);
}

TEST_F(HostWorldTest, ReadLineKeepsLineEndsAsFgetsDoes) {
  unsigned char data[] = "ab\ncdefgh\nlast";
  // Leaves out the literal's closing null, so the data is exactly 14 bytes.
  const int length = static_cast<int>(sizeof(data) - 1);
  int position = 0;
  // Room for four characters and the null, so "cdefgh" is split and the next read goes on from the
  // saved position.
  char line[5];
  const char* expected[] = {"ab\n", "cdef", "gh\n", "last"};
  for (const char* e : expected) {
    ASSERT_NE(pm->ReadLine(data, length, &position, line, sizeof(line)), nullptr);
    EXPECT_STREQ(line, e);
  }
  EXPECT_EQ(pm->ReadLine(data, length, &position, line, sizeof(line)), nullptr);
}

TEST_F(HostWorldTest, InfoValueOfKeys) {
  EXPECT_STREQ(pm->InfoValueOf("\\slj\\1\\model\\urban", "slj"), "1");
  EXPECT_STREQ(pm->InfoValueOf("\\slj\\1\\model\\urban", "model"), "urban");
  // A key must match whole; "sl" is only the start of "slj" and gives an empty value.
  EXPECT_STREQ(pm->InfoValueOf("\\slj\\1", "sl"), "");
  EXPECT_STREQ(pm->InfoValueOf("", "slj"), "");
}

TEST_F(HostWorldTest, RandomDrawsSoundsAndClockGoThroughTheHost) {
  host.QueueRandomLong(3);
  EXPECT_EQ(pm->RandomLong(0, 3), 3);
  // The one queued value is used up, so this draw falls back to the low bound, 1.
  EXPECT_EQ(pm->RandomLong(1, 3), 1);
  ASSERT_EQ(host.Calls("RandomLong").size(), 2u);
  pm->PlaySound(4, "player/pl_step1.wav", 0.5f, 0.8f, 0, 100);
  ASSERT_EQ(host.Calls("MoveSound").size(), 1u);
  EXPECT_EQ(std::get<std::string>(host.Calls("MoveSound")[0].args[1]), "player/pl_step1.wav");
  world.clock = 12.5;
  EXPECT_EQ(pm->ClockSeconds(), 12.5);
}

TEST_F(HostWorldTest, LadderIsAMoveEntityWithABrushModel) {
  // The returned number indexes the record's move entities, not the physics ones, and shows in a
  // record taken afterwards.
  const int ladder = world.AddLadder({20, -32, 0}, {24, 32, 400}, "ladder");
  pm = world.NewRecord();
  ASSERT_EQ(pm->moveEntityCount, 1);
  PhysEntity* e = &pm->moveEntities[ladder];
  EXPECT_EQ(e->skin, kHostLadder);
  EXPECT_EQ(pm->ModelKindOf(e->model), 0);
  float offset[3];
  MoveHull* hull = pm->HullOfModel(e, offset);
  // The ladder's box starts at x 20, yet x 10 counts as ladder because the hull is widened by the
  // player's size; x -10 is beyond that reach.
  const float inside[3] = {10, 0, 50};
  const float outside[3] = {-10, 0, 50};
  EXPECT_EQ(pm->HullContentsAt(hull, PlayerMove_HullFirstClipNode(hull), inside), kHostLadder);
  EXPECT_EQ(pm->HullContentsAt(hull, PlayerMove_HullFirstClipNode(hull), outside), kHostEmpty);
  float mins[3], maxs[3];
  pm->ModelBoundsOf(e->model, mins, maxs);
  // The model's bounds are those of the box itself, without the widening.
  EXPECT_EQ(maxs[2], 400.0f);
  TraceResult t{};
  const float centre[3] = {22, 0, 200};
  // The line runs towards +x and meets the near face, whose normal points back along -x; the
  // return value is the fraction travelled.
  EXPECT_LT(pm->TraceOneModel(e, inside, centre, &t), 1.0f);
  EXPECT_EQ(t.planeNormal[0], -1.0f);
  // A ladder does not block.
  const float beyond[3] = {100, 0, 50};
  EXPECT_EQ(pm->PlayerTrace(inside, beyond, 0, -1).fraction, 1.0f);
}

}  // namespace

// The world fills these table entries for as long as it exists; before and after that they are
// traps.
TEST(HostWorldSlots, EngineTraceSlotsAnswerOverTheWorldWhileItLives) {
  EngineHost host;
  namespace hs = host_slot;
  EXPECT_TRUE(host.Event().IsTrap(hs::EvGetPhysEntity));
  {
    HostWorld world;
    world.AddBox({-512, -512, -64}, {512, 512, 0}, kHostSolid, "floor");
    world.AddBox({-64, -64, 0}, {64, 64, 32}, kHostWater);
    // The entries are fetched while the world lives; pointers kept past its end would outlast the
    // data they work on.
    auto setHull = reinterpret_cast<void (*)(int)>(host.Event().Get(hs::EvSetTraceHull));
    auto trace = reinterpret_cast<void (*)(const float*, const float*, int, int, TraceResult*)>(
        host.Event().Get(hs::EvPlayerTrace));
    auto texture = reinterpret_cast<const char* (*)(int, const float*, const float*)>(
        host.Event().Get(hs::EvTraceTexture));
    auto contents = reinterpret_cast<int (*)(const float*, int*)>(host.Engine().Get(hs::PointContents));
    auto line = reinterpret_cast<TraceResult* (*)(const float*, const float*, int, int, int)>(
        host.Engine().Get(hs::TraceLine));

    const float start[3] = {100, 0, 100};
    const float end[3] = {100, 0, -100};
    TraceResult tr{};
    // The chosen hull stays in force for later traces: 2 is a point and stops at 0.03125, while 1
    // reaches 18 below its centre and stops at 18.03125.
    setHull(2);
    trace(start, end, 0, -1, &tr);
    EXPECT_NEAR(tr.endPos[2], 0.03125f, 1e-4);
    EXPECT_EQ(tr.entity, 0);
    setHull(1);
    trace(start, end, 0, -1, &tr);
    EXPECT_NEAR(tr.endPos[2], 18.03125f, 1e-4);
    EXPECT_STREQ(texture(0, start, end), "floor");
    const float inWater[3] = {0, 0, 16};
    EXPECT_EQ(contents(inWater, nullptr), kHostWater);
    // Hull 1 is still selected, but this call takes its own hull argument, 2, and so stops where
    // the point did.
    const TraceResult* lt = line(start, end, 0, 2, -1);
    ASSERT_NE(lt, nullptr);
    EXPECT_NEAR(lt->endPos[2], 0.03125f, 1e-4);
    // Each service is recorded under its own name, so the line trace does not add to the player
    // traces.
    EXPECT_EQ(host.Calls("PlayerTrace").size(), 2u);
    EXPECT_EQ(host.Calls("SetTraceHull").size(), 2u);
    EXPECT_EQ(host.Calls("TraceLine").size(), 1u);
  }
  EXPECT_TRUE(host.Event().IsTrap(hs::EvGetPhysEntity));
  EXPECT_TRUE(host.Engine().IsTrap(hs::PointContents));
}
