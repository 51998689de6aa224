// Engine stand-in: the effects services of host_effects.h. The pool and the
// sprite models live in this file for the one host under test and start empty
// with each host.
#include "host_effects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine_host.h"

namespace {

// pool owns the records and effects.spawned lists the same ones by plain pointer, so both have to
// be reset together. Holding each record by unique_ptr keeps its address fixed while the vector
// grows.
struct EffectsState {
  HostEffects effects;
  std::vector<std::unique_ptr<TempEntity>> pool;
};

EffectsState* g_State = nullptr;

EngineHost& H() { return EngineHost::Current(); }
HostEffects& Fx() { return Host_Effects(); }

constexpr int kNoModelFlag = 0x40000;

// Adds three arguments for a vector but only one for null, so the arguments after a null vector
// sit two places earlier in the record.
void PushVec(std::vector<HostArg>& args, const float* v) {
  if (v == nullptr) {
    args.emplace_back(std::string("(null)"));
    return;
  }
  for (int i = 0; i < 3; ++i) args.push_back(HostFloat(v[i]));
}

std::string Text(const char* s) { return s != nullptr ? std::string(s) : std::string("(null)"); }

// A zeroed record at pos, or null once the engine has run out.
TempEntity* Allocate(const float* pos) {
  HostEffects& fx = Fx();
  // Zero refuses, a positive number counts down, and a negative one is left alone and so sets no
  // limit. Starting from 2, two calls succeed and the third returns null.
  if (fx.allocationsLeft == 0) return nullptr;
  if (fx.allocationsLeft > 0) --fx.allocationsLeft;
  auto te = std::make_unique<TempEntity>();
  std::memset(te.get(), 0, sizeof(TempEntity));
  if (pos != nullptr) {
    std::memcpy(te->entity.origin, pos, sizeof(te->entity.origin));
    std::memcpy(te->entity.curState.origin, pos, sizeof(te->entity.curState.origin));
  }
  // A default that SpawnTempModel overwrites with its own life. At clientTime 10 the record would
  // end at 10.75.
  te->dieTime = H().clientTime + 0.75f;
  // Taken before the move below, which leaves te null.
  TempEntity* out = te.get();
  g_State->pool.push_back(std::move(te));
  fx.spawned.push_back(out);
  return out;
}

void BulletImpactParticles(const float* pos) {
  std::vector<HostArg> args;
  PushVec(args, pos);
  H().Record("BulletImpactParticles", std::move(args));
}

void StreakSplash(const float* pos, const float* dir, int color, int count, float speed,
                  int velmin, int velmax) {
  std::vector<HostArg> args;
  PushVec(args, pos);
  PushVec(args, dir);
  for (HostArg a : {HostInt(color), HostInt(count), HostFloat(speed), HostInt(velmin),
                    HostInt(velmax)})
    args.push_back(a);
  H().Record("StreakSplash", std::move(args));
}

// The call is recorded before the allocation, so a refused spawn still shows up in the record. The
// direction is kept in baseline.origin, and a null dir or angles leaves the zeros from Allocate.
TempEntity* SpawnTempModel(const float* pos, const float* dir, const float* angles, float life,
                           int model, int soundType) {
  std::vector<HostArg> args;
  PushVec(args, pos);
  PushVec(args, dir);
  PushVec(args, angles);
  args.push_back(HostFloat(life));
  args.push_back(HostInt(model));
  args.push_back(HostInt(soundType));
  H().Record("SpawnTempModel", std::move(args));
  TempEntity* te = Allocate(pos);
  if (te == nullptr) return nullptr;
  if (dir != nullptr) std::memcpy(te->entity.baseline.origin, dir, 3 * sizeof(float));
  if (angles != nullptr) std::memcpy(te->entity.angles, angles, 3 * sizeof(float));
  te->entity.curState.modelIndex = model;
  te->hitSound = soundType;
  te->dieTime = H().clientTime + life;
  return te;
}

TempEntity* SpawnTempSprite(const float* pos, int sprite, float frameRate) {
  std::vector<HostArg> args;
  PushVec(args, pos);
  args.push_back(HostInt(sprite));
  args.push_back(HostFloat(frameRate));
  H().Record("SpawnTempSprite", std::move(args));
  TempEntity* te = Allocate(pos);
  if (te == nullptr) return nullptr;
  te->entity.curState.modelIndex = sprite;
  te->entity.curState.frameRate = frameRate;
  te->entity.curState.renderAmount = 255;
  return te;
}

// The offset keeps the answer distinct from the id passed in: id 7 gives 1007.
int GetDecalIndex(int id) {
  H().Record("GetDecalIndex", {HostInt(id)});
  return 1000 + id;
}

// Answers with the name's position in decals counted from 1, adding a name not seen before. On an
// empty list "a" gives 1, "b" gives 2 and "a" again gives 1. Null is stored under the text
// "(null)".
int GetDecalIndexByName(const char* name) {
  H().Record("GetDecalIndexByName", {HostText(Text(name))});
  std::vector<std::string>& decals = Fx().decals;
  for (std::size_t i = 0; i < decals.size(); ++i)
    if (decals[i] == Text(name)) return static_cast<int>(i) + 1;
  decals.push_back(Text(name));
  return static_cast<int>(decals.size());
}

void ShootDecal(int texture, int entity, int model, const float* pos, int flags) {
  std::vector<HostArg> args{HostInt(texture), HostInt(entity), HostInt(model)};
  PushVec(args, pos);
  args.push_back(HostInt(flags));
  H().Record("ShootDecal", std::move(args));
}

TempEntity* AllocTempEntityNoModel(const float* pos) {
  std::vector<HostArg> args;
  PushVec(args, pos);
  H().Record("AllocTempEntityNoModel", std::move(args));
  TempEntity* te = Allocate(pos);
  if (te != nullptr) te->flags = kNoModelFlag;
  return te;
}

TempEntity* AllocTempEntityHigh(const float* pos, Model* model) {
  std::vector<HostArg> args;
  PushVec(args, pos);
  // Only whether a model was given is recorded, since its address can differ from run to run.
  args.push_back(HostInt(model != nullptr));
  H().Record("AllocTempEntityHigh", std::move(args));
  TempEntity* te = Allocate(pos);
  if (te != nullptr) te->entity.model = model;
  return te;
}

// playerIndex counts from 0 and localPlayerIndex from 1, so index 0 matches a local player of 1.
int IsLocalPlayer(int playerIndex) {
  H().Record("IsLocalPlayer", {HostInt(playerIndex)});
  return playerIndex + 1 == H().localPlayerIndex ? 1 : 0;
}


void EventWeaponAnimation(int sequence, int body) {
  H().Record("EventWeaponAnimation", {HostInt(sequence), HostInt(body)});
}


void ResetDecals(int arg) { H().Record("ResetDecals", {HostInt(arg)}); }

}  // namespace

// Without an install the running test is marked as failed but continues, since ADD_FAILURE does
// not return. The fallback keeps the reference valid, and because g_State then points to it, the
// failure is reported once and not at each call.
HostEffects& Host_Effects() {
  if (g_State == nullptr) {
    ADD_FAILURE() << "the effects services were never installed";
    static EffectsState fallback;
    g_State = &fallback;
  }
  return g_State->effects;
}

// The frame count is set before the sprite is loaded. Loading goes through whatever function the
// LoadSprite slot holds at that moment, and its answer is returned.
int HostEffects::SetSpriteFrames(EngineHost& host, const std::string& path, int frames) {
  host.SetSpriteFrames(path, frames);
  auto load = reinterpret_cast<int (*)(const char*)>(host.Engine().Get(host_slot::LoadSprite));
  return load(path.c_str());
}

// Assigning a fresh state frees the records of the previous host, so TempEntity pointers kept from
// before this call are no longer valid. The SpawnTempModel and EvIsLocalPlayer slots are also set
// by InstallAmmoServices, where the model service answers null; the install that runs last
// decides.
void Host_InstallEffectsServices(EngineHost& host) {
  static EffectsState state;
  state = EffectsState{};
  g_State = &state;
  namespace hs = host_slot;
  SlotTable& fx = host.Effects();
  fx.Set(hs::BulletImpactParticles, BulletImpactParticles);
  fx.Set(hs::StreakSplash, StreakSplash);
  fx.Set(hs::SpawnTempModel, SpawnTempModel);
  fx.Set(hs::SpawnTempSprite, SpawnTempSprite);
  fx.Set(hs::GetDecalIndex, GetDecalIndex);
  fx.Set(hs::GetDecalIndexByName, GetDecalIndexByName);
  fx.Set(hs::ShootDecal, ShootDecal);
  fx.Set(hs::AllocTempEntityNoModel, AllocTempEntityNoModel);
  fx.Set(hs::AllocTempEntityHigh, AllocTempEntityHigh);
  SlotTable& ev = host.Event();
  ev.Set(hs::EvIsLocalPlayer, IsLocalPlayer);
  ev.Set(hs::EvWeaponAnimation, EventWeaponAnimation);
  host.Render().Set(hs::ResetDecals, ResetDecals);
}

// The handler gets a pointer it may write through, so it is given a copy and the caller's args
// stay unchanged. The copy is freed on return: changes made to it are lost, and the pointer must
// not be kept.
bool Host_PlayEvent(EngineHost& host, const std::string& name, const EventArgs& args) {
  auto copy = std::make_unique<EventArgs>(args);
  return host.PlayEvent(name, copy.get());
}
