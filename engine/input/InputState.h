#pragma once
// What the player did, frame by frame. BeginFrame applies the events that arrived since the last
// frame in order; "down" and "up" flags then describe that frame, so a press and a release that
// arrive together are both seen in it (and the button reads as not held afterwards).
// The primary pointer is the left mouse button or the first finger to touch; further fingers are
// only listed in touches().
#include <bitset>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/InputEvent.h"
#include "engine/input/Key.h"
#include "engine/input/Touch.h"

namespace cw {

class InputState {
 public:
  static constexpr int kButtons = 3;

  void BeginFrame(const std::vector<InputEvent>& events);
  void Reset();

  bool GetMouseButtonDown(int button) const { return Valid(button) && pressed_[button]; }
  bool GetMouseButtonUp(int button) const { return Valid(button) && released_[button]; }
  bool GetMouseButton(int button) const { return Valid(button) && held_[button]; }
  // Window pixels, origin at the bottom-left corner, y up.
  Vec2 mousePosition() const { return mousePosition_; }

  bool GetKeyDown(Key k) const { return keysPressed_[Index(k)]; }
  bool GetKeyUp(Key k) const { return keysReleased_[Index(k)]; }
  bool GetKey(Key k) const { return keysHeld_[Index(k)]; }

  // Fingers on the screen this frame, in the order they touched; ended ones are listed in the
  // frame they lift and gone the frame after.
  const std::vector<Touch>& touches() const { return touches_; }
  // The finger acting as the primary pointer, -1 when none does (the mouse, or no finger down).
  int primaryFinger() const { return primaryFinger_; }
  // Arrows and WASD as a stick: x right, y up, each in [-1, 1].
  Vec2 keyboardAxis() const;

 private:
  static bool Valid(int b) { return b >= 0 && b < kButtons; }
  static size_t Index(Key k) { return static_cast<size_t>(k); }
  void Press(int button, Vec2 p);
  void Release(int button, Vec2 p);
  Touch* FindTouch(int id);

  std::bitset<kButtons> pressed_, released_, held_;
  std::bitset<static_cast<size_t>(Key::Count)> keysPressed_, keysReleased_, keysHeld_;
  Vec2 mousePosition_{0, 0};
  std::vector<Touch> touches_;
  int primaryFinger_ = -1;  // the finger acting as the primary pointer, -1 when none
};

}  // namespace cw
