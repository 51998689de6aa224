// Prediction helpers: the per-command state that the prediction driver sets and
// the weapon code reads, the first-prediction gates through which predicted
// weapons play events and view-model animations once per command, and the
// saturating conversions for values that came from the engine or the server.
#pragma once

#include <cstdint>

#include "engine_api.h"
#include "vec_math.h"

class CBasePlayer;

// Set by the prediction driver for the command being predicted.
extern int g_FirstPrediction;          // non-zero on the command's first prediction
extern LocalState* g_PredictedState;   // the to state while weapons run, else null
extern bool g_HoldingShield;           // the command's shield flag

// Float to integer, truncated toward zero; out-of-range values saturate and
// NaN gives 0, so no engine or server value is undefined behaviour.
int Predict_FloatToInt(float value);
std::int64_t Predict_FloatToInt64(float value);
// A 64-bit result stored back into an int counter, saturated.
int Predict_SaturateInt(std::int64_t value);
// value + delta for a counter that came from the engine, saturated.
inline int Predict_AddInt(int value, int delta) {
  return Predict_SaturateInt(std::int64_t{value} + delta);
}
// shots to the power, integer-divided by divisor (truncating), as the accuracy
// rules of the automatic weapons compute it: exact wherever the 32-bit power
// fits, saturated instead of overflowing for shot counts the server sends
// beyond that. divisor must not be 0.
std::int64_t Predict_ShotsPowerQuotient(int shots, int power, int divisor);

// The playback entry of the prediction engine table. On a first prediction with
// a predicted state, hands the event to the engine with the predicted player
// origin and the view's current angles (g_ViewAngles); origin and angles given
// are ignored.
void Predict_PlaybackEvent(int flags, const void* invoker, int eventIndex, float delay,
                           const Vec3* origin, const Vec3* angles, float f1, float f2, int i1,
                           int i2, int b1, int b2);

// Sends a view-model animation on a first prediction or when forced, and
// remembers it; otherwise the remembered one stays.
void Predict_SetViewAnim(int sequence, int weaponId, int body, bool force);
int Predict_ViewAnim();
int Predict_ViewAnimWeaponId();

// Forward, right and up of the angles into the prediction globals.
void Predict_MakeAimVectors(const Vec3* angles);

// Weapon timers are relative to the current command: now plus t is t.
float Predict_TimeBase(float t);
bool Predict_HasShield();
// The local player object, whatever the index.
CBasePlayer* Predict_LocalPlayer(int index);

// A radio sample at a pitch; text is not used. Not gated by the first prediction.
void Predict_EmitSound(const char* sample, const char* text, int pitch);

// The alert entry of the prediction engine table: "cl:  " and the text on the
// console; the level is not used.
void Predict_Alert(int level, const char* format, ...);
