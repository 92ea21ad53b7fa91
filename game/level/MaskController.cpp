/*
 * Eases one shader value towards a goal at a steady rate and keeps the opening centred on a target
 * object. SetScale only records the goal; Update closes the gap frame by frame and uploads the
 * result through SendScale, which also tells ScreenMask whether the mask is fully open. Requests
 * are in 0..1 and are multiplied by multiplier_, which Awake works out, so Awake has to run before
 * a request means anything.
 */
#include "game/level/MaskController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Screen.h"
#include "engine/data/Describe.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/ScreenMask.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "game/core/GameCreationOrder.h"
#include "game/core/Vehicle.h"

namespace cw {

namespace {
float AspectOf(const Camera* c) { return c ? c->aspect() : Screen::aspect(); }

// Removes the part of v along normal, which must have unit length for the result to lie in the
// plane.
Vec3 OnPlane(const Vec3& v, const Vec3& normal) { return v - normal * glm::dot(v, normal); }
}  // namespace

void MaskController::Awake() {
  instance = this;
  cam = Camera::main();
  ScreenMask::SetMaterial(maskShaderMaterial);
  Send("_Aspect", AspectOf(cam.Get()));
  // Set before SendScale, which compares against it. Goal and current scale then start equal, so
  // Update has nothing to move.
  multiplier_ = FullyOpenScale(AspectOf(cam.Get()));
  SendScale(multiplier_);
  goalScale_ = scale_ = multiplier_;
}

void MaskController::Start() {
  if (Vehicle* v = Vehicle::instance.Get()) target = &v->gameObject();
}

float MaskController::FullyOpenScale(float aspect) {
  const float halfDiagonal = 0.5f * std::sqrt(aspect * aspect + 1);
  // At aspect 0.5 the first term is 0.5 and the second about 0.615, so the second wins; at aspect
  // 1 it is 2 against 0.78.
  return std::max(2 * aspect * aspect, 1.1f * halfDiagonal);
}

void MaskController::SetScale(float s) { goalScale_ = std::clamp(s, 0.0f, 1.0f) * multiplier_; }

void MaskController::ResetMaterial() {
  SendScale(0);
  scale_ = 0;
  // The goal is cleared too, or Update would start opening the mask again on the next frame.
  goalScale_ = 0;
}

Vec2 MaskController::ScreenShift(const Vec3& d, const Vec3& forward, const Vec3& up, const Vec3& right, float aspect,
                                 float fieldOfView) {
  if (fieldOfView == 0 || aspect == 0) return {0, 0};
  const float ax = SignedAngle(OnPlane(d, up), forward, up);
  const float ay = SignedAngle(OnPlane(d, right), forward, right);
  // The angles must be in the same unit as fieldOfView. With a field of view of 60 and aspect 0.5,
  // an ax of -15 gives 0.5, half a screen width to the right.
  return {-ax / aspect / fieldOfView, ay / fieldOfView};
}

void MaskController::Update() {
  // The centre is left alone while the mask is closed or fully open. With shiftLock set, or
  // without a camera or target, the last shift is sent again.
  if (scale_ != 0 && scale_ != multiplier_) {
    Camera* c = cam.Get();
    GameObject* t = target.Get();
    if (!shiftLock && c && t)
      shift = ScreenShift(t->transform().position() - c->transform().position(), c->forward(), c->up(), c->right(),
                          c->aspect(), c->fieldOfView);
    Send("_OffsetX", shift.x);
    Send("_OffsetY", shift.y);
  }
  const float gap = goalScale_ - scale_;
  if (gap != 0) {
    // Dividing by the gap makes the speed constant: with a gap of 0.5, speed 2 and a frame of 0.1
    // s, t is 0.4 and the step 0.2. The check for a zero gap also prevents a division by zero.
    const float t = std::clamp(Time::deltaTime() * speed / std::abs(gap), 0.0f, 1.0f);
    // The last step lands on the goal itself, not a rounding short of it.
    scale_ = t >= 1 ? goalScale_ : scale_ + gap * t;
    SendScale(scale_);
  }
}

// Leaves the shared material fully open for whatever draws it next (the application quitting,
// another scene).
void MaskController::OnDestroy() {
  Send("_Scale", multiplier_);
  ScreenMask::SetFullyOpen(false);
  // Withdraws the material only if it is still the registered one, so another controller's
  // material stays in place.
  if (maskShaderMaterial && ScreenMask::material() == maskShaderMaterial) ScreenMask::SetMaterial(nullptr);
}

void MaskController::Send(const char* property, float value) {
  if (maskShaderMaterial) maskShaderMaterial->SetFloat(property, value);
}

// Fully open, the mask hides nothing: no full-screen pass is drawn for it then.
void MaskController::SendScale(float value) {
  Send("_Scale", value);
  // Until Awake has run multiplier_ is 0, and without the second test a closed mask at 0 would
  // count as fully open.
  ScreenMask::SetFullyOpen(value >= multiplier_ && multiplier_ > 0);
}

void MaskController::Describe(TypeBuilder<MaskController>& d) {
  d.Order(GameCreationOrder::kScreenMask);
  d.Field("maskShaderMaterial", &MaskController::maskShaderMaterial).Required();
  d.Field("speed", &MaskController::speed).Field("shift", &MaskController::shift);
  d.Field("shiftLock", &MaskController::shiftLock);
  d.Op("SetScale", &MaskController::SetScale)
      .Op("SetSpeed", &MaskController::SetSpeed)
      .Op("ResetMaterial", &MaskController::ResetMaterial);
}

CW_REGISTER_COMPONENT(MaskController);

}  // namespace cw
