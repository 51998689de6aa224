// HUD_Redraw of a busy frame of the built module, alone and after the
// HUD_UpdateClientData of the frame: 32 players on the scoreboard, which is
// shown, a full weapon list with the menu open, a full chat, four death
// notices, a title and every other element that the messages of busy_hud.h
// wake. The stand-in runs in its counting modes, so its slots record nothing.
// The clock runs at 100 frames a second through a window of four seconds after
// the messages and then starts the window again, so that every frame shows the
// same busy state. Reported: time per frame, the engine calls per frame and
// the heap allocations (malloc, calloc, realloc and operator new) per steady
// frame. TC_BENCH_TRACE_ALLOCS=1 prints the call stack of the first
// steady-frame allocations. Built against the GNU C library only, whose
// allocator it wraps.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>

#include <execinfo.h>

#include "busy_hud.h"
#include "engine_host.h"

namespace {

std::atomic<long long> g_Allocations{0};
std::atomic<int> g_TraceLeft{0};
thread_local bool g_InTrace = false;

void NoteAllocation() {
  g_Allocations.fetch_add(1, std::memory_order_relaxed);
  if (g_TraceLeft.load(std::memory_order_relaxed) <= 0 || g_InTrace) return;
  g_InTrace = true;
  g_TraceLeft.fetch_sub(1, std::memory_order_relaxed);
  void* frames[24];
  const int n = backtrace(frames, 24);
  std::fputs("-- allocation in a steady frame:\n", stderr);
  backtrace_symbols_fd(frames, n, 2);
  g_InTrace = false;
}

}  // namespace

// Every heap block of the process, the module's included (its malloc and its
// operator new both end here), is counted: the C library's allocator behind a
// counting front.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void __libc_free(void* p);

void* malloc(std::size_t size) {
  NoteAllocation();
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
  NoteAllocation();
  return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
  NoteAllocation();
  return __libc_realloc(p, size);
}
void free(void* p) { __libc_free(p); }
}

namespace {

constexpr int kWindowFrames = 400;
constexpr float kFrameSeconds = 0.01f;

float FrameTime(long long frame) {
  return busy_hud::kStartTime + 1.0f + static_cast<float>(frame % kWindowFrames) * kFrameSeconds;
}

// The module loaded and brought to the busy state once for the whole run.
struct Bench {
  EngineHost host;
  busy_hud::BusyHud hud{host};
  bool ready = false;

  Bench() {
    if (!host.Load()) return;
    // Both before binding: the module keeps copies of the tables.
    host.SetTriangleCounting(true);
    host.SetHudCounting(true);
    host.Bind();
    hud.Start();
    hud.Fill();
    for (const busy_hud::SentMessage& m : hud.Sent())
      if (m.answer != 1)
        std::fprintf(stderr, "busy state: %s answered %d\n", m.name.c_str(), m.answer);
    for (long long f = 0; f < 2 * kWindowFrames; ++f) hud.Frame(FrameTime(f));
    // What one busy frame asks of the engine.
    const std::map<std::string, long long> before = host.HudCallCounts();
    const long long trianglesBefore = host.triangleCalls;
    hud.Frame(FrameTime(0));
    std::fputs("engine calls of one busy frame:", stderr);
    for (const auto& [name, count] : host.HudCallCounts())
      if (count != before.at(name))
        std::fprintf(stderr, " %s %lld", name.c_str(), count - before.at(name));
    std::fprintf(stderr, " (triangle slots %lld)\n", host.triangleCalls - trianglesBefore);
    ready = host.TrapCount() == 0;
  }
};

Bench& TheBench() {
  static Bench* bench = new Bench();
  return *bench;
}

// Runs `frame` once per iteration with the frame number, then reports the
// allocations and engine calls per frame.
template <class Frame>
void RunFrames(benchmark::State& state, Frame frame) {
  Bench& b = TheBench();
  if (!b.ready) {
    state.SkipWithError("the busy HUD could not be set up (see the messages above)");
    return;
  }
  if (std::getenv("TC_BENCH_TRACE_ALLOCS") != nullptr) g_TraceLeft = 8;
  const long long allocationsBefore = g_Allocations.load();
  const long long callsBefore = b.host.hudCalls + b.host.triangleCalls;
  long long n = 0;
  for (auto _ : state) frame(b, FrameTime(++n));
  g_TraceLeft = 0;
  const double frames = static_cast<double>(state.iterations());
  state.counters["allocs/frame"] =
      static_cast<double>(g_Allocations.load() - allocationsBefore) / frames;
  state.counters["engine calls/frame"] =
      static_cast<double>(b.host.hudCalls + b.host.triangleCalls - callsBefore) / frames;
  if (b.host.TrapCount() != 0) state.SkipWithError("a stand-in trap was called");
}

// HUD_Redraw alone.
void BM_BusyRedraw(benchmark::State& state) {
  RunFrames(state, [](Bench& b, float time) { b.hud.Redraw(time); });
}
BENCHMARK(BM_BusyRedraw)->Unit(benchmark::kMicrosecond);

// The whole HUD part of a frame: HUD_UpdateClientData (the elements' Think), then HUD_Redraw.
void BM_BusyFrame(benchmark::State& state) {
  RunFrames(state, [](Bench& b, float time) { b.hud.Frame(time); });
}
BENCHMARK(BM_BusyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
