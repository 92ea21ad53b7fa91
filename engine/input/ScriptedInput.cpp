/*
 * Holds scripted events until the frame's input step drains them, and remembers the last pointer
 * position for a Release without one.
 */
#include "engine/input/ScriptedInput.h"

namespace cw {

void ScriptedInput::Push(const InputEvent& e) {
  using T = InputEvent::Type;
  if (e.type == T::PointerDown || e.type == T::PointerMove || e.type == T::PointerUp) last_ = e.position;
  queue_.push_back(e);
}

void ScriptedInput::Drain(std::vector<InputEvent>& out) {
  out.insert(out.end(), queue_.begin(), queue_.end());
  queue_.clear();
}

}  // namespace cw
