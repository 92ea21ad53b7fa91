#pragma once
// One raw input happening, from the window or from a script. Positions are window pixels with
// the origin at the bottom-left corner and y up (the canvas's frame).
#include "engine/core/Math.h"
#include "engine/input/Key.h"

namespace cw {

struct InputEvent {
  enum class Type { PointerDown, PointerUp, PointerMove, TouchDown, TouchMove, TouchUp, KeyDown, KeyUp };
  Type type = Type::PointerMove;
  Vec2 position{0, 0};  // pointer and touch events
  int button = 0;       // pointer events: 0 left, 1 right, 2 middle
  int fingerId = 0;     // touch events
  Key key = Key::Unknown;

  static InputEvent PointerDown(Vec2 p, int button = 0) { return {Type::PointerDown, p, button, 0, Key::Unknown}; }
  static InputEvent PointerUp(Vec2 p, int button = 0) { return {Type::PointerUp, p, button, 0, Key::Unknown}; }
  static InputEvent PointerMove(Vec2 p) { return {Type::PointerMove, p, 0, 0, Key::Unknown}; }
  static InputEvent TouchDown(int id, Vec2 p) { return {Type::TouchDown, p, 0, id, Key::Unknown}; }
  static InputEvent TouchMove(int id, Vec2 p) { return {Type::TouchMove, p, 0, id, Key::Unknown}; }
  static InputEvent TouchUp(int id, Vec2 p) { return {Type::TouchUp, p, 0, id, Key::Unknown}; }
  static InputEvent KeyDown(Key k) { return {Type::KeyDown, {0, 0}, 0, 0, k}; }
  static InputEvent KeyUp(Key k) { return {Type::KeyUp, {0, 0}, 0, 0, k}; }
};

}  // namespace cw
