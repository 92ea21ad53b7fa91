/*
 * Turns the frame's event list into held state, which carries over between frames, and down and up
 * flags, which last one frame. BeginFrame clears the flags and ages the touches before it applies
 * the events in order. Mouse buttons and the primary finger both go through Press and Release.
 */
#include "engine/input/InputState.h"

#include <algorithm>

namespace cw {

void InputState::Reset() { *this = InputState(); }

void InputState::Press(int button, Vec2 p) {
  mousePosition_ = p;
  if (!Valid(button)) return;
  pressed_[button] = true;
  held_[button] = true;
}

// An up for a button that is not held moves the pointer but sets no up flag.
void InputState::Release(int button, Vec2 p) {
  mousePosition_ = p;
  if (!Valid(button) || !held_[button]) return;
  released_[button] = true;
  held_[button] = false;
}

Touch* InputState::FindTouch(int id) {
  for (Touch& t : touches_) {
    // Ended entries don't match, so a finger id that lifts and lands again in one frame gets a
    // second entry.
    if (t.fingerId == id && t.phase != TouchPhase::Ended) return &t;
  }
  return nullptr;
}

void InputState::BeginFrame(const std::vector<InputEvent>& events) {
  pressed_.reset();
  released_.reset();
  keysPressed_.reset();
  keysReleased_.reset();
  std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = Vec2(0.0f);
  }

  for (const InputEvent& e : events) {
    using T = InputEvent::Type;
    switch (e.type) {
      case T::PointerDown: Press(e.button, e.position); break;
      case T::PointerUp: Release(e.button, e.position); break;
      case T::PointerMove: mousePosition_ = e.position; break;
      case T::KeyDown:
        // A repeated down for a held key sets no new down flag.
        if (!keysHeld_[Index(e.key)]) keysPressed_[Index(e.key)] = true;
        keysHeld_[Index(e.key)] = true;
        break;
      case T::KeyUp:
        if (keysHeld_[Index(e.key)]) keysReleased_[Index(e.key)] = true;
        keysHeld_[Index(e.key)] = false;
        break;
      case T::TouchDown:
        if (FindTouch(e.fingerId) == nullptr) touches_.push_back({e.fingerId, e.position, {0, 0}, TouchPhase::Began});
        if (primaryFinger_ < 0) {
          primaryFinger_ = e.fingerId;
          Press(0, e.position);
        }
        break;
      case T::TouchMove:
        if (Touch* t = FindTouch(e.fingerId)) {
          // Several moves in one frame add up: x from 10 to 13 to 18 gives a delta of 8.
          t->deltaPosition += e.position - t->position;
          t->position = e.position;
          // A finger that landed this frame keeps Began even if it also moves.
          if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
        }
        if (e.fingerId == primaryFinger_) mousePosition_ = e.position;
        break;
      case T::TouchUp:
        if (Touch* t = FindTouch(e.fingerId)) {
          t->deltaPosition += e.position - t->position;
          t->position = e.position;
          t->phase = TouchPhase::Ended;
        }
        if (e.fingerId == primaryFinger_) {
          primaryFinger_ = -1;
          Release(0, e.position);
        }
        break;
    }
  }
}

Vec2 InputState::keyboardAxis() const {
  // Opposite directions held together cancel to 0, while D with the right arrow still gives 1.
  const auto on = [this](Key a, Key b) { return GetKey(a) || GetKey(b) ? 1.0f : 0.0f; };
  return {on(Key::RightArrow, Key::D) - on(Key::LeftArrow, Key::A), on(Key::UpArrow, Key::W) - on(Key::DownArrow, Key::S)};
}

}  // namespace cw
