#pragma once
// Axis-aligned box given by centre and half-size, as meshes and renderers report it.
#include "engine/core/Math.h"

namespace cw {

struct Bounds {
  Vec3 center{0, 0, 0};
  Vec3 extents{0, 0, 0};

  Bounds() = default;
  Bounds(const Vec3& c, const Vec3& e) : center(c), extents(e) {}
  static Bounds FromMinMax(const Vec3& min, const Vec3& max) { return {(min + max) * 0.5f, (max - min) * 0.5f}; }

  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  Vec3 size() const { return extents * 2.0f; }
  bool Contains(const Vec3& p) const;
  void Encapsulate(const Vec3& p);
  void Encapsulate(const Bounds& b);
  // The axis-aligned box around this box moved by `m` (an affine matrix).
  Bounds Transformed(const Mat4& m) const;
};

}  // namespace cw
