// The C library's pseudo-random generator as the HUD draws from it (the geiger
// clicks, the status icons' flicker), behind one function so that tests can
// script its values. Engine-thread only, like the rest of the HUD.
#pragma once

using HudRandFunc = int (*)();

// The next value of the C library's rand(), or of the function a test installed.
int UTIL_Rand();
// Seeds the C library's generator.
void UTIL_SeedRand(unsigned seed);
// Installs the source of UTIL_Rand (null restores rand()); returns the previous one.
HudRandFunc UTIL_SetRandFunc(HudRandFunc func);
