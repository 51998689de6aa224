// The stand-in's weapon prediction services, called through its raw engine
// table as the module calls them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine_host.h"

namespace hs = host_slot;

namespace {

// Casts a table entry to the function type the caller names, which must match the entry's real
// signature since nothing checks it. The tests use it to reach event precaching, model loading,
// event playback, weapon animation and angle conversion. Each builds its own host, so indices
// start afresh. They check the answers, then the calls the host recorded.
template <class Fn>
Fn Slot(SlotTable& table, int slot) {
  return reinterpret_cast<Fn>(table.Get(slot));
}

TEST(HostWeaponsTest, EventsGetIndicesInTheOrderFirstPrecached) {
  EngineHost host;
  auto precache = Slot<int (*)(int, const char*)>(host.Engine(), hs::PrecacheEvent);
  EXPECT_EQ(precache(1, "events/ak47.sc"), 1);
  EXPECT_EQ(precache(1, "events/usp.sc"), 2);
  // A repeated name gets its first index back but is still recorded, which makes three calls
  // below.
  EXPECT_EQ(precache(1, "events/ak47.sc"), 1);
  EXPECT_EQ(host.EventIndex("events/usp.sc"), 2);
  // Indices start at 1, which leaves 0 free to mean a name that was not precached.
  EXPECT_EQ(host.EventIndex("events/m3.sc"), 0);
  EXPECT_EQ(host.Calls("PrecacheEvent").size(), 3u);
}

TEST(HostWeaponsTest, LoadModelSharesTheModelIndices) {
  EngineHost host;
  auto find = Slot<int (*)(const char*)>(host.Event(), hs::EvFindModelIndex);
  auto load = Slot<void* (*)(const char*, int*)>(host.Engine(), hs::LoadModel);
  // Called through the event table, this takes index 1; the load through the engine table then
  // gets 2, which shows that both draw on one numbering.
  EXPECT_EQ(find("models/shell.mdl"), 1);
  int index = -1;
  void* model = load("models/v_ak47.mdl", &index);
  EXPECT_NE(model, nullptr);
  EXPECT_EQ(index, 2);
  // The same name gives the same pointer, and a null index pointer is accepted.
  EXPECT_EQ(load("models/shell.mdl", &index), load("models/shell.mdl", nullptr));
  EXPECT_EQ(index, 1);
  // A null name still writes the index, replacing the earlier 1 with 0.
  EXPECT_EQ(load(nullptr, &index), nullptr);
  EXPECT_EQ(index, 0);
}

TEST(HostWeaponsTest, PlaybackAndAnimationsAreRecordedWithEveryArgument) {
  EngineHost host;
  auto playback = Slot<void (*)(int, const void*, int, float, const float*, const float*, float,
                                float, int, int, int, int)>(host.Engine(), hs::PlaybackEvent);
  auto animate = Slot<void (*)(int, int)>(host.Engine(), hs::WeaponAnimation);
  const float origin[3] = {1, 2, 3}, angles[3] = {4, 5, 6};
  // The 12 arguments become 16 entries, because the two vectors spread into three floats each; the
  // raw pointer is kept only as 1 for non-null.
  playback(1, &host, 3, 0.5f, origin, angles, 0.25f, -0.25f, 7, -8, 1, 0);
  playback(0, nullptr, 4, 0.0f, nullptr, angles, 0, 0, 0, 0, 0, 1);
  animate(6, 2);
  const std::vector<HostCall> events = host.Calls("PlaybackEvent");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].args,
            (std::vector<HostArg>{HostInt(1), HostInt(1), HostInt(3), HostFloat(0.5f),
                                  HostFloat(1), HostFloat(2), HostFloat(3), HostFloat(4),
                                  HostFloat(5), HostFloat(6), HostFloat(0.25f), HostFloat(-0.25f),
                                  HostInt(7), HostInt(-8), HostInt(1), HostInt(0)}));
  EXPECT_EQ(events[1].args.at(1), HostInt(0));
  // A null vector is recorded as one text entry in place of three floats, so later entries move
  // down by two.
  EXPECT_EQ(events[1].args.at(4), HostText("(null)"));
  EXPECT_EQ(host.Calls("WeaponAnimation").at(0).args,
            (std::vector<HostArg>{HostInt(6), HostInt(2)}));
}

TEST(HostWeaponsTest, AnglesToVectorsGivesTheEngineAxes) {
  EngineHost host;
  auto toVectors =
      Slot<void (*)(const float*, float*, float*, float*)>(host.Engine(), hs::AnglesToVectors);
  // Angles are pitch, yaw and roll in degrees; a yaw of 90 turns forward to +y and right to +x.
  const float angles[3] = {0, 90, 0};
  float forward[3], right[3], up[3];
  toVectors(angles, forward, right, up);
  EXPECT_NEAR(forward[1], 1.0f, 1e-6f);
  EXPECT_NEAR(right[0], 1.0f, 1e-6f);
  EXPECT_NEAR(up[2], 1.0f, 1e-6f);
  // Positive pitch looks down, so forward becomes -z.
  const float down[3] = {90, 0, 0};
  // Outputs the caller does not want may be null.
  toVectors(down, forward, nullptr, nullptr);
  EXPECT_NEAR(forward[2], -1.0f, 1e-6f);
  EXPECT_EQ(host.Calls("AnglesToVectors").size(), 2u);
}

}  // namespace
