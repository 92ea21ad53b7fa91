#pragma once
// A run of the real game for a benchmark: an engine on the real assets with saves in a folder of
// its own (removed with the run), its platform (headless, or the offscreen GL device), physics,
// the scene list, and the progress set to `level` levels completed.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/RunStats.h"
#include "engine/Engine.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/platform/Platform.h"
#include "engine/render/RenderModule.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"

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

}  // namespace cwbench
