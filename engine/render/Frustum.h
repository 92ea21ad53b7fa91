#pragma once
// View volume as six inward-facing planes, for CPU culling.
#include <array>

#include "engine/core/Math.h"
#include "engine/render/Bounds.h"

namespace cw {

class Frustum {
 public:
  Frustum() = default;
  // From a GL view-projection matrix (clip depth -1..1).
  static Frustum FromViewProjection(const Mat4& viewProjection);

  // True when any part of the box may be inside (conservative near the corners, as usual).
  bool Intersects(const Bounds& b) const;
  bool Contains(const Vec3& p) const;

 private:
  std::array<Vec4, 6> planes_{};  // (normal, d): inside where dot(normal, p) + d >= 0
  std::array<Vec3, 6> absNormals_{};  // |normal| of each plane, for a box's reach
};

}  // namespace cw
