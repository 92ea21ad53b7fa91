#include "game/road/RotorBridge.h"

#include "engine/core/Random.h"
#include "engine/data/Describe.h"
#include "engine/physics/Rigidbody.h"
#include "engine/time/Time.h"

namespace cw {

// The drum is turned by code at every hand-out, also when it is the tile's own body,
// which the base makes dynamic.
void RotorBridge::OnTakeFromPoolExtent() {
  speed *= Random::Range(0, 2) == 0 ? 1.0f : -1.0f;
  if (Rigidbody* body = myRigidbody.Get()) body->SetIsKinematic(true);
}

void RotorBridge::FixedUpdate() {
  if (Rigidbody* body = myRigidbody.Get())
    body->MoveRotation(QuatFromEuler({0, 0, static_cast<float>(TurnDegrees(Time::timeAsDouble(), speed))}));
}

void RotorBridge::Describe(TypeBuilder<RotorBridge>& d) {
  d.Base<BridgeTile>();
  d.Field("speed", &RotorBridge::speed).Field("myRigidbody", &RotorBridge::myRigidbody).Required();
}

CW_REGISTER_COMPONENT(RotorBridge);

}  // namespace cw
