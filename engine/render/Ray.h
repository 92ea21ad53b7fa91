/*
 * Gives points along a line, with distance measured from its origin.
 */
#pragma once
#include "engine/core/Math.h"

namespace cw {

struct Ray {
  Vec3 origin{0, 0, 0};
  Vec3 direction{0, 0, 1};  // unit length
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace cw
