// Level start and per-frame cost of the real level scene, headless (physics and logic).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "engine/Engine.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "game/level/LevelManager.h"
#include "game/vehicle/PlayerController.h"

using namespace cw;

namespace {

constexpr int kLongestLevel = 5;  // level06: 16 tiles

std::unique_ptr<Engine> MakeEngine(const std::filesystem::path& data) {
  EngineConfig c;
  c.deterministic = true;
  c.dataDir = data;
  auto e = std::make_unique<Engine>(c);
  PlatformOptions headless;
  headless.mode = PlatformMode::Headless;
  std::string error;
  InstallPlatform(*e, headless, error);
  e->AddModule(std::make_unique<PhysicsModule>());
  e->LoadSceneList(&error);
  e->store().SetInt("level", kLongestLevel);
  return e;
}

double Ms(std::chrono::steady_clock::time_point a) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
}

// From the start of the scene load to the end of its first frame (the road is assembled then).
void BM_LoadLongestLevel(benchmark::State& state) {
  auto dir = std::filesystem::temp_directory_path() / "cw-bench-game";
  auto engine = MakeEngine(dir);
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    engine->LoadSceneNow(0);
    engine->Frame();
    state.SetIterationTime(Ms(t0) / 1000.0);
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadLongestLevel)->UseManualTime()->Unit(benchmark::kMillisecond);

// Plays the longest level with forced movement to its end; reports mean and worst frame.
void BM_PlayLongestLevel(benchmark::State& state) {
  auto dir = std::filesystem::temp_directory_path() / "cw-bench-game-play";
  double worst = 0, total = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = MakeEngine(dir);
    engine->LoadSceneNow(0);
    PlayerController::instance->SetForcedMovement(true);
    state.ResumeTiming();
    while (LevelManager::completionsThisRun() == 0 && frames < 100000) {
      auto t0 = std::chrono::steady_clock::now();
      engine->Frame();
      double ms = Ms(t0);
      worst = std::max(worst, ms);
      total += ms;
      ++frames;
    }
  }
  state.counters["frameMsMean"] = total / static_cast<double>(std::max<int64_t>(frames, 1));
  state.counters["frameMsWorst"] = worst;
  state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PlayLongestLevel)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
