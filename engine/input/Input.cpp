/*
 * Answers input questions from game code out of the input state of the active scene's engine. The
 * accessors go through State(), which looks the module up on every call and falls back to an idle
 * state. script() takes the same route but returns null instead, as queued events need a module to
 * deliver them.
 */
#include "engine/input/Input.h"

#include "engine/Engine.h"
#include "engine/input/InputModule.h"
#include "engine/scene/Scene.h"

namespace cw {

namespace {
const InputState& State() {
  // Never updated: nothing held, no touches, pointer at (0, 0). Static because callers get a
  // reference to it.
  static const InputState idle;
  const Scene* scene = Scene::Active();
  if (!scene) return idle;
  const InputModule* m = scene->engine().GetModule<InputModule>();
  return m != nullptr ? m->state() : idle;
}
}  // namespace

bool Input::GetMouseButtonDown(int button) { return State().GetMouseButtonDown(button); }
bool Input::GetMouseButtonUp(int button) { return State().GetMouseButtonUp(button); }
bool Input::GetMouseButton(int button) { return State().GetMouseButton(button); }
Vec2 Input::mousePosition() { return State().mousePosition(); }
bool Input::GetKeyDown(Key key) { return State().GetKeyDown(key); }
bool Input::GetKeyUp(Key key) { return State().GetKeyUp(key); }
bool Input::GetKey(Key key) { return State().GetKey(key); }
int Input::touchCount() { return static_cast<int>(State().touches().size()); }
Touch Input::GetTouch(int index) {
  const auto& t = State().touches();
  // An index out of range gives a default Touch, whose phase reads Began.
  return index >= 0 && index < static_cast<int>(t.size()) ? t[static_cast<size_t>(index)] : Touch();
}
const std::vector<Touch>& Input::touches() { return State().touches(); }
int Input::primaryFinger() { return State().primaryFinger(); }
Vec2 Input::keyboardAxis() { return State().keyboardAxis(); }

ScriptedInput* Input::script() {
  const Scene* scene = Scene::Active();
  if (!scene) return nullptr;
  InputModule* m = scene->engine().GetModule<InputModule>();
  return m != nullptr ? &m->script() : nullptr;
}

}  // namespace cw
