// Level start and per-frame cost of the real level scene, headless (physics and logic).
#include <benchmark/benchmark.h>

#include "bench/LevelRun.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/RunStats.h"
#include "engine/Engine.h"
#include "engine/EngineModules.h"
#include "engine/core/Screen.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "engine/input/Input.h"
#include "engine/render/RenderModule.h"
#include "game/autopilot/Autopilot.h"
#include "game/level/LevelInfo.h"
#include "game/level/LevelManager.h"
#include "game/road/Road.h"
#include "game/vehicle/PlayerController.h"
// Every heap allocation of this program is counted, for the allocation goal.
#include "tests/AllocationCounter.h"

using namespace cw;

namespace {

const RunStats::Counts& RunCounts() { return RunStats::Of(Scene::RequireActive().engine()).run(); }

double Ms(std::chrono::steady_clock::time_point a) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
}

// Brackets the physics module's step: added just before it and just after it, so their FixedStep
// calls run right around the world step.
struct StepClock {
  std::chrono::steady_clock::time_point start;
  double totalMs = 0;
};
class StepClockStart : public EngineModule {
 public:
  explicit StepClockStart(StepClock& c) : clock_(c) {}
  void FixedStep(float) override { clock_.start = std::chrono::steady_clock::now(); }

 private:
  StepClock& clock_;
};
class StepClockStop : public EngineModule {
 public:
  explicit StepClockStop(StepClock& c) : clock_(c) {}
  void FixedStep(float) override { clock_.totalMs += Ms(clock_.start); }

 private:
  StepClock& clock_;
};

std::unique_ptr<Engine> MakeEngine(const std::filesystem::path& data, const std::filesystem::path& assets = {},
                                   int level = cwbench::PickLevels().longest, StepClock* clock = nullptr) {
  EngineConfig c;
  c.deterministic = true;
  c.dataDir = data;
  c.assetsDir = assets;
  auto e = std::make_unique<Engine>(c);
  PlatformOptions headless;
  headless.mode = PlatformMode::Headless;
  std::string error;
  Screen::SetSize(headless.width, headless.height);  // as the headless platform does
  EngineModuleParts parts;
  if (clock) {
    parts.beforePhysics = std::make_unique<StepClockStart>(*clock);
    parts.afterPhysics = std::make_unique<StepClockStop>(*clock);
  }
  AddEngineModules(*e, std::move(parts));
  e->AddModule(std::make_unique<RunStats>());
  e->LoadSceneList(&error);
  e->store().SetInt("level", level);
  return e;
}

// A copy of the assets whose first level is `tiles` plain tiles.
std::filesystem::path AssetsWithLevel(const std::filesystem::path& dir, int tiles) {
  namespace fs = std::filesystem;
  fs::remove_all(dir);
  fs::create_directories(dir.parent_path());
  fs::copy(FindAssetsDir(nullptr), dir, fs::copy_options::recursive);
  std::ofstream level(dir / "levels" / "level001.json", std::ios::trunc);
  level << "{\"humanCount\": 0, \"cars\": [], \"location\": \"zones/canyon.json\", \"tiles\": [";
  for (int i = 0; i < tiles; ++i) level << (i ? ",\n" : "\n") << "\"templates/tile_simple.json\"";
  level << "]}\n";
  return dir;
}

// A copy of the assets whose levels have no cars (and so no humans).
std::filesystem::path AssetsWithoutCars(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  fs::remove_all(dir);
  fs::create_directories(dir.parent_path());
  fs::copy(FindAssetsDir(nullptr), dir, fs::copy_options::recursive);
  for (const auto& e : fs::directory_iterator(dir / "levels")) {
    std::ifstream in(e.path());
    nlohmann::json level = nlohmann::json::parse(in, nullptr, true, true);
    in.close();
    level["cars"] = nlohmann::json::array();
    level["humanCount"] = 0;
    std::ofstream(e.path(), std::ios::trunc) << level.dump(2);
  }
  return dir;
}

// From the start of the scene load to the end of its first frame: the road is assembled then,
// and populated. Arg 1: the level's cars (dropped and settled by hand-stepped physics) and its
// humans; arg 0: the same road without them, so the difference is the population's share.
void BM_LoadLongestLevel(benchmark::State& state) {
  const bool cars = state.range(0) != 0;
  auto dir = std::filesystem::temp_directory_path() / (cars ? "cw-bench-game" : "cw-bench-game-empty");
  auto engine = MakeEngine(dir / "data", cars ? std::filesystem::path() : AssetsWithoutCars(dir / "assets"));
  double tries = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    engine->LoadSceneNow(0);
    engine->Frame();
    state.SetIterationTime(Ms(t0) / 1000.0);
    if (Road* road = Road::instance.Get()) tries += road->spawnTries();
  }
  state.counters["settlingTries"] = tries / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  engine.reset();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadLongestLevel)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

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
    const int completed = RunCounts().completions;
    state.ResumeTiming();
    // To its end, or until a car on the way has let the collapse catch the vehicle.
    while (RunCounts().completions == completed && frames < 100000 &&
           PlayerController::instance->transform().position().y > LevelInfo::groundOffset.y) {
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

// One frame of play on a level of N plain tiles, with the collapse running behind the vehicle.
// The cost should follow what moves (a few breaking tiles, the vehicle), not the road's length.
void BM_LevelFrame(benchmark::State& state) {
  int tiles = int(state.range(0));
  auto tmp = std::filesystem::temp_directory_path() / ("cw-bench-level-" + std::to_string(tiles));
  auto assets = AssetsWithLevel(tmp / "assets", tiles);
  StepClock clock;
  auto engine = MakeEngine(tmp / "data", assets, 0, &clock);
  std::string error;
  if (!engine->LoadSceneNow(0, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  PlayerController::instance->SetForcedMovement(true);
  engine->Frame();
  state.counters["loadMs"] = engine->lastLoadMs();
  // Past the start, so that tiles are breaking behind the vehicle.
  for (int i = 0; i < 240; ++i) engine->Frame();
  clock.totalMs = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    engine->Frame();
    ++frames;
  }
  state.counters["physicsMs"] = clock.totalMs / double(std::max<int64_t>(frames, 1));
  engine.reset();
  std::filesystem::remove_all(tmp);
}
BENCHMARK(BM_LevelFrame)->Arg(250)->Arg(2000)->Arg(20000)->Iterations(200)->Unit(benchmark::kMillisecond);

// Every goal as its ratio, measured side by side in one run, with the absolute figures beside it:
// the frame against Bullet's own step (fullest level, autopilot), allocations per steady frame,
// frame and load against road length (arg: the long road's tiles), the start with cars against
// the start without, and the draw calls of the fullest level drawn offscreen.
void BM_Goals(benchmark::State& state) {
  namespace fs = std::filesystem;
  const int fullest = cwbench::PickLevels().fullest;
  const int longTiles = static_cast<int>(state.range(0));
  const fs::path dir = fs::temp_directory_path() / "cw-bench-goals";
  for (auto _ : state) {
    // Frame against physics, and allocations, with the autopilot.
    auto e = MakeEngine(dir / "frame", {}, fullest);
    e->LoadSceneNow(0);
    PhysicsModule* physics = e->GetModule<PhysicsModule>();
    Autopilot pilot;
    double frameMs = 0, physicsMs = 0;
    long long allocs = 0;
    constexpr int kFrames = 1200;
    for (int i = 0; i < kFrames && e->scenesLoaded() == 1; ++i) {
      pilot.BeforeFrame(*e, *Input::script());
      const double p0 = physics->stepMsTotal();
      const long long a0 = cwtest::allocationCount.load();
      const auto t0 = std::chrono::steady_clock::now();
      e->Frame();
      frameMs += Ms(t0);
      physicsMs += physics->stepMsTotal() - p0;
      if (i >= 120 && i < 420) allocs += cwtest::allocationCount.load() - a0;
    }
    e.reset();
    state.counters["frameMs"] = frameMs / kFrames;
    state.counters["physicsMs"] = physicsMs / kFrames;
    state.counters["frameOverPhysics"] = physicsMs > 0 ? frameMs / physicsMs : 0;
    state.counters["allocsPerFrame"] = static_cast<double>(allocs) / 300;

    // Length: the mean frame and the load of a long plain road against short ones.
    auto road = [&](int tiles, double& loadMs, double& meanMs) {
      const fs::path assets = AssetsWithLevel(dir / ("assets" + std::to_string(tiles)), tiles);
      auto r = MakeEngine(dir / ("data" + std::to_string(tiles)), assets, 0);
      const auto t0 = std::chrono::steady_clock::now();
      r->LoadSceneNow(0);
      r->Frame();
      loadMs = Ms(t0);
      const auto t1 = std::chrono::steady_clock::now();
      for (int i = 0; i < 600; ++i) r->Frame();
      meanMs = Ms(t1) / 600;
      r.reset();
      fs::remove_all(assets);
    };
    double load40, frame40, load50, frame50, loadLong, frameLong;
    road(40, load40, frame40);
    road(50, load50, frame50);
    road(longTiles, loadLong, frameLong);
    state.counters["frameLongOver50"] = frameLong / frame50;
    state.counters["loadLongOver40"] = loadLong / load40;
    state.counters["loadLongMs"] = loadLong;
    state.counters["frameLongMs"] = frameLong;

    // Start: the fullest level with its cars settled against the same road without them.
    auto start = [&](const fs::path& assets) {
      auto r = MakeEngine(dir / "start", assets, fullest);
      const auto t0 = std::chrono::steady_clock::now();
      r->LoadSceneNow(0);
      r->Frame();
      return Ms(t0);
    };
    const double withCars = start({});
    const double withoutCars = start(AssetsWithoutCars(dir / "nocars"));
    state.counters["startMs"] = withCars;
    state.counters["startOverNoCars"] = withoutCars > 0 ? withCars / withoutCars : 0;

    // Draw calls of the fullest level drawn, with the autopilot.
    auto drawn = cwbench::MakeLevelRun(fullest, PlatformMode::Screenshot, "cw-bench-goals-drawn");
    drawn->engine->LoadSceneNow(0);
    Autopilot drawPilot;
    long long calls = 0;
    int most = 0, frames = 0;
    for (; frames < 600 && drawn->render; ++frames) {
      drawPilot.BeforeFrame(*drawn->engine, *Input::script());
      drawn->engine->Frame(1.0f / 60.0f);
      calls += drawn->render->stats().drawCalls;
      most = std::max(most, drawn->render->stats().drawCalls);
    }
    state.counters["drawCallsMean"] = frames ? static_cast<double>(calls) / frames : 0;
    state.counters["drawCallsMax"] = most;
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_Goals)->Arg(4000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
