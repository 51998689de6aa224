// One HUD_PostRunCmd of an AK-47 firing on the command's first prediction,
// with the heap allocations made per command. The engine's event playback and
// view-model slots are no-ops and the direction vectors are computed without
// the stand-in's call log, so that only the module's work is measured.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "engine_host.h"
#include "module_exports.h"
#include "vec_math.h"

namespace {
// Atomic because allocations may come from any thread. Relaxed order is enough, as the counter
// guards no other data.
std::atomic<long long> g_Allocations{0};
}

// Replaces the global allocator of the whole program, the benchmark library included. Size 0 asks
// for one byte, since malloc(0) may return null and would then be taken for a failure.
void* operator new(std::size_t size) {
  g_Allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
// Memory from the operator above comes from malloc, so both forms of delete must give it back with
// free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

static void FiringRifleCommand(benchmark::State& state) {
  EngineHost host;
  host.Engine().Set(host_slot::PlaybackEvent,
                    +[](int, const void*, int, float, const float*, const float*, float, float, int,
                        int, int, int) {});
  host.Engine().Set(host_slot::WeaponAnimation, +[](int, int) {});
  host.Engine().Set(host_slot::AnglesToVectors,
                    +[](const float* a, float* f, float* r, float* u) {
                      const Vec3 angles{a[0], a[1], a[2]};
                      Vec3 vf, vr, vu;
                      Math_AnglesToVectors(&angles, &vf, &vr, &vu);
                      // A caller may pass null for directions it does not want.
                      if (f != nullptr) std::memcpy(f, &vf, sizeof(vf));
                      if (r != nullptr) std::memcpy(r, &vr, sizeof(vr));
                      if (u != nullptr) std::memcpy(u, &vu, sizeof(vu));
                    });
  host.Engine().Set(host_slot::GetClientTime, +[]() { return 10.0f; });
  host.Event().Set(host_slot::EvGetLocalViewHeight, +[](float* v) { v[0] = v[1] = 0.0f, v[2] = 17.0f; });
  Initialize(reinterpret_cast<EngineApi*>(host.Engine().Data()), 7);
  host.Entity(1);

  std::unique_ptr<LocalState> from = std::make_unique<LocalState>();
  std::unique_ptr<LocalState> to = std::make_unique<LocalState>();
  ClientData& c = from->client;
  c.weaponId = 28;
  c.viewModel = 7;
  c.health = 100.0f;
  c.userInt3 = 1;
  c.flags = 0x200;
  c.fov = 90.0f;
  c.userVector2[0] = 90.0f;
  c.userVector4[0] = 2.0f;
  c.userVector4[1] = 90.0f;
  WeaponData& w = from->weapons[28];
  w.weaponId = 28;
  w.clip = 30;
  w.nextPrimaryAttack = -0.5f;
  w.pumpTime = -9999.0f;
  UserCommand cmd{};
  cmd.msec = 10;
  cmd.buttons = 0x1;
  cmd.viewAngles[1] = 30.0f;
  // Run once before the timing, so that one-time set-up and its allocations stay out of the
  // result.
  HUD_PostRunCmd(from.get(), to.get(), &cmd, 1, 10.0, 1);  // set-up of the prediction objects

  long long allocations = 0;
  unsigned seed = 1;
  for (auto _ : state) {
    const long long before = g_Allocations.load(std::memory_order_relaxed);
    // The from state is reused, so each pass predicts the same shot from 30 rounds as a first
    // prediction, while the new seed changes the spread. Reading the counter right around the call
    // keeps the library's own allocations out.
    HUD_PostRunCmd(from.get(), to.get(), &cmd, 1, 10.0, ++seed);
    allocations += g_Allocations.load(std::memory_order_relaxed) - before;
    benchmark::DoNotOptimize(to->weapons[28].clip);
  }
  state.counters["allocs_per_cmd"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  // A command that fired leaves 29 here, so the report shows whether the measured path really took
  // a shot.
  state.counters["clip"] = to->weapons[28].clip;
}
BENCHMARK(FiringRifleCommand);

BENCHMARK_MAIN();
