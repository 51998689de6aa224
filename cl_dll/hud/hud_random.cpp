// The HUD's rand() source; see hud_random.h.
#include "hud_random.h"

#include <cstdlib>

namespace {

// Draws go through one replaceable pointer that starts at the C library's generator and is never
// null, so UTIL_Rand calls it unchecked.
int CrtRand() { return std::rand(); }

HudRandFunc g_RandFunc = CrtRand;

}  // namespace

int UTIL_Rand() { return g_RandFunc(); }

void UTIL_SeedRand(unsigned seed) { std::srand(seed); }

HudRandFunc UTIL_SetRandFunc(HudRandFunc func) {
  const HudRandFunc previous = g_RandFunc;
  g_RandFunc = func != nullptr ? func : CrtRand;
  return previous;
}
