/*
 * Flies a plane along its up axis once the vehicle is near, reporting a gust to Wind on each
 * flying frame. Wind holds that gust until it is cleared, so both a hand-out and a disable clear
 * it.
 */
#include "game/terrain/Plane.h"

#include <algorithm>
#include <cmath>

#include "engine/data/Describe.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "game/terrain/Wind.h"
#include "game/vehicle/PlayerController.h"

namespace cw {

float Plane::Gust(float x, float strength) {
  // Linear falloff: with strength 10, x = 0 gives 10, x = 28.75 gives 5.
  return std::clamp((kGustReach - std::abs(x)) / kGustReach, 0.0f, 1.0f) * strength;
}

void Plane::Awake() { initialLocalPos = transform().localPosition(); }

void Plane::OnTakeFromPool() {
  transform().SetLocalPosition(initialLocalPos);
  active = false;
  Wind::ClearGust(this);
}

void Plane::Update() {
  const Vec3 p = transform().position();
  if (active) {
    const Vec3 next = p + transform().up() * speed * Time::deltaTime();
    transform().SetPosition(next);
    Wind::SetGust(this, Gust(next.x, windStrength));
    return;
  }
  // The distance is signed, so a plane behind the vehicle starts too; it first moves on the next
  // frame.
  if (PlayerController* vehicle = PlayerController::instance.Get())
    if (p.z - vehicle->transform().position().z <= activateDistance) active = true;
}

void Plane::OnDisable() { Wind::ClearGust(this); }

void Plane::Describe(TypeBuilder<Plane>& d) {
  d.Field("activateDistance", &Plane::activateDistance).Field("speed", &Plane::speed);
  d.Field("windStrength", &Plane::windStrength);
}

CW_REGISTER_COMPONENT(Plane);

}  // namespace cw
