// Shared-seed random numbers: the generator every predicted shot draws its
// spread from. Table, arithmetic and truncations are fixed, so any party that
// runs the same draws on the same command seed gets the same bits. The one
// generator state is module-global and meaningful only within one draw
// sequence: every range draw reseeds first.
#pragma once

#include <cstdint>

#include "vec_math.h"

extern const std::uint32_t g_SharedSeedTable[256];

// state := g_SharedSeedTable[seed & 0xff].
void Predict_SeedRandom(unsigned seed);
// Advances the state; returns its low 28 bits.
unsigned Predict_SeededNext();
// A value in [low, low + range) where range is high - low truncated to an
// integer (0 gives low itself); seeded from seed and the bit patterns of the
// bounds.
float Predict_SeededFloat(unsigned seed, float low, float high);
// low + (draw mod (high - low + 1)), unsigned; low when high equals low.
int Predict_SeededInt(unsigned seed, int low, int high);
// Shot spread (x * spread, y * spread, 0): four seeded draws when sharedSeed
// is set, the engine's random numbers otherwise.
Vec3 Predict_FireSpread(float spread, bool sharedSeed, unsigned seed);
