// Benchmarks of the particle list's frame (CParticleList::UpdateAndDraw) at
// 1,000, 10,000 and 100,000 particles with all of them in view, half of them
// behind the viewer and all of them behind, against the engine stand-in in its
// counting mode (the triangle slots count their calls and record nothing).
// Reported: time per frame, particles per second, triangle calls and heap
// allocations per steady frame (no particle is born or dies).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine_host.h"
#include "module_exports.h"
#include "particle_manager.h"

namespace {

std::atomic<long long> g_Allocations{0};

}  // namespace

// The counting operators below pair malloc with free themselves; GCC sees only
// the new/free pairing once they are inlined.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  ++g_Allocations;
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  ++g_Allocations;
  return std::malloc(size != 0 ? size : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

enum Scene : int { kAllVisible, kHalfCulled, kAllCulled };

// One stand-in for the whole run, bound in process with the counting slots.
EngineHost& Host() {
  static EngineHost* host = [] {
    EngineHost* h = new EngineHost();
    h->SetTriangleCounting(true);
    Initialize(reinterpret_cast<EngineApi*>(h->Engine().Data()), 7);
    const float origin[3] = {0, 0, 0};
    const float angles[3] = {0, 0, 0};  // looking along +x
    h->SetView(origin, angles);
    h->Entity(1);
    return h;
  }();
  return *host;
}

void BM_UpdateAndDraw(benchmark::State& state) {
  EngineHost& host = Host();
  const int count = static_cast<int>(state.range(0));
  const Scene scene = static_cast<Scene>(state.range(1));
  CParticleList* list = CParticleList::Instance();
  list->DeleteAll();
  host.clientTime = 1.0f;
  g_ParticleLastTime = 0.0f;
  const int culled = scene == kAllVisible ? 0 : (scene == kHalfCulled ? count / 2 : count);
  for (int i = 0; i < count; ++i) {
    // In a field in front of the viewer, or the same field behind him.
    const float depth = 100.0f + static_cast<float>(i % 1000);
    const float side = static_cast<float>((i / 1000) % 100) - 50.0f;
    const Vec3 at = {i < culled ? -depth : depth, side, static_cast<float>(i % 7) - 3.0f};
    CBaseParticle* p = g_ParticleMan->SpawnParticle(at, {0, 0, 0}, nullptr, 4.0f, 200.0f, "bench");
    if (p == nullptr) {
      state.SkipWithError("the particle list is full");
      return;
    }
    p->m_CullFlags = kCullPoint | kDrawOwnColor;
    p->m_Velocity = {0.0f, 0.0f, -0.5f};
  }
  Frustum_Build();
  list->UpdateAndDraw();  // the first frame sizes the scratch storage
  const long long allocationsBefore = g_Allocations.load();
  const long long callsBefore = host.triangleCalls;
  for (auto _ : state) {
    host.clientTime += 0.01f;
    list->UpdateAndDraw();
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["allocs/frame"] = static_cast<double>(g_Allocations.load() - allocationsBefore) / frames;
  state.counters["tri calls/frame"] = static_cast<double>(host.triangleCalls - callsBefore) / frames;
  state.counters["drawn"] = list->Drawn();
  state.SetItemsProcessed(state.iterations() * count);
  state.SetComplexityN(count);
  list->DeleteAll();
}

BENCHMARK(BM_UpdateAndDraw)
    ->ArgNames({"particles", "scene"})
    ->ArgsProduct({{1000, 10000, 100000}, {kAllVisible, kHalfCulled, kAllCulled}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
