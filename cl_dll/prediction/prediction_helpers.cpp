// Prediction helpers and the per-command state the driver sets. The last view
// animation lives here from load to unload; the driver compares the predicted
// animation with it.
#include "prediction_helpers.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>

#include "prediction_entities.h"
#include "radio.h"
#include "view.h"

// Stands between predicted weapon code and the engine, and brings floats and wide counters into
// integer range. Events and view animations go out only while g_FirstPrediction is non-zero, so
// commands run with it cleared stay silent; forced animations, sounds and alerts bypass that gate.
// Events also need g_PredictedState, whose player origin they carry, so the driver must set both
// before weapons run.
int g_FirstPrediction = 0;
LocalState* g_PredictedState = nullptr;
bool g_HoldingShield = false;

namespace {

int g_LastViewAnim = 0;
int g_LastViewAnimWeaponId = 0;

constexpr int kAlertTextSize = 1024;

}  // namespace

std::int64_t Predict_FloatToInt64(float value) {
  // Tested first because NaN fails both range comparisons below and would reach the cast, which is
  // undefined for it.
  if (std::isnan(value)) return 0;
  // 2^63 is exact as a float; anything at or above it saturates.
  constexpr float kLimit = 9223372036854775808.0f;
  if (value >= kLimit) return std::numeric_limits<std::int64_t>::max();
  // Strictly less: -2^63 itself fits and may go through the cast.
  if (value < -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

int Predict_SaturateInt(std::int64_t value) {
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

int Predict_FloatToInt(float value) { return Predict_SaturateInt(Predict_FloatToInt64(value)); }

std::int64_t Predict_ShotsPowerQuotient(int shots, int power, int divisor) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  // Widened before negating, since the negative of the lowest int does not fit in an int.
  const std::int64_t base = shots < 0 ? -std::int64_t{shots} : std::int64_t{shots};
  std::int64_t magnitude = 1;
  // The division tests for overflow before multiplying: 3000000 cubed stops at kMax, as 9e12
  // exceeds kMax / 3000000. Base 0 skips the division.
  for (int i = 0; i < power; ++i)
    magnitude = base != 0 && magnitude > kMax / base ? kMax : magnitude * base;
  const bool negative = shots < 0 && power % 2 != 0;
  // Truncates toward zero: shots -3, power 3, divisor 2 gives -27 / 2 = -13.
  return (negative ? -magnitude : magnitude) / divisor;
}

void Predict_PlaybackEvent(int flags, const void* invoker, int eventIndex, float delay,
                           const Vec3* origin, const Vec3* angles, float f1, float f2, int i1,
                           int i2, int b1, int b2) {
  if (g_FirstPrediction == 0 || g_PredictedState == nullptr) return;
  // The eye angles of the last view computed.
  g_Engine.PlaybackEvent(flags, invoker, eventIndex, delay, g_PredictedState->playerState.origin,
                         g_ViewAngles, f1, f2, i1, i2, b1, b2);
}

void Predict_SetViewAnim(int sequence, int weaponId, int body, bool force) {
  if (g_FirstPrediction == 0 && !force) return;
  g_LastViewAnim = sequence;
  g_LastViewAnimWeaponId = weaponId;
  g_Engine.WeaponAnimation(sequence, body);
}

int Predict_ViewAnim() { return g_LastViewAnim; }

int Predict_ViewAnimWeaponId() { return g_LastViewAnimWeaponId; }

void Predict_MakeAimVectors(const Vec3* angles) {
  g_Engine.AnglesToVectors(&angles->x, &g_PredictionGlobals.forward.x,
                           &g_PredictionGlobals.right.x, &g_PredictionGlobals.up.x);
}

float Predict_TimeBase(float t) { return t; }

bool Predict_HasShield() { return g_HoldingShield; }

CBasePlayer* Predict_LocalPlayer(int index) { return &g_LocalPlayer; }

void Predict_EmitSound(const char* sample, const char* text, int pitch) {
  PlayRadioSound(sample, pitch);
}

void Predict_Alert(int level, const char* format, ...) {
  char text[kAlertTextSize];
  text[0] = '\0';
  if (format != nullptr) {
    va_list ap;
    va_start(ap, format);
    // Text beyond 1023 characters is cut; the terminator always fits.
    std::vsnprintf(text, sizeof(text), format, ap);
    va_end(ap);
  }
  g_Engine.ConsolePrintf("cl:  ");
  // Passed through "%s" so that percent signs in the finished text are not read as format
  // directives.
  g_Engine.ConsolePrintf("%s", text);
}
