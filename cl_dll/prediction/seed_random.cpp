// Shared-seed random numbers. The staging below (unsigned wrap, the range
// truncated to an integer, the single-precision result) is what the server
// computes; keep every expression as it is.
#include "seed_random.h"

#include <cstring>

#include "prediction_entities.h"
#include "prediction_helpers.h"

const std::uint32_t g_SharedSeedTable[256] = {
    28985, 27138, 26457, 9451,  17764, 10909, 28790, 8716,  6361,  4853,  17798, 21977, 19643, 20662, 10834, 20103,
    27067, 28634, 18623, 25849, 8576,  26234, 23887, 18228, 32587, 4836,  3306,  1811,  3035,  24559, 18399, 315,
    26766, 907,   24102, 12370, 9674,  2972,  10472, 16492, 22683, 11529, 27968, 30406, 13213, 2319,  23620, 16823,
    10013, 23772, 21567, 1251,  19579, 20313, 18241, 30130, 8402,  20807, 27354, 7169,  21211, 17293, 5410,  19223,
    10255, 22480, 27388, 9946,  15628, 24389, 17308, 2370,  9530,  31683, 25927, 23567, 11694, 26397, 32602, 15031,
    18255, 17582, 1422,  28835, 23607, 12597, 20602, 10138, 5212,  1252,  10074, 23166, 19823, 31667, 5902,  24630,
    18948, 14330, 14950, 8939,  23540, 21311, 22428, 22391, 3583,  29004, 30498, 18714, 4278,  2437,  22430, 3439,
    28313, 23161, 25396, 13471, 19324, 15287, 2563,  18901, 13103, 16867, 9714,  14322, 15197, 26889, 19372, 26241,
    31925, 14640, 11497, 8941,  10056, 6451,  28656, 10737, 13874, 17356, 8281,  25937, 1661,  4850,  7448,  12744,
    21826, 5477,  10167, 16705, 26897, 8839,  30947, 27978, 27283, 24685, 32298, 3525,  12398, 28726, 9475,  10208,
    617,   13467, 22287, 2376,  6097,  26312, 2974,  9114,  21787, 28010, 4725,  15387, 3274,  10762, 31695, 17320,
    18324, 12441, 16801, 27376, 22464, 7500,  5666,  18144, 15314, 31914, 31627, 6495,  5226,  31203, 2331,  4668,
    12650, 18275, 351,   7268,  31319, 30119, 7600,  2905,  13826, 11343, 13053, 15583, 30055, 31093, 5067,  761,
    9685,  11070, 21369, 27155, 3663,  26542, 20169, 12161, 15411, 30401, 7580,  31784, 8985,  29367, 20989, 14203,
    29694, 21167, 10337, 1706,  28578, 887,   3373,  19477, 14382, 675,   7033,  15111, 26138, 12252, 30996, 21409,
    25678, 18555, 13256, 23316, 22407, 16727, 991,   9236,  5373,  29402, 6117,  15241, 27715, 19291, 19888, 19847,
};

namespace {

std::uint32_t g_SeedState = 0;

std::uint32_t FloatBits(float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, sizeof(bits));
  return bits;
}

// Rejected pairs of the engine-random spread before it gives up: an engine
// whose draws never fall inside the unit circle must not hang the frame.
constexpr int kMaxSpreadTries = 256;

}  // namespace

void Predict_SeedRandom(unsigned seed) { g_SeedState = g_SharedSeedTable[seed & 0xffu]; }

unsigned Predict_SeededNext() {
  const std::uint32_t t = g_SeedState * 69069u;
  g_SeedState = t + g_SharedSeedTable[t & 0xffu] + 1u;
  return g_SeedState & 0x0fffffffu;
}

float Predict_SeededFloat(unsigned seed, float low, float high) {
  Predict_SeedRandom(seed + FloatBits(low) + FloatBits(high));
  Predict_SeededNext();
  Predict_SeededNext();
  // Truncated toward zero, then taken modulo 2^32: a negative difference gives
  // a huge range, as the server's conversion does; out-of-range values and NaN
  // saturate instead of being undefined.
  const std::uint32_t range = static_cast<std::uint32_t>(Predict_FloatToInt64(high - low));
  if (range == 0) return low;
  const std::uint32_t r = Predict_SeededNext() & 0xffffu;
  const float offset = static_cast<float>(static_cast<double>(r) / 65536.0);
  return low + offset * static_cast<float>(range);
}

int Predict_SeededInt(unsigned seed, int low, int high) {
  Predict_SeedRandom(seed + static_cast<unsigned>(low) + static_cast<unsigned>(high));
  if (high == low) return low;
  const unsigned span = static_cast<unsigned>(high) - static_cast<unsigned>(low) + 1u;
  // A span of 2^32 wraps to 0: every draw is already in range.
  const unsigned draw = Predict_SeededNext();
  const unsigned offset = span != 0 ? draw % span : draw;
  return static_cast<int>(static_cast<unsigned>(low) + offset);
}

Vec3 Predict_FireSpread(float spread, bool sharedSeed, unsigned seed) {
  float x = 0.0f, y = 0.0f;
  if (sharedSeed) {
    x = Predict_SeededFloat(seed, -0.5f, 0.5f) + Predict_SeededFloat(seed + 1, -0.5f, 0.5f);
    y = Predict_SeededFloat(seed + 2, -0.5f, 0.5f) + Predict_SeededFloat(seed + 3, -0.5f, 0.5f);
  } else {
    bool inside = false;
    for (int i = 0; i < kMaxSpreadTries && !inside; ++i) {
      x = g_PredictionEngineFuncs.RandomFloat(-0.5f, 0.5f) +
          g_PredictionEngineFuncs.RandomFloat(-0.5f, 0.5f);
      y = g_PredictionEngineFuncs.RandomFloat(-0.5f, 0.5f) +
          g_PredictionEngineFuncs.RandomFloat(-0.5f, 0.5f);
      inside = x * x + y * y <= 1.0f;
    }
    if (!inside) x = y = 0.0f;
  }
  return Vec3{x * spread, y * spread, 0.0f};
}
