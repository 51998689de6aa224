// One movement command of a walking player in a world of 100 brushes (a floor
// and a grid of pillars), with the heap allocations made per command.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine_host.h"
#include "host_world.h"
#include "player_move.h"

namespace {
std::atomic<long long> g_Allocations{0};
}

void* operator new(std::size_t size) {
  g_Allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

static void WalkingCommand(benchmark::State& state) {
  EngineHost host;
  HostWorld world;
  world.AddBox({-2048, -2048, -64}, {2048, 2048, 0}, kHostSolid, "concretefloor");
  for (int i = 0; i < 99; ++i) {
    const float x = static_cast<float>(i % 10) * 100.0f - 400.0f;
    const float y = static_cast<float>(i / 10) * 100.0f - 400.0f;
    world.AddBox({x - 10, y - 10, 0}, {x + 10, y + 10, 128}, kHostSolid, "pillar");
  }
  std::unique_ptr<PlayerMove> pm = world.NewRecord();
  PlayerMove_Init(pm.get());
  pm->origin[0] = 0.0f;
  pm->origin[1] = 50.0f;  // a lane between two rows of pillars
  pm->origin[2] = 36.03125f;
  pm->command.msec = 10;
  pm->command.forwardMove = 120.0f;  // walking: under the footstep speed
  for (int i = 0; i < 100; ++i) PlayerMove_Run(pm.get(), 0);

  long long allocations = 0;
  for (auto _ : state) {
    pm->origin[0] = 0.0f;
    pm->origin[1] = 50.0f;
    pm->command.forwardMove = 120.0f;
    const long long before = g_Allocations.load(std::memory_order_relaxed);
    PlayerMove_Run(pm.get(), 0);
    allocations += g_Allocations.load(std::memory_order_relaxed) - before;
    benchmark::DoNotOptimize(pm->origin[0]);
  }
  state.counters["allocs_per_cmd"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  state.counters["speed"] = pm->velocity[0];
}
BENCHMARK(WalkingCommand);

BENCHMARK_MAIN();
