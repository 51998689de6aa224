// The shared-seed generator and the shot spread, bit for bit: the expected
// values are what the server's generator gives for the same seeds.
#include "seed_random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "engine_host.h"
#include "prediction_entities.h"

namespace {

// Comparing bit patterns is stricter than comparing floats: it tells 0.0 from -0.0 and catches a
// difference in the last bit.
std::uint32_t Bits(float f) {
  std::uint32_t b;
  std::memcpy(&b, &f, sizeof(b));
  return b;
}

// The start index comes from one byte of the seed, so index 255 has to be a valid entry too.
TEST(SeedRandomTest, TableHasTheServerValuesAtItsEnds) {
  EXPECT_EQ(g_SharedSeedTable[0], 28985u);
  EXPECT_EQ(g_SharedSeedTable[15], 20103u);
  EXPECT_EQ(g_SharedSeedTable[128], 31925u);
  EXPECT_EQ(g_SharedSeedTable[255], 19847u);
}

TEST(SeedRandomTest, NextGivesTheServerSequence) {
  struct Case {
    unsigned seed;
    unsigned values[3];
  };
  const Case kCases[] = {
      {0, {122943086u, 137251174u, 3240062u}},
      {0x1234, {10150913u, 228465475u, 172056386u}},
      // Only the low byte of the seed picks the start.
      {0x5634, {10150913u, 228465475u, 172056386u}},
  };
  for (const Case& c : kCases) {
    // The generator keeps its state between calls, so each row has to seed it again. 0x1234 and
    // 0x5634 share the low byte 0x34 and so give the same three values.
    Predict_SeedRandom(c.seed);
    for (unsigned expected : c.values) EXPECT_EQ(Predict_SeededNext(), expected) << c.seed;
  }
}

TEST(SeedRandomTest, SeededFloatMatchesBitForBit) {
  struct Case {
    unsigned seed;
    float low, high;
    std::uint32_t bits;
  };
  const Case kCases[] = {
      {0, -0.5f, 0.5f, 0xbd782000u},
      {1, -0.5f, 0.5f, 0xbed78600u},
      {255, -0.5f, 0.5f, 0x3ea28000u},
      {1000, -0.5f, 0.5f, 0x3ea0ec00u},
      {0xdeadbeefu, -0.5f, 0.5f, 0xbed5d600u},
      {11, 0.75f, 1.75f, 0x3fd8db00u},
      // Reversed bounds seed as the forward ones but span 2^32 - 1.
      {7, 0.5f, -0.5f, 0x4f794d00u},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(Bits(Predict_SeededFloat(c.seed, c.low, c.high)), c.bits) << c.seed;
}

// A span below 1 counts as 0, so the result is the lower bound whatever the seed: 1.25 - 0.75 is
// 0.5, and the answer stays 0.75. Callers need bounds at least 1 apart to get any variation.
TEST(SeedRandomTest, SeededFloatBelowARangeOfOneIsLow) {
  for (unsigned seed : {0u, 1u, 77u, 0xffffffffu}) {
    EXPECT_EQ(Predict_SeededFloat(seed, 0.0f, 0.5f), 0.0f);
    EXPECT_EQ(Predict_SeededFloat(seed, 0.75f, 1.25f), 0.75f);
  }
}

TEST(SeedRandomTest, SeededFloatOverOneStaysInStepsOf65536ths) {
  for (unsigned seed = 0; seed < 2000; ++seed) {
    const float v = Predict_SeededFloat(seed, -0.5f, 0.5f);
    ASSERT_GE(v, -0.5f);
    ASSERT_LT(v, 0.5f);
    // Adding 0.5 removes the lower bound, and the product is then the number of 1/65536 steps. The
    // cast in the next check drops any fraction, so equality holds only for a whole number of
    // steps. The lower bound can be returned, the upper one cannot.
    const double steps = (static_cast<double>(v) + 0.5) * 65536.0;
    ASSERT_EQ(steps, static_cast<double>(static_cast<long long>(steps))) << seed;
  }
}

TEST(SeedRandomTest, SeededFloatWithHugeOrNaNBoundsIsDefined) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // NaN and infinite ranges saturate instead of converting out of range.
  EXPECT_TRUE(std::isnan(Predict_SeededFloat(3, nan, 1.0f)));
  // A NaN span converts to 0, so the lower bound comes back. With NaN as the lower bound itself,
  // the result is NaN, because the offset is added to it.
  EXPECT_EQ(Predict_SeededFloat(3, 0.0f, nan), 0.0f);
  const float big = Predict_SeededFloat(3, 0.0f, 1e30f);
  EXPECT_GE(big, 0.0f);
  EXPECT_FALSE(std::isnan(Predict_SeededFloat(3, 0.0f, inf)));
}

TEST(SeedRandomTest, SeededIntMatchesTheServer) {
  struct Case {
    unsigned seed;
    int low, high, expected;
  };
  const Case kCases[] = {
      {5, 4, 6, 5},   {9, 8, 11, 10}, {123456, 3, 5, 3}, {77, 7, 10, 7}, {1, -5, 5, 2},
      // high below low: the unsigned span wraps, so the draw is added whole.
      {3, 5, 3, 175782258},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(Predict_SeededInt(c.seed, c.low, c.high), c.expected) << c.seed;
}

// The generator is seeded with seed + low + high, here 40 + 3 + 3, even when only one value is
// possible. No number is drawn, so the next draw is the first one after that seeding.
TEST(SeedRandomTest, SeededIntOfOneValueDrawsNothing) {
  EXPECT_EQ(Predict_SeededInt(40, 3, 3), 3);
  const unsigned afterInt = Predict_SeededNext();
  Predict_SeedRandom(40 + 6);
  EXPECT_EQ(afterInt, Predict_SeededNext());
}

// The number of possible values, max - min + 1, wraps to 0 in unsigned arithmetic, and a remainder
// by 0 is undefined. The whole draw is added to low instead.
TEST(SeedRandomTest, SeededIntOverTheWholeIntRangeDoesNotDivideByZero) {
  // Repeats the seeding of Predict_SeededInt by hand. The sum 9 + 2^31 + (2^31 - 1) wraps to 8.
  Predict_SeedRandom(9 + static_cast<unsigned>(std::numeric_limits<int>::min()) +
                     static_cast<unsigned>(std::numeric_limits<int>::max()));
  const unsigned draw = Predict_SeededNext();
  EXPECT_EQ(Predict_SeededInt(9, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()),
            static_cast<int>(static_cast<unsigned>(std::numeric_limits<int>::min()) + draw));
}

TEST(SeedRandomTest, SharedSpreadMatchesBitForBit) {
  struct Case {
    unsigned seed;
    std::uint32_t x, y;
  };
  // Spread 0.05 (the GLOCK18 burst).
  const Case kCases[] = {
      {0, 0xbcc53b33u, 0xbce4ae67u},
      {42, 0x3d1c3ccdu, 0xba96999au},
      // seed + 1 .. + 3 wrap around.
      {0x7fffffffu, 0x3c526000u, 0xbd1b819au},
      {0xffffffffu, 0x3c526000u, 0xbd1b819au},
  };
  for (const Case& c : kCases) {
    // The last two seeds share the low byte 0xff, so adding 1 to 3 gives both the same start bytes
    // and therefore the same spread.
    const Vec3 v = Predict_FireSpread(0.05f, true, c.seed);
    EXPECT_EQ(Bits(v.x), c.x) << c.seed;
    EXPECT_EQ(Bits(v.y), c.y) << c.seed;
    EXPECT_EQ(Bits(v.z), 0u);
  }
}

class EngineSpreadTest : public ::testing::Test {
 protected:
  // The unshared spread draws its numbers from the engine, so these tests need the host's table,
  // unlike the seeded ones above.
  void SetUp() override {
    std::memcpy(&g_Engine, host.Engine().Data(), sizeof(g_Engine));
    Predict_BindEngineFuncs();
  }
  void TearDown() override {
    g_PredictionEngineFuncs = {};
    EXPECT_EQ(host.TrapCount(), 0);
  }
  EngineHost host;
};

TEST_F(EngineSpreadTest, UnsharedSpreadRedrawsUntilInsideTheUnitCircle) {
  // First pair (0.5 + 0.5, 0.5 + 0.5) lies outside; the second is inside.
  for (float f : {0.5f, 0.5f, 0.5f, 0.5f, 0.25f, 0.25f, -0.125f, 0.0f}) host.QueueRandomFloat(f);
  // Each axis is the sum of two draws. The second attempt gives 0.25 + 0.25 = 0.5 and -0.125 + 0 =
  // -0.125, which lies inside the circle, and the spread of 2 scales it to 1 and -0.25. Two
  // attempts of four draws make the eight calls.
  const Vec3 v = Predict_FireSpread(2.0f, false, 0);
  EXPECT_EQ(v.x, 1.0f);
  EXPECT_EQ(v.y, -0.25f);
  EXPECT_EQ(v.z, 0.0f);
  EXPECT_EQ(host.Calls("RandomFloat").size(), 8u);
}

TEST_F(EngineSpreadTest, UnsharedSpreadGivesUpOnDrawsThatNeverFit) {
  // An empty queue answers low (-0.5) forever: (-1, -1) never fits.
  const Vec3 v = Predict_FireSpread(1.0f, false, 0);
  // The number of attempts is limited, and running out of them gives no spread at all instead of
  // an endless loop.
  EXPECT_EQ(v.x, 0.0f);
  EXPECT_EQ(v.y, 0.0f);
}

TEST_F(EngineSpreadTest, ZeroSpreadIsTheZeroVectorOnBothPaths) {
  for (bool shared : {true, false}) {
    // Only the unshared pass uses these draws: 0.1 + 0.1 on each axis fits at the first attempt.
    // The values left over from the shared pass are the same, so they do not disturb it.
    for (int i = 0; i < 4; ++i) host.QueueRandomFloat(0.1f);
    const Vec3 v = Predict_FireSpread(0.0f, shared, 1234);
    // The mask drops the sign bit, because a negative offset times a spread of 0 gives -0.0.
    EXPECT_EQ(Bits(v.x) & 0x7fffffffu, 0u);
    EXPECT_EQ(Bits(v.y) & 0x7fffffffu, 0u);
    EXPECT_EQ(v.z, 0.0f);
  }
}

}  // namespace
