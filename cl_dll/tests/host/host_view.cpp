// Engine stand-in: the screen shake the view calls. CalcShake is recorded;
// ApplyShake is recorded with the origin, the angles and the factor it was
// given and adds the host's shakeOrigin and shakeAngles, times the factor.
#include "engine_host.h"

namespace {

EngineHost& H() { return EngineHost::Current(); }

void CalcShake() { H().Record("CalcShake", {}); }

void ApplyShake(float* origin, float* angles, float factor) {
  std::vector<HostArg> args;
  for (const float* v : {origin, angles}) {
    if (v == nullptr) {
      args.push_back(HostText("(null)"));
      continue;
    }
    for (int i = 0; i < 3; ++i) args.push_back(HostFloat(v[i]));
  }
  args.push_back(HostFloat(factor));
  H().Record("ApplyShake", std::move(args));
  for (int i = 0; i < 3; ++i) {
    if (origin != nullptr) origin[i] += H().shakeOrigin[i] * factor;
    if (angles != nullptr) angles[i] += H().shakeAngles[i] * factor;
  }
}

}  // namespace

void Host_InstallViewServices(EngineHost& host) {
  host.Engine().Set(host_slot::CalcShake, CalcShake);
  host.Engine().Set(host_slot::ApplyShake, ApplyShake);
}
