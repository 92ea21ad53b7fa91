#pragma once
// Input of the running engine, read through static accessors (as game code expects). Without a
// running engine or input module everything reads as idle.
//
// Positions are in the drawing surface's pixels with the origin at the bottom-left corner and
// y up (the canvas's frame): the centre of the pixel under the pointer. Button 0 is the primary
// pointer: the left mouse button or the first finger on the screen.
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/Key.h"
#include "engine/input/Touch.h"

namespace cw {

class ScriptedInput;

class Input {
 public:
  static bool GetMouseButtonDown(int button);  // pressed this frame
  static bool GetMouseButtonUp(int button);    // released this frame
  static bool GetMouseButton(int button);      // held at the end of this frame's input
  static Vec2 mousePosition();
  static bool GetKeyDown(Key key);
  static bool GetKeyUp(Key key);
  static bool GetKey(Key key);
  static int touchCount();
  static Touch GetTouch(int index);  // 0 .. touchCount() - 1
  static const std::vector<Touch>& touches();
  // The finger acting as button 0, -1 when none does (the mouse, or no finger down).
  static int primaryFinger();
  // Arrows and WASD as a stick, each axis in [-1, 1].
  static Vec2 keyboardAxis();
  // The running engine's scripted source (tests, autopilot); null without an input module.
  static ScriptedInput* script();
};

}  // namespace cw
