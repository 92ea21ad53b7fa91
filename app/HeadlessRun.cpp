#include "app/HeadlessRun.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/Codec.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "engine/ui/Joystick.h"
#include "game/hud/Sticker.h"
#include "game/hud/UICounter.h"
#include "game/level/LevelInfo.h"
#include "game/level/LevelManager.h"
#include "game/road/Road.h"
#include "game/terrain/DaySystem.h"
#include "game/vehicle/GrabObject.h"
#include "game/vehicle/PlayerController.h"

namespace cw {

namespace {

double NowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Where a joystick deflection is held on screen: the thumb goes down in the lower part
// of the screen, and from the next frame on it is held at the deflection times the
// ring's radius away (a press reads where the pointer is at the end of its frame).
struct StickDriver {
  bool down = false;
  bool moveDue = false;
  Vec2 anchor{0};
  Vec2 axis{0};
  void Set(ScriptedInput& in, Vec2 value) {
    axis = value;
    if (glm::length(axis) < 1e-6f) {
      if (down) in.Release(anchor);
      down = moveDue = false;
      return;
    }
    if (!down) {
      anchor = {static_cast<float>(Screen::width()) * 0.5f, static_cast<float>(Screen::height()) * 0.2f};
      in.Press(anchor);
      down = true;
    }
    moveDue = true;
  }
  // Called once per frame before the frame runs.
  void Hold(ScriptedInput& in, Engine& engine, bool justPressed) {
    if (!down || !moveDue || justPressed) return;
    float radius = 0.1f * static_cast<float>(Screen::width());
    if (Joystick* j = engine.scene().FindObjectOfType<Joystick>(true)) radius = j->ScreenRadius();
    in.Move(anchor + axis * radius);
    moveDue = false;
  }
};

struct LevelStats {
  int level = -1;
  bool reachedEnd = false;
  int tilesBroken = 0;
  float vehicleZ = 0;
  int grabbedBefore = 0, thrownBefore = 0;  // the run's counts when the level started
  int carsGrabbed = 0, carsThrown = 0;
  int nutsWon = 0;
  bool isDay = false;
};

LevelStats Snapshot(LevelStats s) {
  if (Road* r = Road::instance.Get()) s.tilesBroken = r->tilesBroken();
  if (PlayerController* p = PlayerController::instance.Get()) s.vehicleZ = p->transform().position().z;
  s.carsGrabbed = GrabObject::carsGrabbedThisRun() - s.grabbedBefore;
  s.carsThrown = GrabObject::carsThrownThisRun() - s.thrownBefore;
  if (UICounter* nuts = Sticker::NutCounter()) s.nutsWon = nuts->added();
  s.isDay = DaySystem::IsDay();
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

int RunHeadlessGame(Engine& engine, const AppOptions& opt, const std::vector<ScriptEvent>& script, int maxFrames) {
  // Without --frames each level played gets ten minutes of game time; --frames caps the run.
  constexpr double kLevelSeconds = 10 * 60;
  const long long levelCap = maxFrames > 0 ? 0 : std::llround(std::ceil(kLevelSeconds / engine.config().frameTime));

  ScriptedInput* input = Input::script();
  // A script that steers drives like a player in the window: no forced movement then.
  bool steers = std::any_of(script.begin(), script.end(), [](const ScriptEvent& e) { return e.joystick.has_value(); });
  bool forced = !opt.idle && !steers;
  StickDriver stick;
  size_t next = 0;
  int levelsDone = 0;
  int scenes = -1;
  long long levelStartFrame = 0;
  LevelStats stats;
  double sumMs = 0, maxMs = 0;
  long long frames = 0;  // many levels in a row may pass an int's range
  int completionsAtStart = LevelManager::completionsThisRun();
  bool fell = false;
  for (; (maxFrames <= 0 || frames < maxFrames) && !engine.quitRequested(); ++frames) {
    if (engine.scenesLoaded() != scenes) {  // a level (re)started
      scenes = engine.scenesLoaded();
      levelStartFrame = frames;
      stats = LevelStats{};
      stats.level = LevelManager::instance ? LevelManager::CurrentLevelID() : -1;
      stats.grabbedBefore = GrabObject::carsGrabbedThisRun();
      stats.thrownBefore = GrabObject::carsThrownThisRun();
      if (PlayerController* p = PlayerController::instance.Get()) p->SetForcedMovement(forced);
    }
    if (levelCap > 0 && frames - levelStartFrame >= levelCap) break;
    double t = engine.time().time;
    bool wasDown = stick.down;
    for (; next < script.size() && script[next].t <= t + 1e-9; ++next) {
      const ScriptEvent& e = script[next];
      if (!input || opt.idle) continue;
      const Vec2 at = e.at.value_or(
          Vec2{static_cast<float>(Screen::width()) * 0.5f, static_cast<float>(Screen::height()) * 0.5f});
      if (e.joystick) stick.Set(*input, *e.joystick);
      if (e.press) input->Press(at);
      if (e.release) input->Release(at);
      if (e.key) input->Key(*e.key);
    }
    if (input) stick.Hold(*input, engine, stick.down && !wasDown);
    LevelStats before = Snapshot(stats);
    double t0 = NowMs();
    engine.Frame();
    double ms = NowMs() - t0;
    sumMs += ms;
    maxMs = std::max(maxMs, ms);
    if (LevelManager::completionsThisRun() - completionsAtStart > levelsDone) {
      ++levelsDone;
      stats = before;  // the finished level's figures, from just before its end
      stats.reachedEnd = true;
      if (levelsDone >= opt.levels) {
        ++frames;
        break;
      }
      continue;
    }
    stats = Snapshot(stats);
    PlayerController* p = PlayerController::instance.Get();
    if (p && p->transform().position().y < LevelInfo::groundOffset.y) {
      fell = true;
      ++frames;
      break;
    }
  }

  Json out;
  out["frames"] = frames;
  out["seconds"] = engine.time().time;
  out["frameMsMean"] = frames ? sumMs / static_cast<double>(frames) : 0.0;
  out["frameMsMax"] = maxMs;
  out["loadMs"] = engine.lastLoadMs();
  out["scene"] = engine.scene().name();
  out["objects"] = engine.scene().objectCount();
  out["level"] = stats.level;
  out["reachedEnd"] = stats.reachedEnd;
  out["fell"] = fell;
  out["tilesBroken"] = stats.tilesBroken;
  out["vehicleZ"] = stats.vehicleZ;
  out["storedLevel"] = engine.store().GetInt("level", 0);
  out["levelsCompleted"] = levelsDone;
  out["carsGrabbed"] = stats.carsGrabbed;
  out["carsThrown"] = stats.carsThrown;
  out["nuts"] = Sticker::NutCounter() ? Json(Sticker::NutCounter()->Count()) : Json(nullptr);
  out["nutsWon"] = stats.nutsWon;
  out["isDay"] = frames ? stats.isDay : DaySystem::IsDay();
  if (!opt.watches.empty()) {
    Json w = Json::object();
    for (auto& path : opt.watches) w[path] = ReadWatch(engine, path);
    out["watch"] = w;
  }
  std::fflush(stderr);
  std::printf("%s\n", out.dump().c_str());
  return 0;
}

}  // namespace cw
