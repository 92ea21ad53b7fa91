#include "engine/render/CameraView.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace cw {

Mat4 CameraView::ViewMatrix() const {
  const Vec3 r = right(), u = up(), f = forward();
  Mat4 m(1.0f);
  // Rows right, up and -forward: eye x and y as seen, eye z pointing back at the viewer.
  for (int i = 0; i < 3; ++i) {
    m[i][0] = r[i];
    m[i][1] = u[i];
    m[i][2] = -f[i];
  }
  m[3][0] = -glm::dot(r, position);
  m[3][1] = -glm::dot(u, position);
  m[3][2] = glm::dot(f, position);
  return m;
}

Mat4 CameraView::ProjectionMatrix() const {
  return glm::perspectiveRH_NO(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

Vec3 CameraView::WorldToViewportPoint(const Vec3& world) const {
  const Vec3 d = world - position;
  const float depth = glm::dot(d, forward());
  const float t = std::tan(glm::radians(fieldOfView) * 0.5f);
  // Dividing by a depth of exactly 0 would give infinities; the point is on the camera plane.
  const float w = std::abs(depth) < 1e-7f ? (depth < 0 ? -1e-7f : 1e-7f) : depth;
  const float ndcX = glm::dot(d, right()) / (w * t * aspect);
  const float ndcY = glm::dot(d, up()) / (w * t);
  return {ndcX * 0.5f + 0.5f, ndcY * 0.5f + 0.5f, depth};
}

Vec3 CameraView::WorldToScreenPoint(const Vec3& world) const {
  const Vec3 v = WorldToViewportPoint(world);
  return {v.x * pixelSize.x, v.y * pixelSize.y, v.z};
}

Ray CameraView::ScreenPointToRay(const Vec2& pixel) const {
  const float t = std::tan(glm::radians(fieldOfView) * 0.5f);
  const float ndcX = pixel.x / pixelSize.x * 2.0f - 1.0f;
  const float ndcY = pixel.y / pixelSize.y * 2.0f - 1.0f;
  // A direction whose forward part is 1 meets the near plane at nearClip along it.
  const Vec3 d = right() * (ndcX * t * aspect) + up() * (ndcY * t) + forward();
  return {position + d * nearClip, glm::normalize(d)};
}

}  // namespace cw
