#include "app/HeadlessRun.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/Codec.h"
#include "engine/data/DataFile.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "engine/ui/Joystick.h"
#include "game/level/LevelInfo.h"
#include "game/level/LevelManager.h"
#include "game/road/Road.h"
#include "game/vehicle/GrabObject.h"
#include "game/vehicle/PlayerController.h"

namespace cw {

namespace {

double NowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

struct TimedInput {
  double t;
  Json event;
};

// Reads the input script; an error names the file and the place in it.
bool LoadInputScript(const std::string& path, std::vector<TimedInput>& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be read";
    return false;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  try {
    DataFile file(path, text);
    LoadContext c(file, nullptr);
    const Json& root = file.root();
    if (!root.is_array()) c.Expected("an array of timed input events", root);
    for (size_t i = 0; i < root.size(); ++i) {
      auto s = c.At(i);
      const Json& e = root[i];
      if (!e.is_object() || !e.contains("t")) c.Expected("an event {\"t\": seconds, ...}", e);
      double t;
      {
        auto st = c.At("t");
        t = Codec<double>::Parse(e["t"], c);
      }
      bool known = e.contains("joystick") || e.contains("press") || e.contains("release") || e.contains("key");
      if (!known) c.Fail("an event needs one of \"joystick\", \"press\", \"release\", \"key\"");
      if (e.contains("joystick")) {
        auto sj = c.At("joystick");
        Codec<Vec2>::Parse(e["joystick"], c);
      }
      if (e.contains("at")) {
        auto sa = c.At("at");
        Codec<Vec2>::Parse(e["at"], c);
      }
      if (e.contains("key")) {
        auto sk = c.At("key");
        std::string name = Codec<std::string>::Parse(e["key"], c);
        if (!KeyFromName(name)) c.Fail("unknown key \"" + name + "\"");
      }
      if (!out.empty() && t < out.back().t) c.Fail("events must be in order of time");
      out.push_back({t, e});
    }
  } catch (const DataError& e) {
    error = e.what();
    return false;
  }
  return true;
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
};

LevelStats Snapshot(LevelStats s) {
  if (Road* r = Road::instance.Get()) s.tilesBroken = r->tilesBroken();
  if (PlayerController* p = PlayerController::instance.Get()) s.vehicleZ = p->transform().position().z;
  s.carsGrabbed = GrabObject::carsGrabbedThisRun() - s.grabbedBefore;
  s.carsThrown = GrabObject::carsThrownThisRun() - s.thrownBefore;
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

int RunHeadlessGame(Engine& engine, const AppOptions& opt, int maxFrames) {
  std::vector<TimedInput> script;
  std::string error;
  if (!opt.inputFile.empty() && !LoadInputScript(opt.inputFile, script, error)) {
    std::fprintf(stderr, "crumbleway: %s\n", error.c_str());
    return 2;
  }
  if (maxFrames <= 0) maxFrames = 60 * 60 * 10;  // ten minutes of play at most

  ScriptedInput* input = Input::script();
  // A script that steers drives like a player in the window: no forced movement then.
  bool steers = std::any_of(script.begin(), script.end(), [](const TimedInput& e) { return e.event.contains("joystick"); });
  bool forced = !opt.idle && !steers;
  StickDriver stick;
  size_t next = 0;
  int levelsDone = 0;
  int scenes = -1;
  LevelStats stats;
  double sumMs = 0, maxMs = 0;
  int frames = 0;
  int completionsAtStart = LevelManager::completionsThisRun();
  bool fell = false;
  for (; frames < maxFrames && !engine.quitRequested(); ++frames) {
    if (engine.scenesLoaded() != scenes) {  // a level (re)started
      scenes = engine.scenesLoaded();
      stats = LevelStats{};
      stats.level = LevelManager::instance ? LevelManager::CurrentLevelID() : -1;
      stats.grabbedBefore = GrabObject::carsGrabbedThisRun();
      stats.thrownBefore = GrabObject::carsThrownThisRun();
      if (PlayerController* p = PlayerController::instance.Get()) p->SetForcedMovement(forced);
    }
    double t = engine.time().time;
    bool wasDown = stick.down;
    for (; next < script.size() && script[next].t <= t + 1e-9; ++next) {
      const Json& e = script[next].event;
      if (!input || opt.idle) continue;
      Vec2 at{static_cast<float>(Screen::width()) * 0.5f, static_cast<float>(Screen::height()) * 0.5f};
      if (e.contains("at")) at = {e["at"][0].get<float>(), e["at"][1].get<float>()};
      if (e.contains("joystick")) stick.Set(*input, {e["joystick"][0].get<float>(), e["joystick"][1].get<float>()});
      if (e.value("press", false)) input->Press(at);
      if (e.value("release", false)) input->Release(at);
      if (e.contains("key")) input->Key(*KeyFromName(e["key"].get<std::string>()));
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
  out["frameMsMean"] = frames ? sumMs / frames : 0.0;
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
