#pragma once
// Small helpers shared by the test programs.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/RunStats.h"
#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/nav/NavigationModule.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Scene.h"

namespace cwtest {

// A folder under the system temp dir, removed with the object.
class TempDir {
 public:
  TempDir() {
    std::string t = (std::filesystem::temp_directory_path() / "cwtest-XXXXXX").string();
    path_ = mkdtemp(t.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  void Write(const std::string& rel, const std::string& text) const {
    auto p = path_ / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }

 private:
  std::filesystem::path path_;
};

// Collects log lines while alive.
class LogCapture {
 public:
  LogCapture() {
    old_ = cw::Log::SetSink([this](cw::LogLevel, std::string_view m) { lines.emplace_back(m); });
  }
  ~LogCapture() { cw::Log::SetSink(std::move(old_)); }
  bool Contains(std::string_view s) const {
    for (auto& l : lines)
      if (l.find(s) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;

 private:
  cw::Log::Sink old_;
};

// A deterministic engine on its own assets folder, stepping 0.02 s frames.
// The headless platform: the null renderer and scripted input, as the runner plays.
inline cw::PlatformOptions Headless() {
  cw::PlatformOptions headless;
  headless.mode = cw::PlatformMode::Headless;
  return headless;
}

inline cw::EngineConfig TestConfig(const std::filesystem::path& assets = {}) {
  cw::EngineConfig c;
  c.assetsDir = assets.empty() ? std::filesystem::path(CW_DEFAULT_ASSETS_DIR) : assets;
  c.deterministic = true;
  c.frameTime = 0.02f;
  return c;
}

// A bare engine's world modules, in the order AddEngineModules gives them: the physics
// and navigation the tests' scenes need (no module adds itself on first use).
inline void AddWorldModules(cw::Engine& engine) {
  engine.AddModule(std::make_unique<cw::PhysicsModule>());
  engine.AddModule(std::make_unique<cw::NavigationModule>());
}

// The counts of the running Engine's run (its fixture plugs the record in before the level).
inline const cw::RunStats::Counts& RunCounts() { return cw::RunStats::Of(cw::Scene::RequireActive().engine()).run(); }

}  // namespace cwtest
