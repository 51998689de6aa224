// The stand-in's particle services: the matrices of a view, sprite models and
// the counting mode.
#include <gtest/gtest.h>

#include <cstring>

#include "engine_host.h"

namespace hs = host_slot;

// Covers point projection, sprite model data and the counting mode for triangle calls. A view set
// on the host drives the projection, whose return value is zero for a point in front and nonzero
// for one behind. Sprite handles from the loader lead to byte blocks holding the name and frame
// count. In counting mode calls only raise a shared counter, and entries are fetched anew after
// each switch.
TEST(HostParticles, ViewProjectsPointsInFrontAndFlagsPointsBehind) {
  EngineHost host;
  const float origin[3] = {10, 20, 30};
  const float angles[3] = {0, 90, 0};  // looking along +y
  host.SetView(origin, angles);
  auto worldToScreen = reinterpret_cast<int (*)(const float*, float*)>(host.Triangle().Get(hs::WorldToScreen));
  // The eye is at y 20, so this is 100 units ahead and the point below is 100 units behind; both
  // lie on the view axis, hence the screen centre at 0, 0.
  const float ahead[3] = {10, 120, 30};
  const float behind[3] = {10, -80, 30};
  float screen[3] = {};
  EXPECT_EQ(worldToScreen(ahead, screen), 0);
  EXPECT_NEAR(screen[0], 0.0f, 1e-5f);
  EXPECT_NEAR(screen[1], 0.0f, 1e-5f);
  EXPECT_NE(worldToScreen(behind, screen), 0);
  // It is 50 units to the side and 100 ahead, so it stays in front and lands at a positive screen
  // x.
  const float right[3] = {60, 120, 30};  // +x is to the right when facing +y
  ASSERT_EQ(worldToScreen(right, screen), 0);
  EXPECT_GT(screen[0], 0.0f);
}

TEST(HostParticles, SpritePointersNameTheSpriteAndCarryItsFrames) {
  EngineHost host;
  host.SetSpriteFrames("sprites/a.spr", 7);
  auto load = reinterpret_cast<int (*)(const char*)>(host.Engine().Get(hs::LoadSprite));
  auto pointer = reinterpret_cast<unsigned char* (*)(int)>(host.Engine().Get(hs::GetSpritePointer));
  const int a = load("sprites/a.spr");
  const int b = load("sprites/b.spr");
  ASSERT_NE(pointer(a), nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(pointer(a)), "sprites/a.spr");
  int frames = 0;
  // The name sits at the start of the block and the frame count is a 4-byte int at offset 72,
  // copied out to avoid an unaligned read.
  std::memcpy(&frames, pointer(a) + 72, 4);
  EXPECT_EQ(frames, 7);
  // No frame count was set for this sprite, so it reports a single frame.
  std::memcpy(&frames, pointer(b) + 72, 4);
  EXPECT_EQ(frames, 1);
  // Handle 0 and a handle that was not given out both yield null rather than a block.
  EXPECT_EQ(pointer(0), nullptr);
  EXPECT_EQ(pointer(99), nullptr);
}

TEST(HostParticles, CountingModeCountsWithoutRecordingAndRestores) {
  EngineHost host;
  host.SetTriangleCounting(true);
  auto mode = reinterpret_cast<void (*)(int)>(host.Triangle().Get(hs::SetRenderMode));
  auto end = reinterpret_cast<void (*)()>(host.Triangle().Get(hs::EndPrimitive));
  mode(2);
  end();
  EXPECT_EQ(host.triangleCalls, 2);
  EXPECT_TRUE(host.Calls().empty());
  host.SetTriangleCounting(false);
  mode = reinterpret_cast<void (*)(int)>(host.Triangle().Get(hs::SetRenderMode));
  mode(3);
  EXPECT_EQ(host.triangleCalls, 2);
  EXPECT_EQ(host.Calls("SetRenderMode").size(), 1u);
}
