/*
 * Keeps the enabled cameras in one list and answers projection questions for a camera. OnEnable
 * and OnDisable maintain that list, from which main() picks. The point and ray conversions each
 * take a fresh CameraView snapshot of transform, lens fields and screen size, then leave the maths
 * to it.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/Screen.h"
#include "engine/data/Describe.h"
#include "engine/scene/EnabledList.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

namespace cw {

namespace {
// Enabled cameras in the order they were enabled.
EnabledList<Camera> instances;
}  // namespace

Camera* Camera::main() { return instances.FirstInActiveScene(); }

// Zero, which ResetAspect stores, or a negative override means the screen's own ratio.
float Camera::aspect() const { return aspectOverride_ > 0.0f ? aspectOverride_ : Screen::aspect(); }
int Camera::pixelWidth() const { return Screen::width(); }
int Camera::pixelHeight() const { return Screen::height(); }
Vec3 Camera::forward() const { return transform().forward(); }
Vec3 Camera::right() const { return transform().right(); }
Vec3 Camera::up() const { return transform().up(); }

// The pixel size stays the real screen's even under an aspect override: with 2.0 set on a 540x960
// screen, the projection uses 2.0 while viewport x still scales by 540.
CameraView Camera::view() const {
  CameraView v;
  v.position = transform().position();
  v.rotation = transform().rotation();
  v.fieldOfView = fieldOfView;
  v.aspect = aspect();
  v.nearClip = nearClipPlane;
  v.farClip = farClipPlane;
  v.pixelSize = Vec2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
  return v;
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const { return view().WorldToScreenPoint(world); }
Vec3 Camera::WorldToViewportPoint(const Vec3& world) const { return view().WorldToViewportPoint(world); }
Ray Camera::ScreenPointToRay(const Vec2& pixel) const { return view().ScreenPointToRay(pixel); }

void Camera::OnEnable() { instances.Add(this); }

void Camera::OnDisable() { instances.Remove(this); }

void Camera::Describe(TypeBuilder<Camera>& d) {
  d.Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClipPlane", &Camera::nearClipPlane)
      .Field("farClipPlane", &Camera::farClipPlane)
      .Field("backgroundColor", &Camera::backgroundColor);
}

CW_REGISTER_COMPONENT(Camera);

}  // namespace cw
