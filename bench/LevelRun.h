#pragma once
// A run of the real game for a benchmark: an engine on the real assets with saves in a folder of
// its own (removed with the run), its platform (headless, or the offscreen GL device), physics,
// the scene list, and the progress set to `level` levels completed.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>
#include <algorithm>

#include <benchmark/benchmark.h>

#include "app/RunStats.h"
#include "engine/Engine.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/platform/Platform.h"
#include "engine/render/RenderModule.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "game/level/LevelInfo.h"
#include "game/level/LevelManager.h"

namespace cwbench {

struct LevelRun {
  std::filesystem::path dir;
  std::unique_ptr<cw::Engine> engine;
  cw::RenderModule* render = nullptr;
  ~LevelRun() {
    engine.reset();
    std::filesystem::remove_all(dir);
  }
};

inline std::unique_ptr<LevelRun> MakeLevelRun(int level, cw::PlatformMode mode, const char* name) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  auto r = std::make_unique<LevelRun>();
  r->dir = std::filesystem::temp_directory_path() / name;
  cw::EngineConfig c;
  c.deterministic = true;
  c.dataDir = r->dir;
  r->engine = std::make_unique<cw::Engine>(c);
  cw::PlatformOptions o;
  o.mode = mode;
  o.frames = 1;
  std::string error;
  cw::InstallPlatform(*r->engine, o, error);
  r->render = r->engine->GetModule<cw::RenderModule>();
  r->engine->AddModule(std::make_unique<cw::RunStats>());
  r->engine->LoadSceneList(&error);
  r->engine->store().SetInt("level", level);
  return r;
}

// The counts of the running Engine's run.
inline const cw::RunStats::Counts& RunCounts() { return cw::RunStats::Of(cw::Scene::RequireActive().engine()).run(); }

// One frame of `run` drawn and read back as a screenshot is; `start` (untimed) plays the level
// from its start again first when the last play ended or lost its vehicle.
template <class Start>
const cw::FrameStats& DrawnFrame(benchmark::State& state, LevelRun& run, Start&& start, bool ended) {
  if (ended) {
    state.PauseTiming();
    start();
    state.ResumeTiming();
  }
  run.render->RequestCapture();
  run.engine->Frame();
  benchmark::DoNotOptimize(run.render->TakeCapture());
  return run.render->stats();
}

// The catalogue entries the benchmarks measure, picked from the catalogue itself: the longest
// (most tiles) and the fullest (most kinds of tile, then most cars, then most tiles).
struct CatalogueLevels {
  int longest = 0, fullest = 0;
  size_t longestTiles = 0, fullestKinds = 0;
};

inline const CatalogueLevels& PickLevels() {
  static const CatalogueLevels picked = [] {
    CatalogueLevels p;
    auto run = MakeLevelRun(0, cw::PlatformMode::Headless, "cw-bench-catalogue");
    if (!run->engine->LoadSceneNow(0) || !cw::LevelManager::instance) return p;
    const auto& levels = cw::LevelManager::instance->levels;
    size_t bestCars = 0, bestTiles = 0;
    for (size_t i = 0; i < levels.size(); ++i) {
      if (!levels[i]) continue;
      const cw::LevelInfo& l = *levels[i];
      std::vector<const cw::Template*> kinds;
      for (const auto& t : l.tiles)
        if (std::find(kinds.begin(), kinds.end(), t.get()) == kinds.end()) kinds.push_back(t.get());
      if (l.tiles.size() > p.longestTiles) {
        p.longestTiles = l.tiles.size();
        p.longest = static_cast<int>(i);
      }
      const auto key = std::make_tuple(kinds.size(), l.cars.size(), l.tiles.size());
      if (key > std::make_tuple(p.fullestKinds, bestCars, bestTiles)) {
        std::tie(p.fullestKinds, bestCars, bestTiles) = key;
        p.fullest = static_cast<int>(i);
      }
    }
    return p;
  }();
  return picked;
}

}  // namespace cwbench
