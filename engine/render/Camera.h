#pragma once
// Perspective camera on a scene object; it looks along its object's +z (forward), with the
// object's up as screen up. Screen points are pixels from the bottom-left corner, y up.
#include "engine/core/Math.h"
#include "engine/render/CameraView.h"
#include "engine/render/Ray.h"
#include "engine/scene/Component.h"

namespace cw {

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  Color backgroundColor{0.45f, 0.7f, 0.95f, 1.0f};

  // The first enabled camera of the running engine's scene, or null.
  static Camera* main();

  // Width / height of the screen, unless set by hand.
  float aspect() const;
  void SetAspect(float aspect) { aspectOverride_ = aspect; }
  void ResetAspect() { aspectOverride_ = 0.0f; }
  int pixelWidth() const;
  int pixelHeight() const;

  Vec3 forward() const;
  Vec3 right() const;
  Vec3 up() const;

  // x, y in pixels; z is the distance from the camera along its forward (negative behind it).
  Vec3 WorldToScreenPoint(const Vec3& world) const;
  // x, y in [0, 1] across the screen.
  Vec3 WorldToViewportPoint(const Vec3& world) const;
  Ray ScreenPointToRay(const Vec2& pixel) const;
  CameraView view() const;

  void OnEnable() override;
  void OnDisable() override;

  static void Describe(TypeBuilder<Camera>& d);

 private:
  float aspectOverride_ = 0.0f;
};

}  // namespace cw
