// Benchmarks of the studio renderer, with the module's code linked in and a
// minimal engine of plain functions that allocate nothing: BuildBoneTransforms
// of a 128-bone player whose aim sequence has nine blends (reported per bone),
// and whole player draws with the number of heap allocations each makes.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "game_studio_renderer.h"
#include "model_builder.h"

namespace {

// Atomic because the replaced operator new serves the whole program, whichever thread allocates.
// BM_DrawPlayer reads it before and after its loop and reports the difference.
std::atomic<long long> g_Allocations{0};

}  // namespace

// The counting operators below pair malloc with free themselves; GCC sees only
// the new/free pairing once they are inlined.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  // The default array form of new forwards to this operator, so arrays and standard containers are
  // counted too; direct calls of malloc are not.
  ++g_Allocations;
  // malloc(0) may return null, which would look like running out of memory, so a size of 0 asks
  // for one byte.
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kBones = 128;
constexpr int kFrames = 30;

// The engine's side: matrices, one entity, one player record and the model.
struct BenchEngine {
  // The slots hand out the address of the first float, so the renderer writes its matrices
  // straight into these arrays. They have to hold as many bones as the model has.
  float bones[kBones][3][4];
  float lights[kBones][3][4];
  float alias[3][4];
  float rotation[3][4];
  ClientEntity entity;
  StudioPlayerInfo info;
  EntityState state;
  unsigned char model[256];
  // Owns the model's bytes. GetModelData returns a pointer into them, so they must stay in place
  // while the renderer uses the model.
  MbFiles files;
  int counters[2];
  ConsoleVariable shadows = {"cl_shadows", "0", 0, 0.0f};
  EventApi events;
  double now = 10.0;
};
// The slots are plain function pointers, so their lambdas can capture nothing and reach the state
// through this global.
BenchEngine g_Bench;

// One run with a value for each of the 30 frames. For phases of 0 and up the values stay within
// -100 to 99, which fits int16_t: phase 6 gives -94 at frame 0 and 4 at frame 14.
std::vector<MbRun> Wave(int phase) {
  MbRun run;
  run.total = kFrames;
  for (int f = 0; f < kFrames; ++f) run.values.push_back(static_cast<int16_t>((f * 7 + phase) % 200 - 100));
  return {run};
}

// A player skeleton of 128 bones; every rotation channel is animated in each of
// the nine aim blends and in the gait sequence.
MbModelDesc BenchModel() {
  MbModelDesc d;
  d.name = "bench_player";
  const char* named[] = {"Bip01", "Bip01 Pelvis", "Bip01 Spine", "Bip01 Spine3"};
  for (int i = 0; i < kBones; ++i) {
    MbBone b;
    b.name = i < 4 ? named[i] : "bone" + std::to_string(i);
    // Bones 1 to 3 form a chain below the root; from 4 on, even bones hang from bone 1 and odd
    // ones from bone 3. A parent's index is thus lower than its child's.
    b.parent = i == 0 ? -1 : (i < 4 ? i - 1 : (i % 2 == 0 ? 1 : 3));
    b.value[0] = 2.0f;
    for (int c = 3; c < 6; ++c) b.scale[c] = 0.01f;
    d.bones.push_back(b);
  }
  // Channels 3 to 5 of each bone get a wave; 0 to 2 stay without animation. The phase shifts with
  // blend, bone and channel: seed 1, blend 1, bone 4, channel 3 gives 1 + 13 + 12 + 3 = 29.
  auto animated = [](int blends, int seed) {
    std::vector<MbBlend> out(static_cast<std::size_t>(blends));
    for (int k = 0; k < blends; ++k) {
      out[k].bones.resize(kBones);
      for (int i = 0; i < kBones; ++i)
        for (int c = 3; c < 6; ++c) out[k].bones[i].channel[c] = Wave(seed + k * 13 + i * 3 + c);
    }
    return out;
  };
  MbSequence gait;
  gait.label = "run";
  gait.flags = STUDIO_LOOPING;
  gait.frame_count = kFrames;
  gait.blends = animated(1, 5);
  MbSequence aim;
  aim.label = "aim";
  aim.flags = STUDIO_LOOPING;
  aim.frame_count = kFrames;
  aim.blends = animated(9, 1);
  // The order sets the indices that BindBenchEngine relies on: 0 is the gait, 1 the aim sequence.
  d.sequences = {gait, aim};
  MbBodyPart part;
  part.name = "body";
  part.models.resize(1);
  d.bodyparts = {part};
  return d;
}

void IgnorePrintf(const char*, ...) {}

void BindBenchEngine() {
  BenchEngine& b = g_Bench;
  std::memset(b.model, 0, sizeof(b.model));
  b.files = mb_build(BenchModel());
  for (int r = 0; r < 3; ++r) b.rotation[r][r] = 1.0f;

  StudioApi& s = g_StudioApi;
  s.GetModelData = [](Model*) { return reinterpret_cast<StudioHeader*>(g_Bench.files.main.data()); };
  s.GetCurrentEntity = []() { return &g_Bench.entity; };
  s.GetPlayerInfo = [](int) { return &g_Bench.info; };
  // Time stands still between iterations, so each one poses the same moment and does the same
  // work.
  s.GetTimes = [](int* frame, double* now, double* previous) {
    *frame = 1;
    *now = g_Bench.now;
    *previous = g_Bench.now - 0.01;
  };
  s.GetCvar = [](const char*) -> ConsoleVariable* { return nullptr; };
  s.GetViewInfo = [](float*, float*, float*, float*) {};
  s.GetChromeSprite = []() -> Model* { return nullptr; };
  s.GetModelCounters = [](int** a, int** b) {
    *a = &g_Bench.counters[0];
    *b = &g_Bench.counters[1];
  };
  s.GetAliasScale = [](float* x, float* y) { *x = *y = 1.0f; };
  s.GetBoneTransform = []() { return &g_Bench.bones[0][0][0]; };
  s.GetLightTransform = []() { return &g_Bench.lights[0][0][0]; };
  s.GetAliasTransform = []() { return &g_Bench.alias[0][0]; };
  s.GetRotationMatrix = []() { return &g_Bench.rotation[0][0]; };
  s.SetupModel = [](int, void**, void**) {};
  s.DynamicLight = [](ClientEntity*, StudioLighting*) {};
  s.EntityLight = [](StudioLighting*) {};
  s.SetupLighting = [](StudioLighting*) {};
  s.DrawPoints = []() {};
  s.SetRemapColors = [](int, int) {};
  s.ClientEvents = []() {};
  s.SetupPlayerModel = [](int) { return reinterpret_cast<Model*>(g_Bench.model); };
  s.GetForceFaceFlags = []() { return 0; };
  s.SetForceFaceFlags = [](int) {};
  s.SetHeader = [](StudioHeader*) {};
  s.SetRenderModel = [](Model*) {};
  s.SetupRenderer = [](int) {};
  s.RestoreRenderer = []() {};
  s.SetChromeOrigin = []() {};
  s.IsHardware = []() { return 1; };
  s.SetRenderMode = [](int) {};
  s.SetRenderAmount = [](int) {};

  // Whatever name is registered, the same variable comes back, with the value 0.
  g_Engine.RegisterVariable = [](const char*, const char*, int) { return &g_Bench.shadows; };
  g_Engine.GetMaxClients = []() { return 32; };
  g_Engine.GetViewModel = []() -> ClientEntity* { return nullptr; };
  g_Engine.GetEntityByIndex = [](int) { return &g_Bench.entity; };
  g_Engine.DiagnosticPrintf = IgnorePrintf;
  g_Engine.EventApi = &b.events;
  // Comes after the slots are filled, so that anything it asks of the engine is answered by the
  // functions above.
  Studio_InitRenderer();

  b.entity.index = 1;
  b.entity.player = 1;
  b.entity.model = reinterpret_cast<Model*>(b.model);
  b.entity.curState.sequence = 1;
  b.entity.curState.frameRate = 1.0f;
  // With the clock at 10.0 the animation is half a second in.
  b.entity.curState.animTime = 9.5f;
  b.entity.angles[1] = 30.0f;
  b.entity.angles[0] = 4.0f;
  b.state.number = 1;
  b.state.gaitSequence = 0;
}

// Sequence change: the previous sequence's nine-blend pose is faded out too.
void SetSequenceChange(bool on) {
  ClientEntity& e = g_Bench.entity;
  e.prevSequence = 1;
  e.prevFrame = 3.5f;
  // On, the change happened 0.05 seconds ago, at 9.95, and the old pose still mixes in; off, it
  // lies 10 seconds back.
  e.sequenceTime = on ? static_cast<float>(g_Bench.now - 0.05) : 0.0f;
  e.prevSeqBlends[0] = 200;
  e.prevSeqBlends[1] = 40;
}

void BM_BuildBoneTransforms(benchmark::State& state) {
  BindBenchEngine();
  SetSequenceChange(state.range(0) != 0);
  Studio_DrawPlayer(kStudioRender, &g_Bench.state);  // loads the model and the entity
  for (auto _ : state) {
    // The loop calls BuildBoneTransforms outside a draw, so the player record is put in place by
    // hand. It is cleared after the loop, leaving no player set for later code.
    g_StudioRenderer.m_PlayerInfo = &g_Bench.info;
    g_StudioRenderer.BuildBoneTransforms();
    benchmark::DoNotOptimize(g_Bench.bones[kBones - 1][2][3]);
  }
  g_StudioRenderer.m_PlayerInfo = nullptr;
  state.counters["bones"] = kBones;
  // The rate is bones x iterations / time, and the inversion turns it into time per bone: 12.8
  // microseconds an iteration would show as 100 nanoseconds.
  state.counters["per_bone"] = benchmark::Counter(
      static_cast<double>(kBones), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BuildBoneTransforms)->Arg(0)->Arg(1)->ArgName("sequence_change");

void BM_DrawPlayer(benchmark::State& state) {
  BindBenchEngine();
  SetSequenceChange(state.range(0) != 0);
  // One draw before the count starts keeps allocations made once, on first use, out of the result.
  Studio_DrawPlayer(kStudioRender | kStudioEvents, &g_Bench.state);
  const long long before = g_Allocations.load();
  for (auto _ : state) {
    benchmark::DoNotOptimize(Studio_DrawPlayer(kStudioRender | kStudioEvents, &g_Bench.state));
  }
  // The average flag divides the difference by the number of iterations, which gives the
  // allocations of one draw.
  state.counters["allocs_per_draw"] =
      benchmark::Counter(static_cast<double>(g_Allocations.load() - before),
                         benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DrawPlayer)->Arg(0)->Arg(1)->ArgName("sequence_change");

}  // namespace

BENCHMARK_MAIN();
