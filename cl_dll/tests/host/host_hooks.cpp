// Engine stand-in: the temporary-entity pool, the dynamic lights and the
// effects and event slots the entity hooks and the weapon prediction call (see
// host_hooks.h). The lights live in this file for the one host under test and
// start empty with each host.
#include "host_hooks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Logs the effect calls the module makes and owns the lights and temporary entities it hands out.
// The slot functions and callbacks take no context argument, so they find their data through the
// current host and one file-wide state. Host_InstallHookServices resets that state and fills the
// slots. HostTempEntities::Update publishes its pool there while the module runs, which lets the
// two callbacks turn raw pointers into pool indices for the log.
struct HookState {
  std::vector<std::unique_ptr<HostDynamicLight>> lights;
  bool lightsExhausted = false;
  HostTempEntities* pool = nullptr;  // the pool of the update running
};

HookState g_State;

HostArg F(float f) { return static_cast<double>(f); }
HostArg I(long long i) { return i; }

// A null vector adds one text argument instead of three floats, so the arguments after it move up
// by two places in the record.
void PushVec(std::vector<HostArg>& args, const float* v) {
  if (v == nullptr) {
    args.emplace_back(std::string("(null)"));
    return;
  }
  for (int i = 0; i < 3; ++i) args.push_back(F(v[i]));
}

EngineHost& H() { return EngineHost::Current(); }

void MuzzleFlash(const float* pos, int type) {
  std::vector<HostArg> args;
  PushVec(args, pos);
  args.push_back(I(type));
  H().Record("MuzzleFlash", std::move(args));
}

void SparkEffect(const float* pos, int count, int velmin, int velmax) {
  std::vector<HostArg> args;
  PushVec(args, pos);
  for (HostArg a : {I(count), I(velmin), I(velmax)}) args.push_back(a);
  H().Record("SparkEffect", std::move(args));
}

void ParticleTrail(const float* start, const float* end, int type) {
  std::vector<HostArg> args;
  PushVec(args, start);
  PushVec(args, end);
  args.push_back(I(type));
  H().Record("ParticleTrail", std::move(args));
}

void* AllocDynamicLight(int key) {
  H().Record("AllocDynamicLight", {I(key)});
  if (g_State.lightsExhausted) return nullptr;
  // Each light has its own heap block, so a pointer given out earlier stays valid while the vector
  // grows. It ends when the state is reset.
  g_State.lights.push_back(std::make_unique<HostDynamicLight>());
  g_State.lights.back()->key = key;
  return g_State.lights.back().get();
}

void GetLocalViewHeight(float* viewOffset) {
  H().Record("GetLocalViewHeight", {});
  for (int i = 0; i < 3; ++i) viewOffset[i] = H().localViewHeight[i];
}

int AddVisibleEntity(ClientEntity* ent) {
  HostTempEntities* pool = g_State.pool;
  H().Record("AddVisibleEntity", {I(pool != nullptr ? pool->IndexOfEntity(ent) : -1)});
  return pool != nullptr ? pool->drawResult : 1;
}

void TempEntSound(TempEntity* te, float damp) {
  const int index = g_State.pool != nullptr ? g_State.pool->IndexOf(te) : -1;
  H().Record("TempEntSound", {I(index), F(damp)});
}

}  // namespace

void Host_InstallHookServices(EngineHost& host) {
  // Frees the previous host's lights and clears the exhausted flag, so light pointers must not be
  // kept from one host to the next.
  g_State = HookState{};
  namespace hs = host_slot;
  SlotTable& fx = host.Effects();
  fx.Set(hs::MuzzleFlash, MuzzleFlash);
  fx.Set(hs::SparkEffect, SparkEffect);
  fx.Set(hs::ParticleTrail, ParticleTrail);
  fx.Set(hs::AllocDynamicLight, AllocDynamicLight);
  host.Event().Set(hs::EvGetLocalViewHeight, GetLocalViewHeight);
}

const std::vector<std::unique_ptr<HostDynamicLight>>& Host_DynamicLights() { return g_State.lights; }

void Host_SetDynamicLightsExhausted(bool exhausted) { g_State.lightsExhausted = exhausted; }

HostTempEntities::HostTempEntities(int count) {
  for (int i = 0; i < count; ++i) records_.push_back(std::make_unique<TempEntity>());
  // The free list runs in pool order.
  for (int i = count - 1; i >= 0; --i) {
    // Each record goes in at the head, hence the backward walk: with a count of 3 the links are
    // made for 2, 1, 0, and the list reads 0, 1, 2.
    records_[static_cast<std::size_t>(i)]->next = freeList;
    freeList = records_[static_cast<std::size_t>(i)].get();
  }
}

TempEntity* HostTempEntities::Alloc() {
  TempEntity* te = freeList;
  if (te == nullptr) return nullptr;
  // The link has to be read before the memset below wipes it, or the rest of the free list would
  // be lost.
  freeList = te->next;
  std::memset(static_cast<void*>(te), 0, sizeof(*te));
  // New records go to the head, so allocating 0 and then 1 gives the active order 1, 0.
  te->next = activeList;
  activeList = te;
  return te;
}

int HostTempEntities::IndexOf(const TempEntity* te) const {
  for (std::size_t i = 0; i < records_.size(); ++i)
    if (records_[i].get() == te) return static_cast<int>(i);
  return -1;
}

int HostTempEntities::IndexOfEntity(const ClientEntity* ent) const {
  for (std::size_t i = 0; i < records_.size(); ++i)
    if (&records_[i]->entity == ent) return static_cast<int>(i);
  return -1;
}

std::vector<int> HostTempEntities::ActiveOrder() const {
  std::vector<int> order;
  // The size test ends the walk if the module has linked the list into a ring. A pool of 4 then
  // yields 5 entries, one more than it can hold, which a test can notice.
  for (const TempEntity* te = activeList; te != nullptr && order.size() <= records_.size(); te = te->next)
    order.push_back(IndexOf(te));
  return order;
}

std::vector<int> HostTempEntities::FreeOrder() const {
  std::vector<int> order;
  for (const TempEntity* te = freeList; te != nullptr && order.size() <= records_.size(); te = te->next)
    order.push_back(IndexOf(te));
  return order;
}

void HostTempEntities::Update(EngineHost& host, double frameTime, double clientTime, double gravity) {
  using Fn = void (*)(double, double, double, TempEntity**, TempEntity**, int (*)(ClientEntity*),
                      void (*)(TempEntity*, float));
  g_State.pool = this;
  // The list heads go by address because the module may replace them. After the call both members
  // hold whatever it left there.
  host.Client<Fn>(host_slot::HUD_TempEntUpdate)(frameTime, clientTime, gravity, &freeList, &activeList,
                                                AddVisibleEntity, TempEntSound);
  g_State.pool = nullptr;
}
