// Engine stand-in: the services the weapon list and its messages call. The
// local-player test answers from localPlayerIndex; a temporary model is
// recorded with its origin, direction, angles, life, model and sound type and
// answered with null, as the engine does when no temporary entity is free.
#include <vector>

#include "engine_host.h"

namespace {

EngineHost& H() { return EngineHost::Current(); }

void PushVec(std::vector<HostArg>& args, const float* v) {
  if (v == nullptr) {
    args.emplace_back(std::string("(null)"));
    return;
  }
  for (int i = 0; i < 3; ++i) args.push_back(HostFloat(v[i]));
}

int IsLocalPlayer(int playerIndex) {
  H().Record("IsLocalPlayer", {HostInt(playerIndex)});
  return playerIndex + 1 == H().localPlayerIndex ? 1 : 0;
}

void* SpawnTempModel(const float* pos, const float* dir, const float* angles, float life,
                     int model, int soundType) {
  std::vector<HostArg> args;
  PushVec(args, pos);
  PushVec(args, dir);
  PushVec(args, angles);
  args.push_back(HostFloat(life));
  args.push_back(HostInt(model));
  args.push_back(HostInt(soundType));
  H().Record("SpawnTempModel", std::move(args));
  return nullptr;
}

}  // namespace

void EngineHost::InstallAmmoServices() {
  event_.Set(host_slot::EvIsLocalPlayer, IsLocalPlayer);
  effects_.Set(host_slot::SpawnTempModel, SpawnTempModel);
}
