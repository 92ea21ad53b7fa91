#include "engine/render/Bounds.h"

#include <cmath>

namespace cw {

bool Bounds::Contains(const Vec3& p) const {
  const Vec3 d = glm::abs(p - center);
  return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

void Bounds::Encapsulate(const Vec3& p) {
  *this = FromMinMax(glm::min(min(), p), glm::max(max(), p));
}

void Bounds::Encapsulate(const Bounds& b) {
  *this = FromMinMax(glm::min(min(), b.min()), glm::max(max(), b.max()));
}

Bounds Bounds::Transformed(const Mat4& m) const {
  // The new half-size is the absolute matrix applied to the old half-size (Arvo's method).
  // The centre as glm's m * Vec4(center, 1) gives it, in its order of terms (the same bits), inline:
  // culling moves a great many boxes every frame.
  Vec3 c;
  for (int row = 0; row < 3; ++row)
    c[row] = (m[0][row] * center.x + m[1][row] * center.y) + (m[2][row] * center.z + m[3][row] * 1.0f);
  Vec3 e{0, 0, 0};
  for (int col = 0; col < 3; ++col) {
    for (int row = 0; row < 3; ++row) e[row] += std::abs(m[col][row]) * extents[col];
  }
  return {c, e};
}

}  // namespace cw
