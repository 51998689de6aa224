// Entity hooks: the exports the engine calls around its entity handling (player
// states from the network, prediction transfers, the draw decision, studio
// model events, the temporary-entity update) and the state they keep. The
// globals below live from load to unload and are written only on the engine's
// thread; the observer globals they also write are in observer_state.h.
#pragma once

inline constexpr int kNoInterpSlots = 64;

// User int 4 of players 1..63 by entity index; non-zero draws the player at
// its received position without smoothing. Entry 0 is never written.
extern int g_PlayerNoInterp[kNoInterpSlots];
// Counts 0..31, one step per temporary-entity update, for the flicker lights.
extern int g_TempEntFrame;
// The world's gravity as the last temporary-entity update received it.
extern float g_ParticleGravity;
