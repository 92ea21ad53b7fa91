#pragma once
#include "engine/core/Math.h"

namespace cw {

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
  int fingerId = 0;
  Vec2 position{0, 0};       // window pixels, origin bottom-left, y up
  Vec2 deltaPosition{0, 0};  // since the previous frame
  TouchPhase phase = TouchPhase::Began;
};

}  // namespace cw
