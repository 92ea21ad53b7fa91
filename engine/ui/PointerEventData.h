#pragma once
// What a pointer event carries to Component::OnPointerDown / OnPointerUp / OnPointerExit.
// Positions are screen pixels (origin bottom-left, y up); Canvas::ScreenToCanvas turns them
// into the canvas pixels that interface elements are placed in.
#include "engine/core/Math.h"
#include "engine/scene/Ref.h"

namespace cw {

class GameObject;

struct PointerEventData {
  int pointerId = 0;         // 0: the primary pointer (left mouse button or first finger)
  Vec2 position{0, 0};       // where the pointer is now
  Vec2 pressPosition{0, 0};  // where it went down
  Ref<GameObject> pressed;   // the object that received the down event, if any
};

}  // namespace cw
