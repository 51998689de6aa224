// Engine stand-in: what the entity hooks and the weapon prediction reach
// beyond the basic entities. The temporary entities the engine owns (a pool
// with the engine's free and active lists, handed to HUD_TempEntUpdate with
// recording callbacks), the dynamic lights EffectsApi::AllocDynamicLight gives
// out, the effects slots MuzzleFlash, SparkEffect and ParticleTrail, and
// EventApi::GetLocalViewHeight. Installed with every host (host_hooks.cpp).
//
//   EngineHost host;  ...bound, HUD_Init...
//   HostTempEntities pool(4);
//   TempEntity* te = pool.Alloc();        // from the free list to the active list
//   te->dieTime = 10.0f; te->entity.baseline.origin[2] = 100.0f;
//   pool.Update(host, 0.1, 5.0, 800.0);   // HUD_TempEntUpdate of the module
//   pool.ActiveOrder();                   // pool indices along the active list
//
// Recorded: "MuzzleFlash" (position, type), "SparkEffect" (position, count,
// low, high), "ParticleTrail" (start, end, type), "AllocDynamicLight" (key),
// "GetLocalViewHeight" (), "AddVisibleEntity" (pool index, -1 for a record
// outside the pool), "TempEntSound" (pool index, damp).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine_host.h"

// The engine's dynamic light, laid out by the engine (40 bytes).
struct HostDynamicLight {
  float origin[3];
  float radius;
  std::uint8_t color[4];  // r, g, b and a pad byte
  float die;
  float decay;
  float minLight;
  std::int32_t key;
  std::int32_t dark;
};
static_assert(sizeof(HostDynamicLight) == 40);

// The lights handed out since the host was made, in order.
const std::vector<std::unique_ptr<HostDynamicLight>>& Host_DynamicLights();
// Makes AllocDynamicLight answer null (the engine's lights are all taken).
void Host_SetDynamicLightsExhausted(bool exhausted);

class HostTempEntities {
 public:
  explicit HostTempEntities(int count);
  HostTempEntities(const HostTempEntities&) = delete;
  HostTempEntities& operator=(const HostTempEntities&) = delete;

  // The head of the free list, zeroed, onto the head of the active list; null
  // when the free list is empty.
  TempEntity* Alloc();
  TempEntity& At(int index) { return *records_[static_cast<std::size_t>(index)]; }
  int IndexOf(const TempEntity* te) const;  // -1 outside the pool
  int IndexOfEntity(const ClientEntity* ent) const;  // of the record drawing ent; -1 outside
  std::vector<int> ActiveOrder() const;
  std::vector<int> FreeOrder() const;

  // Calls the module's HUD_TempEntUpdate with the lists and the recording
  // callbacks.
  void Update(EngineHost& host, double frameTime, double clientTime, double gravity);

  TempEntity* freeList = nullptr;
  TempEntity* activeList = nullptr;
  int drawResult = 1;  // what addVisibleEntity answers: 0 outside the view

 private:
  std::vector<std::unique_ptr<TempEntity>> records_;
};
