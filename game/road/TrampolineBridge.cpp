#include "game/road/TrampolineBridge.h"

#include <algorithm>
#include <cmath>

#include "engine/data/Describe.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/time/Time.h"

namespace cw {

float TrampolineBridge::Stretch(double since, float speed, float amplitude) {
  return 1.0f + static_cast<float>(std::abs(std::sin(since * speed))) * amplitude;
}

void TrampolineBridge::Awake() {
  if (GameObject* p = plane.Get()) initialScale = p->transform().localScale();
}

// Only solid colliders of dynamic bodies count: a body's own trigger (the vehicle's
// scanner reaching ahead) has not landed, and a kinematic body (a carried car, a falling
// tile) is moved by its owner, not thrown.
void TrampolineBridge::OnTriggerEnter(Collider& other) {
  if (other.isTrigger()) return;
  Rigidbody* body = other.attachedRigidbody();
  if (!body || body->isKinematic()) return;
  Vec3 v = body->velocity();
  body->SetVelocity({v.x, force, v.z});
  amplitude = maxAmplitude;
  hitTime = Time::timeAsDouble();
}

void TrampolineBridge::UpdateExtent() {
  if (GameObject* p = plane.Get()) {
    Vec3 s = initialScale;
    s.z *= Stretch(Time::timeAsDouble() - hitTime, speed, amplitude);
    p->transform().SetLocalScale(s);
  }
  amplitude = std::max(amplitude - Time::deltaTime() * fadeSpeed, 0.0f);
}

void TrampolineBridge::Describe(TypeBuilder<TrampolineBridge>& d) {
  d.Base<BridgeTile>();
  d.Field("force", &TrampolineBridge::force).Field("plane", &TrampolineBridge::plane).Required();
  d.Field("maxAmplitude", &TrampolineBridge::maxAmplitude).Field("speed", &TrampolineBridge::speed);
  d.Field("fadeSpeed", &TrampolineBridge::fadeSpeed);
}

CW_REGISTER_COMPONENT(TrampolineBridge);

}  // namespace cw
