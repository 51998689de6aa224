// Engine stand-in: the services the HUD elements add to the defaults, the
// view vectors of a set of angles and the device vibration, installed by
// InstallDefaults.
#include <cmath>

#include "engine_host.h"

namespace {

EngineHost& H() { return EngineHost::Current(); }

// Forward, right and up of pitch, yaw and roll in degrees, as the engine
// computes them; any out pointer may be null.
void AnglesToVectors(const float* angles, float* forward, float* right, float* up) {
  H().Record("AnglesToVectors", {HostFloat(angles[0]), HostFloat(angles[1]), HostFloat(angles[2])});
  constexpr double kRadians = 3.14159265358979323846 / 180.0;
  const double sp = std::sin(angles[0] * kRadians), cp = std::cos(angles[0] * kRadians);
  const double sy = std::sin(angles[1] * kRadians), cy = std::cos(angles[1] * kRadians);
  const double sr = std::sin(angles[2] * kRadians), cr = std::cos(angles[2] * kRadians);
  if (forward != nullptr) {
    forward[0] = static_cast<float>(cp * cy);
    forward[1] = static_cast<float>(cp * sy);
    forward[2] = static_cast<float>(-sp);
  }
  if (right != nullptr) {
    right[0] = static_cast<float>(-sr * sp * cy + cr * sy);
    right[1] = static_cast<float>(-sr * sp * sy - cr * cy);
    right[2] = static_cast<float>(-sr * cp);
  }
  if (up != nullptr) {
    up[0] = static_cast<float>(cr * sp * cy + sr * sy);
    up[1] = static_cast<float>(cr * sp * sy - sr * cy);
    up[2] = static_cast<float>(cr * cp);
  }
}

void Vibrate(float life, char flags) { H().Record("Vibrate", {HostFloat(life), HostInt(flags)}); }

}  // namespace

void EngineHost::InstallHudServices() {
  engine_.Set(host_slot::AnglesToVectors, AnglesToVectors);
  mobile_.Set(host_slot::Vibrate, Vibrate);
}
