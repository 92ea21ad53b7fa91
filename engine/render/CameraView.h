#pragma once
// The maths of a perspective camera, free of scene types so that tests and culling share it.
// The world is left-handed and the camera looks along its own +z; GL looks along -z of a
// right-handed eye space, so the view matrix flips z. Seen through it, a triangle whose corners
// run clockwise for the viewer stays clockwise on screen (the GL backend uses glFrontFace(GL_CW)).
// Screen points are in pixels with the origin at the bottom-left corner, x right and y up.
#include "engine/core/Math.h"
#include "engine/render/Ray.h"

namespace cw {

struct CameraView {
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
  float fieldOfView = 60.0f;  // vertical, degrees
  float aspect = 540.0f / 960.0f;  // width / height
  float nearClip = 0.3f;
  float farClip = 1000.0f;
  Vec2 pixelSize{540, 960};

  Vec3 forward() const { return rotation * Vec3(0, 0, 1); }
  Vec3 right() const { return rotation * Vec3(1, 0, 0); }
  Vec3 up() const { return rotation * Vec3(0, 1, 0); }

  // World to GL eye space.
  Mat4 ViewMatrix() const;
  // GL clip space, depth -1 at the near plane and +1 at the far plane.
  Mat4 ProjectionMatrix() const;
  Mat4 ViewProjection() const { return ProjectionMatrix() * ViewMatrix(); }

  // x, y: pixels; z: distance from the camera along its forward. A point behind the camera has a
  // negative z, and its x and y are mirrored through the screen centre, as the projection gives them.
  Vec3 WorldToScreenPoint(const Vec3& world) const;
  // x, y in [0, 1] across the screen; z as above.
  Vec3 WorldToViewportPoint(const Vec3& world) const;
  // Ray from the near plane through the pixel, direction of unit length.
  Ray ScreenPointToRay(const Vec2& pixel) const;
};

}  // namespace cw
