// crumbleway: the game in a window, offscreen (--screenshot) or headless; the validator.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/HeadlessRun.h"
#include "app/InputRecorder.h"
#include "app/InputScript.h"
#include "app/LevelGenerator.h"
#include "app/Options.h"
#include "app/RunStats.h"
#include "app/Validator.h"
#include "engine/Engine.h"
#include "engine/EngineTypes.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PlatformOptions.h"
#include "engine/scene/Registry.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "game/GameTypes.h"
#include "game/autopilot/Autopilot.h"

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
  AppOptions opt = *parsed;
  if (opt.help) {
    std::printf("%s", kUsage);
    return 0;
  }
  RegisterEngineTypes(Registry::Global());
  RegisterGameTypes(Registry::Global());
  if (opt.validate) {
    if (platform.mode == PlatformMode::Screenshot) {
      std::fprintf(stderr, "crumbleway: --validate plays headless: it cannot be used with --screenshot\n%s", kUsage);
      return 2;
    }
    return RunValidator(opt, platform.frames, argv[0]);
  }
  if (opt.generate > 0) {
    if (platform.mode == PlatformMode::Screenshot) {
      std::fprintf(stderr, "crumbleway: --generate plays headless: it cannot be used with --screenshot\n%s", kUsage);
      return 2;
    }
    return LevelGenerator::Run(opt, platform.frames, argv[0]);
  }

  InputScript script;
  if (!opt.inputFile.empty() && !LoadInputScript(opt.inputFile, script, error)) {
    std::fprintf(stderr, "crumbleway: %s\n", error.c_str());
    return 2;
  }
  // A recording replays from what it started from, unless the command line says otherwise.
  if (script.recorded) {
    if (!opt.seedSet) opt.seed = script.recorded->seed;
    if (!opt.frameTimeSet) opt.frameTime = script.recorded->frameTime;
    if (!platform.sizeGiven) {
      platform.width = script.recorded->width;
      platform.height = script.recorded->height;
    }
  }

  EngineConfig config;
  config.assetsDir = opt.assetsDir.empty() ? FindAssetsDir(argv[0]) : std::filesystem::path(opt.assetsDir);
  // A replayed recording brings its own saves: without --data-dir they go to a fresh temporary
  // folder, never over the player's own.
  config.dataDir = !opt.dataDir.empty() ? std::filesystem::path(opt.dataDir)
                   : script.recorded     ? std::filesystem::path()
                                         : DefaultDataDir();
  // Headless and offscreen runs are reproducible: the loop is driven with a fixed frame time.
  // So is the autopilot in the window, and a recorded session, so that it replays.
  config.deterministic = platform.mode != PlatformMode::Window || opt.frameTimeSet || opt.autopilot ||
                         !opt.recordFile.empty() || script.recorded.has_value();
  config.frameTime = opt.frameTime;
  config.seed = opt.seed;

  // On the heap: in a browser the loop outlives this function's stack.
  auto running = std::make_unique<Engine>(config);
  Engine& engine = *running;
  if (!InstallPlatform(engine, platform, error)) {
    std::fprintf(stderr, "crumbleway: %s\n", error.c_str());
    return 1;
  }
  engine.AddModule(std::make_unique<RunStats>());
  if (platform.blobShadows) RenderSettings::atmosphere.sunShadows = false;

  // Bad data is bad input, as a bad option is: exit status 2.
  if (!engine.LoadSceneList(&error)) {
    std::fprintf(stderr, "crumbleway: %s\n", error.c_str());
    return 2;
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
  // A file that cannot be written is said now, not after the session it was to keep.
  if (!opt.recordFile.empty()) {
    InputScript empty;
    empty.recorded.emplace();
    if (!InputRecorder::Write(opt.recordFile, empty, error)) {
      std::fprintf(stderr, "crumbleway: --record: %s\n", error.c_str());
      return 2;
    }
  }
  // Written only once the command line is known to be good.
  if (script.recorded) {
    engine.store().DeleteAll();
    for (const auto& [key, value] : script.recorded->saves) engine.store().SetInt(key, value);
  }
  if (opt.level >= 0) engine.store().SetInt("level", opt.level);
  engine.store().Flush();

  // The recording starts from the saves as the scene is about to read them.
  std::unique_ptr<InputRecorder> recorder;
  if (!opt.recordFile.empty()) recorder = std::make_unique<InputRecorder>(engine, opt.recordFile);
  if (!engine.LoadSceneNow(opt.scene, &error)) {
    std::fprintf(stderr, "crumbleway: %s\n", error.c_str());
    return 2;
  }

  int code = 0;
  if (platform.mode == PlatformMode::Headless) {
    code = RunHeadlessGame(engine, opt, script, platform.frames);
  } else if (platform.mode == PlatformMode::Screenshot) {
    code = RunScreenshotGame(engine, opt, platform, script);
  } else {
    // Held by the frame callback: in a browser the loop outlives this function's stack.
    std::shared_ptr<Autopilot> pilot = opt.autopilot ? std::make_shared<Autopilot>() : nullptr;
    Engine* game = &engine;
#ifdef __EMSCRIPTEN__
    // The browser's loop starts by unwinding this stack, destructors and all (WebAssembly
    // exceptions run them for the browser's own): the engine is let go of, not destroyed.
    static_cast<void>(running.release());
#endif
    code = RunPlatform(engine, platform, [pilot, game] {
      if (pilot && Input::script()) pilot->BeforeFrame(*game, *Input::script());
    });
  }
  if (recorder && !recorder->Save(error)) {
    std::fprintf(stderr, "crumbleway: --record: %s\n", error.c_str());
    if (code == 0) code = 1;
  }
  return code;
}
