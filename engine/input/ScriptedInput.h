#pragma once
// Input that tests and the autopilot queue by hand. Everything queued is delivered at the next
// frame's input step through the same path as the window's events, in the order queued.
// Positions are window pixels, origin bottom-left, y up.
#include <vector>

#include "engine/input/InputEvent.h"

namespace cw {

class ScriptedInput {
 public:
  void Press(Vec2 p) { Push(InputEvent::PointerDown(p)); }
  // At the last position pressed or moved to.
  void Release() { Push(InputEvent::PointerUp(last_)); }
  void Release(Vec2 p) { Push(InputEvent::PointerUp(p)); }
  void Move(Vec2 p) { Push(InputEvent::PointerMove(p)); }
  // A press and release in the same frame.
  void Tap(Vec2 p) { Press(p); Release(p); }
  void KeyDown(Key k) { queue_.push_back(InputEvent::KeyDown(k)); }
  void KeyUp(Key k) { queue_.push_back(InputEvent::KeyUp(k)); }
  // Down and up in the same frame: GetKeyDown is true for that frame.
  void Key(cw::Key k) { KeyDown(k); KeyUp(k); }
  void TouchDown(int finger, Vec2 p) { queue_.push_back(InputEvent::TouchDown(finger, p)); }
  void TouchMove(int finger, Vec2 p) { queue_.push_back(InputEvent::TouchMove(finger, p)); }
  void TouchUp(int finger, Vec2 p) { queue_.push_back(InputEvent::TouchUp(finger, p)); }
  void Push(const InputEvent& e);

  bool empty() const { return queue_.empty(); }
  // Moves the queued events to the end of `out`.
  void Drain(std::vector<InputEvent>& out);

 private:
  std::vector<InputEvent> queue_;
  Vec2 last_{0, 0};
};

}  // namespace cw
