// crumbleway: the game in a window, offscreen (--screenshot) or headless.
#include <cstdio>
#include <string>
#include <vector>

#include "app/HeadlessRun.h"
#include "app/InputScript.h"
#include "app/Options.h"
#include "engine/Engine.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PlatformOptions.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "game/GameTypes.h"

int main(int argc, char** argv) {
  using namespace cw;
  PlatformOptions platform;
  std::string error;
  if (!ParsePlatformOptions(argc, argv, platform, error, kAppValueOptions)) {
    std::fprintf(stderr, "crumbleway: %s\n%s", error.c_str(), kUsage);
    return 2;
  }
  auto parsed = ParseAppOptions(platform.rest, error);
  if (!parsed) {
    std::fprintf(stderr, "crumbleway: %s\n%s", error.c_str(), kUsage);
    return 2;
  }
  const AppOptions& opt = *parsed;
  if (opt.help) {
    std::printf("%s", kUsage);
    return 0;
  }
  if (!ComponentTypesLinked(error)) {
    std::fprintf(stderr, "crumbleway: %s\n", error.c_str());
    return 1;
  }

  std::vector<ScriptEvent> script;
  if (!opt.inputFile.empty() && !LoadInputScript(opt.inputFile, script, error)) {
    std::fprintf(stderr, "crumbleway: %s\n", error.c_str());
    return 2;
  }

  EngineConfig config;
  config.assetsDir = opt.assetsDir.empty() ? FindAssetsDir(argv[0]) : std::filesystem::path(opt.assetsDir);
  config.dataDir = opt.dataDir.empty() ? DefaultDataDir() : std::filesystem::path(opt.dataDir);
  // Headless and offscreen runs are reproducible: the loop is driven with a fixed frame time.
  config.deterministic = platform.mode != PlatformMode::Window || opt.frameTimeSet;
  config.frameTime = opt.frameTime;
  config.seed = opt.seed;

  Engine engine(config);
  if (!InstallPlatform(engine, platform, error)) {
    std::fprintf(stderr, "crumbleway: %s\n", error.c_str());
    return 1;
  }
  engine.AddModule(std::make_unique<PhysicsModule>());

  if (!engine.LoadSceneList(&error)) {
    std::fprintf(stderr, "crumbleway: %s\n", error.c_str());
    return 1;
  }
  if (engine.sceneList().empty()) {
    std::fprintf(stderr, "crumbleway: %s: the scene list is empty\n", (config.assetsDir / "scenes.json").c_str());
    return 1;
  }
  if (static_cast<size_t>(opt.scene) >= engine.sceneList().size()) {
    std::fprintf(stderr, "crumbleway: --scene expects a build index from 0 to %zu, got %d\n%s",
                 engine.sceneList().size() - 1, opt.scene, kUsage);
    return 2;
  }
  // Written only once the command line is known to be good.
  if (opt.level >= 0) {
    engine.store().SetInt("level", opt.level);
    engine.store().Flush();
  }
  if (!engine.LoadSceneNow(opt.scene, &error)) {
    std::fprintf(stderr, "crumbleway: %s\n", error.c_str());
    return 1;
  }
  if (platform.mode == PlatformMode::Headless) return RunHeadlessGame(engine, opt, script, platform.frames);
  if (platform.mode == PlatformMode::Screenshot && !opt.inputFile.empty())
    return RunScreenshotScript(engine, platform, script);
  return RunPlatform(engine, platform);
}
