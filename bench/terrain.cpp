// The terrain in the real level scene: level start of the longest level with its ground,
// props and navigation mesh (scene load to the end of the first frame, with the shares of the
// ground's build); the frame cost of a water level and of its waves alone; and the draw calls
// of the longest land level drawn on the offscreen GL device while it is played.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "LevelRun.h"
#include "engine/Engine.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/platform/Platform.h"
#include "engine/render/RenderModule.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "game/level/LevelManager.h"
#include "game/terrain/Ground.h"
#include "game/vehicle/PlayerController.h"

using namespace cw;

namespace {

constexpr int kWaterLevel = 1;    // level002: the lake

using Run = cwbench::LevelRun;
constexpr auto MakeRun = cwbench::MakeLevelRun;

double Ms(std::chrono::steady_clock::time_point a) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
}

// Loads the level scene and runs its first frame; the load's wall time in ms, with the ground's
// build shares added to `sum`.
double TimedLoad(Run& run, benchmark::State& state, Ground::BuildTimes& sum) {
  auto t0 = std::chrono::steady_clock::now();
  run.engine->LoadSceneNow(0);
  run.engine->Frame();
  double ms = Ms(t0);
  state.SetIterationTime(ms / 1000.0);
  const Ground::BuildTimes& b = Ground::instance->buildTimes();
  sum.meshMs += b.meshMs;
  sum.propsMs += b.propsMs;
  sum.navMs += b.navMs;
  return ms;
}

void ReportBuild(benchmark::State& state, const Ground::BuildTimes& sum, double loadMs) {
  const double n = static_cast<double>(state.iterations());
  state.counters["meshMs"] = sum.meshMs / n;
  state.counters["propsMs"] = sum.propsMs / n;
  state.counters["navMs"] = sum.navMs / n;
  state.counters["meshShare"] = sum.meshMs / loadMs;
  state.counters["propsShare"] = sum.propsMs / loadMs;
  state.counters["navShare"] = sum.navMs / loadMs;
}

// A start of the application: every asset is read and parsed, then the scene loads.
void BM_LevelStartCold(benchmark::State& state) {
  Ground::BuildTimes sum;
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto run = MakeRun(cwbench::PickLevels().longest, PlatformMode::Headless, "cw-bench-terrain-cold");
    state.ResumeTiming();
    total += TimedLoad(*run, state, sum);
    state.PauseTiming();
    run.reset();
    state.ResumeTiming();
  }
  ReportBuild(state, sum, total);
}
BENCHMARK(BM_LevelStartCold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The next level of a run: the scene is loaded again with its assets already read.
void BM_LevelStartWarm(benchmark::State& state) {
  auto run = MakeRun(cwbench::PickLevels().longest, PlatformMode::Headless, "cw-bench-terrain-warm");
  run->engine->LoadSceneNow(0);
  run->engine->Frame();
  Ground::BuildTimes sum;
  double total = 0;
  for (auto _ : state) {
    total += TimedLoad(*run, state, sum);
  }
  ReportBuild(state, sum, total);
}
BENCHMARK(BM_LevelStartWarm)->UseManualTime()->Unit(benchmark::kMillisecond);

// A whole frame of the water level, headless (logic, physics, waves, culling).
void BM_WaterLevelFrame(benchmark::State& state) {
  auto run = MakeRun(kWaterLevel, PlatformMode::Headless, "cw-bench-terrain-water");
  run->engine->LoadSceneNow(0);
  run->engine->Frame();
  for (auto _ : state) run->engine->Frame();
}
BENCHMARK(BM_WaterLevelFrame)->Unit(benchmark::kMicrosecond);

// The waves alone: every tile's 600 heights sampled again and its normals recomputed.
void BM_WaterWaves(benchmark::State& state) {
  auto run = MakeRun(kWaterLevel, PlatformMode::Headless, "cw-bench-terrain-waves");
  run->engine->LoadSceneNow(0);
  run->engine->Frame();
  Ground* g = Ground::instance.Get();
  for (auto _ : state) g->Update();
  state.counters["tiles"] = static_cast<double>(g->meshesForWaterEffect.size());
}
BENCHMARK(BM_WaterWaves)->Unit(benchmark::kMicrosecond);

// The longest land level drawn at 540 x 960 offscreen and played with forced movement from its
// start to its end: the frame cost, and the draw calls the --stats overlay shows (mean and most).
void BM_LandLevelDrawn(benchmark::State& state) {
  auto run = MakeRun(cwbench::PickLevels().longest, PlatformMode::Screenshot, "cw-bench-terrain-drawn");
  if (!run->render || !run->render->hasDevice()) {
    state.SkipWithError("no GL ES 3 context (SDL offscreen driver with Mesa needed)");
    return;
  }
  const auto start = [&] {
    run->engine->LoadSceneNow(0);
    run->engine->Frame();
    PlayerController::instance->SetForcedMovement(true);
  };
  start();
  double calls = 0, most = 0, visible = 0, renderers = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    const bool ended = cwbench::RunCounts().completions > 0 || !PlayerController::instance;
    const FrameStats& s = cwbench::DrawnFrame(state, *run, start, ended);
    calls += s.drawCalls;
    most = std::max(most, double(s.drawCalls));
    visible += s.visible;
    renderers += s.renderers;
    ++frames;
  }
  const double n = double(std::max<int64_t>(frames, 1));
  state.counters["draw_calls_mean"] = calls / n;
  state.counters["draw_calls_most"] = most;
  state.counters["visible_mean"] = visible / n;
  state.counters["renderers_mean"] = renderers / n;
}
BENCHMARK(BM_LandLevelDrawn)->Unit(benchmark::kMillisecond)->Iterations(2400);

}  // namespace
