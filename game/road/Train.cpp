#include "game/road/Train.h"

#include <algorithm>

#include "engine/core/Random.h"
#include "engine/data/Describe.h"
#include "engine/physics/Collider.h"
#include "engine/time/Time.h"
#include "game/road/Road.h"
#include "game/vehicle/CameraBehaviour.h"
#include "game/vehicle/PlayerController.h"

namespace cw {

void Train::OnTakeFromPoolExtent() { rightDirection = Random::Range(0, 2) > 0; }

float Train::WrapDistance() const {
  const Collider* c = movingPart.Get();
  if (!c) return falloutShakeDistance;
  Vec3 half = c->bounds().extents;
  return std::max({half.x, half.y, half.z}) + falloutShakeDistance;
}

// Measured along the train's own axis from its tile, not as world x: a crossing laid at
// an angle, or a tile off the road's centre line, still loops about its own road.
float Train::Offset() const {
  const Collider* c = movingPart.Get();
  if (!c) return 0;
  const Transform& t = c->transform();
  return glm::dot(t.position() - transform().position(), t.right());
}

void Train::UpdateExtent() {
  Collider* c = movingPart.Get();
  if (!c) return;
  Transform& t = c->transform();
  float sense = rightDirection ? 1.0f : -1.0f;
  t.SetPosition(t.position() + (Time::deltaTime() * speed * sense) * t.right());

  float k = 0;
  if (PlayerController* p = PlayerController::instance.Get()) {
    Vec3 v = p->transform().position();
    k = Road::ShakeFactor(glm::length(c->ClosestPoint(v) - v), falloutShakeDistance);
  }
  CameraBehaviour::SetShakeScreen(k * maxShakeRadius, shakeSpeed, this);

  float w = WrapDistance();
  float x = Offset();
  if (rightDirection && x > w) t.SetPosition(t.position() - (2 * w) * t.right());
  if (!rightDirection && x < -w) t.SetPosition(t.position() + (2 * w) * t.right());
}

// A train that is put away no longer shakes the camera from wherever it stopped.
void Train::OnDisable() { CameraBehaviour::SetShakeScreen(0, shakeSpeed, this); }

void Train::Describe(TypeBuilder<Train>& d) {
  d.Base<BridgeTile>();
  d.Field("movingPart", &Train::movingPart).Required().Field("speed", &Train::speed);
  d.Field("maxShakeRadius", &Train::maxShakeRadius).Field("shakeSpeed", &Train::shakeSpeed);
  d.Field("falloutShakeDistance", &Train::falloutShakeDistance);
}

CW_REGISTER_COMPONENT(Train);

}  // namespace cw
