// The stand-in's services for the HUD elements, called through its raw tables
// as the module calls them: view vectors, spectate-only, vibration and the
// sizes of single sprite frames.
#include <gtest/gtest.h>

#include "engine_host.h"

namespace hs = host_slot;

namespace {

// Casts the raw slot pointer to the signature the caller names. Nothing checks it, so Fn must
// match the slot's real parameters and return type.
template <class Fn>
Fn Slot(SlotTable& table, int slot) {
  return reinterpret_cast<Fn>(table.Get(slot));
}

TEST(HostHudServices, AnglesGiveTheEngineDirectionVectors) {
  EngineHost host;
  auto vectors =
      Slot<void (*)(const float*, float*, float*, float*)>(host.Engine(), hs::AnglesToVectors);
  struct Case {
    float angles[3];
    float forward[3], right[3], up[3];
  };
  // Angles are pitch, yaw and roll in degrees. Yaw 90 turns forward from +x to +y and right from
  // -y to +x, while up stays on +z.
  const Case kCases[] = {
      {{0, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
      {{0, 90, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{90, 0, 0}, {0, 0, -1}, {0, -1, 0}, {1, 0, 0}},  // pitch down
      {{0, 0, 90}, {1, 0, 0}, {0, 0, -1}, {0, -1, 0}},  // rolled right
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.angles[0] << " " << c.angles[1] << " " << c.angles[2]);
    float f[3], r[3], u[3];
    vectors(c.angles, f, r, u);
    for (int i = 0; i < 3; ++i) {
      // Compared with a tolerance because the sine and cosine of 90 degrees do not come out as
      // exact 0 and 1 in floating point.
      EXPECT_NEAR(f[i], c.forward[i], 1e-6f) << i;
      EXPECT_NEAR(r[i], c.right[i], 1e-6f) << i;
      EXPECT_NEAR(u[i], c.up[i], 1e-6f) << i;
    }
  }
  vectors(kCases[1].angles, nullptr, nullptr, nullptr);  // any out pointer may be null
  // Four cases plus the call with null outputs make five records. Index 1 is the yaw 90 case, and
  // only the input angles are recorded.
  ASSERT_EQ(host.Calls("AnglesToVectors").size(), 5u);
  EXPECT_EQ(host.Calls("AnglesToVectors")[1].args,
            (std::vector<HostArg>{HostFloat(0), HostFloat(90), HostFloat(0)}));
}

TEST(HostHudServices, SpectateOnlyAndVibrationFollowTheHost) {
  EngineHost host;
  auto spectateOnly = Slot<int (*)()>(host.Engine(), hs::IsSpectateOnly);
  EXPECT_EQ(spectateOnly(), 0);
  host.spectateOnly = 1;
  EXPECT_EQ(spectateOnly(), 1);
  Slot<void (*)(float, char)>(host.Mobile(), hs::Vibrate)(120.0f, 0);
  ASSERT_EQ(host.Calls("Vibrate").size(), 1u);
  EXPECT_EQ(host.Calls("Vibrate")[0].args, (std::vector<HostArg>{HostFloat(120.0f), HostInt(0)}));
}

TEST(HostHudServices, FramesKeepTheirOwnSize) {
  EngineHost host;
  auto load = Slot<int (*)(const char*)>(host.Engine(), hs::LoadSprite);
  auto width = Slot<int (*)(int, int)>(host.Engine(), hs::GetSpriteWidth);
  auto height = Slot<int (*)(int, int)>(host.Engine(), hs::GetSpriteHeight);
  host.SetSpriteSize("sprites/pain.spr", 30, 40);
  // Only frame 2 gets its own size; frame 0 must still answer the sprite's 30 by 40.
  host.SetSpriteFrameSize("sprites/pain.spr", 2, 10, 20);
  const int sprite = load("sprites/pain.spr");
  EXPECT_EQ(width(sprite, 0), 30);
  EXPECT_EQ(height(sprite, 0), 40);
  EXPECT_EQ(width(sprite, 2), 10);
  EXPECT_EQ(height(sprite, 2), 20);
  // One sprite is loaded, so the next handle is unknown and must answer 0.
  EXPECT_EQ(width(sprite + 1, 2), 0);
}

}  // namespace
