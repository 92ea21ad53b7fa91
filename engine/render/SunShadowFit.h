#pragma once
// Where the sun's shadow map lies: an orthographic view along the light that covers the ground the
// camera sees, from just below the camera to `distance` along the view (beyond it the fog has the
// picture), and everything up to `casterHeight` above that ground. The map's texel grid is held
// still in world space so that shadow edges do not crawl as the camera follows the vehicle.
#include "engine/core/Math.h"
#include "engine/render/CameraView.h"

namespace cw {

struct SunShadowFit {
  Mat4 viewProjection{1.0f};  // world to the map's GL clip space
  Mat4 toTexture{1.0f};       // world to the map's [0, 1] texture and depth coordinates
  float texelWorld = 0;       // one texel's width in world units

  // `groundY`: the height of the road's surface; `mapSize`: texels across the map.
  static SunShadowFit Fit(const CameraView& camera, const Vec3& lightDirection, float groundY, float distance,
                          float casterHeight, int mapSize);
};

}  // namespace cw
