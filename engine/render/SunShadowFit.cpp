#include "engine/render/SunShadowFit.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace cw {

SunShadowFit SunShadowFit::Fit(const CameraView& camera, const Vec3& lightDirection, float groundY, float distance,
                               float casterHeight, int mapSize) {
  const Vec3 l = SafeNormalize(lightDirection);
  // An up that is never parallel to the light.
  const Vec3 up = std::abs(l.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  const Mat4 view = glm::lookAtRH(Vec3(0), l, up);

  // The view's corner rays met with the ground (or cut at `distance` where they miss it), and
  // the same points raised by the caster height.
  std::array<Vec3, 16> pts;
  size_t n = 0;
  const Vec2 corners[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (const Vec2& c : corners) {
    const Ray r = camera.ScreenPointToRay(c * camera.pixelSize);
    float t = distance;
    if (r.direction.y < -1e-4f) t = std::min(t, (groundY - r.origin.y) / r.direction.y);
    t = std::max(t, 0.0f);
    const Vec3 p = r.origin + r.direction * t;
    const Vec3 g(p.x, std::min(p.y, groundY), p.z);
    pts[n++] = g;
    pts[n++] = g + Vec3(0, casterHeight, 0);
  }
  // The ground just under the camera, where the vehicle and what is beside it stand.
  const Vec3 below(camera.position.x, groundY, camera.position.z);
  pts[n++] = below;
  pts[n++] = below + Vec3(0, casterHeight, 0);

  Vec3 lo(1e30f), hi(-1e30f);
  for (size_t i = 0; i < n; ++i) {
    const Vec3 v = Vec3(view * Vec4(pts[i], 1.0f));
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  // Square texels of a fixed world size, the box snapped to whole texels with one to spare on each
  // side; the size in whole units, so that the texel holds still while the view turns a little.
  const float size = std::ceil(std::max(hi.x - lo.x, hi.y - lo.y));
  const int cells = std::max(mapSize, 3);
  const float texel = size / static_cast<float>(cells - 2);
  const float snapX = std::floor(lo.x / texel) * texel - texel, snapY = std::floor(lo.y / texel) * texel - texel;
  const float extent = texel * static_cast<float>(cells);
  // Eye z runs towards -l; the box's depth range is -hi.z .. -lo.z, widened a little.
  const Mat4 proj = glm::orthoRH_NO(snapX, snapX + extent, snapY, snapY + extent, -hi.z - 1.0f, -lo.z + 1.0f);

  SunShadowFit fit;
  fit.viewProjection = proj * view;
  const Mat4 bias = glm::translate(Mat4(1.0f), Vec3(0.5f)) * glm::scale(Mat4(1.0f), Vec3(0.5f));
  fit.toTexture = bias * fit.viewProjection;
  fit.texelWorld = texel;
  return fit;
}

}  // namespace cw
