#include "engine/render/Frustum.h"

#include <cmath>

namespace cw {

Frustum Frustum::FromViewProjection(const Mat4& m) {
  // Each plane is the last row of the matrix plus or minus one of the others (Gribb and Hartmann).
  const Vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
  const Vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
  const Vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
  const Vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
  Frustum f;
  f.planes_ = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  for (size_t i = 0; i < f.planes_.size(); ++i) {
    Vec4& p = f.planes_[i];
    const float len = glm::length(Vec3(p));
    if (len > 0.0f) p /= len;
    f.absNormals_[i] = glm::abs(Vec3(p));
  }
  return f;
}

bool Frustum::Intersects(const Bounds& b) const {
  // Culling asks this of every box it looks at: written out inline, each sum in glm::dot's order.
  for (size_t i = 0; i < planes_.size(); ++i) {
    const Vec4& p = planes_[i];
    const Vec3& a = absNormals_[i];
    const float reach = a.x * b.extents.x + a.y * b.extents.y + a.z * b.extents.z;
    const float along = p.x * b.center.x + p.y * b.center.y + p.z * b.center.z;
    if (along + p.w + reach < 0.0f) return false;
  }
  return true;
}

bool Frustum::Contains(const Vec3& q) const {
  for (const Vec4& p : planes_) {
    if (glm::dot(Vec3(p), q) + p.w < 0.0f) return false;
  }
  return true;
}

}  // namespace cw
