#include "app/InputRecorder.h"

#include <filesystem>

#include "engine/Engine.h"
#include "engine/core/SafeFile.h"
#include "engine/core/Screen.h"
#include "engine/input/InputModule.h"
#include "engine/store/Store.h"

namespace cw {

InputRecorder::InputRecorder(Engine& engine, std::string path) : engine_(engine), path_(std::move(path)) {
  RecordedStart start;
  start.seed = engine.config().seed;
  start.frameTime = engine.config().frameTime;
  start.width = width_ = Screen::width();
  start.height = height_ = Screen::height();
  start.saves.insert(engine.store().values().begin(), engine.store().values().end());
  script_.recorded = start;
  frameStart_ = engine.time().unscaledTime;
  module_ = engine.GetModule<InputModule>();
  if (module_) module_->SetEventObserver([this](const std::vector<InputEvent>& e) { Observe(e); });
}

InputRecorder::~InputRecorder() {
  if (module_) module_->SetEventObserver({});
}

void InputRecorder::Translate(const std::vector<InputEvent>& events, double t, Pointer& pointer,
                              std::vector<ScriptEvent>& out) {
  // Where the pointer goes matters only while it is down: presses and releases carry their
  // own place. Of several moves in a row only the last counts, and none to where it is.
  bool lastWasMove = false;
  auto add = [&](Vec2 at, bool press, bool release) {
    const bool move = !press && !release;
    if (move && (!pointer.held || (at == pointer.at && !lastWasMove))) return;
    pointer.at = at;
    ScriptEvent e;
    e.t = t;
    e.at = at;
    e.press = press;
    e.release = release;
    e.move = !press && !release;
    if (e.move && lastWasMove) out.back() = e;
    else out.push_back(e);
    lastWasMove = e.move;
    if (press) pointer.held = true;
    if (release) pointer.held = false;
  };
  for (const InputEvent& ev : events) {
    using T = InputEvent::Type;
    switch (ev.type) {
      // Other buttons only move the pointer.
      case T::PointerDown: add(ev.position, ev.button == 0, false); break;
      case T::PointerUp: add(ev.position, false, ev.button == 0); break;
      case T::PointerMove: add(ev.position, false, false); break;
      case T::TouchDown:
        if (pointer.primaryFinger < 0) {
          pointer.primaryFinger = ev.fingerId;
          add(ev.position, true, false);
        }
        break;
      case T::TouchMove:
        if (ev.fingerId == pointer.primaryFinger) add(ev.position, false, false);
        break;
      case T::TouchUp:
        if (ev.fingerId == pointer.primaryFinger) {
          pointer.primaryFinger = -1;
          add(ev.position, false, true);
        }
        break;
      case T::KeyDown:
      case T::KeyUp: {
        ScriptEvent e;
        e.t = t;
        (ev.type == T::KeyDown ? e.keyDown : e.keyUp) = ev.key;
        out.push_back(e);
        lastWasMove = false;
        break;
      }
    }
  }
}

void InputRecorder::Observe(const std::vector<InputEvent>& events) {
  // The frame's time has already moved on: its events are stamped with the time before it,
  // the time a replay plays them at.
  const double t = frameStart_;
  frameStart_ = engine_.time().unscaledTime;
  if (Screen::width() != width_ || Screen::height() != height_) {
    width_ = Screen::width();
    height_ = Screen::height();
    ScriptEvent e;
    e.t = t;
    e.screen = Vec2(static_cast<float>(width_), static_cast<float>(height_));
    script_.events.push_back(e);
  }
  Translate(events, t, pointer_, script_.events);
  // Kept on disk at every level (re)load, so a session cut short keeps what it recorded.
  if (engine_.scenesLoaded() != scenes_) {
    scenes_ = engine_.scenesLoaded();
    std::string ignored;
    Save(ignored);
  }
}

bool InputRecorder::Write(const std::string& path, const InputScript& script, std::string& error) {
  if (const std::string problem = SafeFile::Write(path, WriteInputScript(script)); !problem.empty()) {
    error = path + ": cannot be written (" + problem + ")";
    return false;
  }
  return true;
}

}  // namespace cw
