#include "app/HeadlessRun.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "app/LevelProbe.h"
#include "app/RunStats.h"
#include "engine/Engine.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/data/Codec.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Platform.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/render/PngWriter.h"
#include "engine/render/RenderModule.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "engine/ui/Joystick.h"
#include "game/autopilot/Autopilot.h"
#include "game/autopilot/Thumb.h"

namespace cw {

namespace {

double NowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Plays a script's events that are due at game time `t`, and keeps a held stick deflected.
struct ScriptPlayer {
  const std::vector<ScriptEvent>& script;
  Thumb& thumb;
  size_t next = 0;
  void BeforeFrame(ScriptedInput* input, Engine& engine, double t, bool ignore) {
    for (; next < script.size() && script[next].t <= t + 1e-9; ++next) {
      const ScriptEvent& e = script[next];
      if (!input || ignore) continue;
      const Vec2 at = e.at.value_or(Thumb::ScreenCentre());
      if (e.screen) Screen::SetSize(static_cast<int>(e.screen->x), static_cast<int>(e.screen->y));
      if (e.joystick) thumb.Steer(*input, *e.joystick);
      if (e.press) input->Press(at);
      if (e.release) input->Release(at);
      if (e.move) input->Move(at);
      if (e.key) input->Key(*e.key);
      if (e.keyDown) input->KeyDown(*e.keyDown);
      if (e.keyUp) input->KeyUp(*e.keyUp);
    }
    if (input) thumb.EndFrame(*input, engine);
  }
};

struct LevelStats {
  int level = -1;
  bool reachedEnd = false;
  LevelProbe::Figures figures;
  int grabbedBefore = 0, thrownBefore = 0;  // the run's counts when the level started
  int carsGrabbed = 0, carsThrown = 0;
};

LevelStats Snapshot(LevelStats s, const RunStats& run) {
  s.figures = LevelProbe::Read();
  s.carsGrabbed = run.run().carsGrabbed - s.grabbedBefore;
  s.carsThrown = run.run().carsThrown - s.thrownBefore;
  return s;
}

}  // namespace

Json ReadWatch(Engine& engine, const std::string& path) {
  size_t dot = path.rfind('.');
  if (dot == std::string::npos) return nullptr;
  std::string target = path.substr(0, dot), field = path.substr(dot + 1);
  std::string component;
  if (size_t colon = target.find(':'); colon != std::string::npos) {
    component = target.substr(colon + 1);
    target = target.substr(0, colon);
  }
  GameObject* o = engine.scene().Find(target, true);
  if (!o) return nullptr;
  if (component.empty()) {
    const Transform& t = o->transform();
    if (field == "position") return Codec<Vec3>::Write(t.position());
    if (field == "localPosition") return Codec<Vec3>::Write(t.localPosition());
    if (field == "rotation") return Codec<Vec3>::Write(t.eulerAngles());
    if (field == "localScale") return Codec<Vec3>::Write(t.localScale());
    if (field == "active") return o->activeInHierarchy();
    return nullptr;
  }
  const TypeDesc* type = Registry::Find(component);
  if (!type) return nullptr;
  Component* c = o->GetComponent(*type);
  const FieldDesc<Component>* f = c ? type->FindField(field) : nullptr;
  return f ? f->write(*c) : Json(nullptr);
}

Json PlayHeadless(Engine& engine, const AppOptions& opt, const InputScript& script, int maxFrames) {
  return PlayRun(engine, opt, script, maxFrames, nullptr);
}

Json PlayRun(Engine& engine, const AppOptions& opt, const InputScript& script, int maxFrames, RenderModule* drawn) {
  // Without --frames each level played gets ten minutes of game time; --frames caps the run.
  constexpr double kLevelSeconds = 10 * 60;
  const long long levelCap = maxFrames > 0 || drawn ? 0 : std::llround(std::ceil(kLevelSeconds / engine.config().frameTime));

  ScriptedInput* input = Input::script();
  const std::vector<ScriptEvent>& events = script.events;
  // A recording is played as the player gave it: nothing forced, shown or tapped for it.
  const bool recorded = script.recorded.has_value() && !opt.idle;
  // A script that steers drives like a player in the window: no forced movement then.
  // A drawn run (--screenshot) plays only what it is given: its frames end it, nothing else.
  bool steers = !drawn && !recorded && std::any_of(events.begin(), events.end(), [](const ScriptEvent& e) { return e.joystick.has_value(); });
  bool forced = !drawn && !opt.idle && !steers && !recorded && !opt.autopilot;
  // Without a script (or when idle) the runner plays the start screen and the results itself.
  bool autoTaps = !drawn && (opt.inputFile.empty() || opt.idle) && !opt.autopilot;
  Thumb thumb;
  ScriptPlayer player{events, thumb};
  std::optional<Autopilot> autopilot;
  if (opt.autopilot) autopilot.emplace();
  double lastButtonTap = -1e9;
  int levelsDone = 0;
  int scenes = -1;
  long long levelStartFrame = 0;
  LevelStats stats;
  double sumMs = 0, maxMs = 0, physicsMs = 0;
  double firstMs = 0;  // in a browser the first frame also compiles the code it is the first to run
  long long drawCalls = 0, triangles = 0;
  int drawCallsMax = 0;
  PhysicsModule* physics = engine.GetModule<PhysicsModule>();
  long long frames = 0;  // many levels in a row may pass an int's range
  const RunStats& run = RunStats::Of(engine);
  const RunStats::Counts atStart = run.run();
  Json stars = nullptr;
  bool failed = false;
  // The least lead of the vehicle over the collapse front during play, in seconds of the
  // collapse; kept over the tries of one level (a fall plays it again), anew for the next.
  double margin = std::numeric_limits<double>::infinity();
  int marginLevel = -1;
  // The longest stretch of game time with the mask fully closed, and the first load's start screen.
  double blackRun = 0, blackSeconds = 0;
  std::optional<double> startScreenSeconds;
  // With the autopilot, a script plays the start screen (holds it, taps it); the autopilot
  // drives once play has begun.
  const bool scriptHoldsStart = autopilot && !events.empty();
  for (; (maxFrames <= 0 || frames < maxFrames) && !engine.quitRequested(); ++frames) {
    if (engine.scenesLoaded() != scenes) {  // a level (re)started
      scenes = engine.scenesLoaded();
      levelStartFrame = frames;
      stats = LevelStats{};
      stats.level = LevelProbe::CurrentLevel();
      if (stats.level != marginLevel) margin = std::numeric_limits<double>::infinity();
      marginLevel = stats.level;
      stats.grabbedBefore = run.run().carsGrabbed;
      stats.thrownBefore = run.run().carsThrown;
      lastButtonTap = -1e9;
      // A steering script is the player's thumb from the first frame: the stick is there at once.
      if (steers)
        if (Joystick* j = engine.scene().FindObjectOfType<Joystick>(true)) j->gameObject().SetActive(true);
    }
    if (levelCap > 0 && frames - levelStartFrame >= levelCap) break;
    // Scripts run on the clock a pause does not stop, so one can press Resume.
    double t = engine.time().unscaledTime;
    if (autopilot && input && !(scriptHoldsStart && !Autopilot::PlayStarted())) {
      autopilot->BeforeFrame(engine, *input);
    } else {
      if (input) thumb.BeginFrame(*input);
      player.BeforeFrame(input, engine, t, opt.idle);
    }
    if (input && autoTaps) {
      Vec2 at;
      if (!Autopilot::PlayStarted()) {
        thumb.Tap(*input, Thumb::ScreenCentre());
      } else if (!opt.idle && !LevelProbe::Switching() && Autopilot::NextLevelButtonPoint(at) && t - lastButtonTap >= 0.5) {
        if (thumb.Tap(*input, at)) lastButtonTap = t;  // again if a tap went astray
      }
    }
    // Forced movement holds from the start of play to the level's end, whatever the start-up
    // list of the scene does with it; a steering script has none.
    if (steers) LevelProbe::SetForcedMovement(false);
    else if (forced && Autopilot::PlayStarted() && !LevelProbe::LevelCompleted()) LevelProbe::SetForcedMovement(true);
    LevelStats before = Snapshot(stats, run);
    const double stepMs0 = physics ? physics->stepMsTotal() : 0;
    double t0 = NowMs();
    if (drawn) {
      if (maxFrames > 0 && frames == maxFrames - 1) drawn->RequestCapture();
      engine.Frame(engine.config().frameTime);
    } else {
      engine.Frame();
    }
    double ms = NowMs() - t0;
    sumMs += ms;
    maxMs = std::max(maxMs, ms);
    if (frames == 0) firstMs = ms;
    if (physics) physicsMs += physics->stepMsTotal() - stepMs0;
    if (drawn) {
      drawCalls += drawn->stats().drawCalls;
      triangles += drawn->stats().triangles;
      drawCallsMax = std::max(drawCallsMax, drawn->stats().drawCalls);
    }
    if (LevelProbe::MaskClosed()) {
      blackRun += engine.time().deltaTime;
      blackSeconds = std::max(blackSeconds, blackRun);
    } else {
      blackRun = 0;
    }
    if (!startScreenSeconds && engine.scenesLoaded() == 1) startScreenSeconds = LevelProbe::StartScreenSeconds();
    if (Autopilot::PlayStarted() && !LevelProbe::LevelCompleted())
      if (std::optional<double> lead = LevelProbe::LeadOverCollapse()) margin = std::min(margin, *lead);
    if (run.run().completions - atStart.completions > levelsDone) {
      ++levelsDone;
      stats = before;  // the finished level's figures, from just before its end
      stats.reachedEnd = true;
      if (Json s = LevelProbe::Stars(); !s.is_null()) stars = s;
      if (levelsDone >= opt.levels && !drawn) {
        ++frames;
        break;
      }
      continue;
    }
    if (!LevelProbe::LevelCompleted()) stats = Snapshot(stats, run);
    if (run.run().failures > atStart.failures) {  // out of nuts: the level is lost
      failed = true;
      if (drawn) continue;
      ++frames;
      break;
    }
  }
  const int falls = run.run().falls - atStart.falls;

  Json out;
  out["frames"] = frames;
  out["seconds"] = engine.time().time;
  out["frameMsMean"] = frames ? sumMs / static_cast<double>(frames) : 0.0;
  out["frameMsMax"] = maxMs;
  out["frameMsFirst"] = firstMs;
  out["loadMs"] = engine.lastLoadMs();
  out["scene"] = engine.scene().name();
  out["objects"] = engine.scene().objectCount();
  out["level"] = stats.level;
  out["reachedEnd"] = stats.reachedEnd;
  out["fell"] = falls > 0;
  out["tilesBroken"] = stats.figures.tilesBroken;
  out["vehicleZ"] = stats.figures.vehicleZ;
  out["storedLevel"] = engine.store().GetInt("level", 0);
  out["levelsCompleted"] = levelsDone;
  out["carsGrabbed"] = stats.carsGrabbed;
  out["carsThrown"] = stats.carsThrown;
  out["nuts"] = LevelProbe::Nuts();
  out["nutsWon"] = stats.figures.nutsWon;
  out["isDay"] = frames ? stats.figures.isDay : LevelProbe::IsDay();
  out["stars"] = stars;
  out["failed"] = failed;
  out["falls"] = falls;
  out["nutsSpent"] = run.run().nutsSpent - atStart.nutsSpent;
  out["scenesLoaded"] = engine.scenesLoaded();
  out["humans"] = stats.figures.humans;
  out["rescued"] = stats.figures.rescued;
  out["margin"] = std::isfinite(margin) ? Json(margin) : Json(nullptr);
  out["muted"] = Audio::muted();
  out["blackSeconds"] = blackSeconds;
  out["startScreenSeconds"] = startScreenSeconds ? Json(*startScreenSeconds) : Json(nullptr);
  out["physicsMsMean"] = frames ? physicsMs / static_cast<double>(frames) : 0.0;
  if (drawn) {
    out["drawCallsMean"] = frames ? static_cast<double>(drawCalls) / static_cast<double>(frames) : 0.0;
    out["drawCallsMax"] = drawCallsMax;
    out["trianglesMean"] = frames ? static_cast<double>(triangles) / static_cast<double>(frames) : 0.0;
  }
  if (!opt.watches.empty()) {
    Json w = Json::object();
    for (auto& path : opt.watches) w[path] = ReadWatch(engine, path);
    out["watch"] = w;
  }
  return out;
}

int RunHeadlessGame(Engine& engine, const AppOptions& opt, const InputScript& script, int maxFrames) {
  const Json out = PlayHeadless(engine, opt, script, maxFrames);
  std::fflush(stderr);
  std::printf("%s\n", out.dump().c_str());
  return 0;
}

int RunScreenshotGame(Engine& engine, const AppOptions& opt, const PlatformOptions& platform, const InputScript& script) {
  RenderModule* render = engine.GetModule<RenderModule>();
  if (render == nullptr || !render->hasDevice()) {
    Log::Error("--screenshot: the platform was not installed with a GL device");
    return 1;
  }
  const Json out = PlayRun(engine, opt, script, platform.frames, render);
  const std::vector<uint8_t> pixels = render->TakeCapture();
  if (pixels.empty()) {
    Log::Error("--screenshot: no frame was drawn");
    return 1;
  }
  if (!PngWriter::Write(platform.screenshotPath, render->captureWidth(), render->captureHeight(), pixels)) return 1;
  std::fflush(stderr);
  std::printf("%s\n", out.dump().c_str());
  return 0;
}

}  // namespace cw
