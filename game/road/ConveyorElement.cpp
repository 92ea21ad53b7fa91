/*
 * Derives each roller's absolute rotation from the game clock at every fixed step, so no angle is
 * stored and rollers under one tile speed share the same turn. Awake finds the tile and the
 * rollers that FixedUpdate then drives.
 */
#include "game/road/ConveyorElement.h"

#include <cmath>

#include "engine/data/Describe.h"
#include "engine/physics/Rigidbody.h"
#include "engine/time/Time.h"
#include "game/road/ConveyorBridge.h"

namespace cw {

namespace {

// Lays a roller's own axis (local y, the axis of a cylinder) along the element's
// sideways axis.
const Quat kRollerBase = QuatFromEuler({-90, 0, 90});

}  // namespace

double ConveyorElement::RollerAngle(double time, float speed) { return TurnDegrees(time, speed); }

void ConveyorElement::Awake() {
  host = gameObject().GetComponentInParent<ConveyorBridge>(true);
  std::vector<Rigidbody*> rollers;
  gameObject().GetComponentsInChildren(rollers, true);
  elements.assign(rollers.begin(), rollers.end());
}

void ConveyorElement::FixedUpdate() {
  ConveyorBridge* bridge = host.Get();
  if (!bridge) return;
  float angle = static_cast<float>(RollerAngle(Time::timeAsDouble(), bridge->speed));
  // Read from right to left: spin about local y, lay that axis sideways, then apply the element's
  // facing. At speed 90 and time 5, 450 degrees wrap to 90.
  Quat target = transform().rotation() * kRollerBase * QuatFromEuler({0, angle, 0});
  for (const Ref<Rigidbody>& r : elements)
    if (Rigidbody* roller = r.Get()) roller->MoveRotation(target);
}

void ConveyorElement::Describe(TypeBuilder<ConveyorElement>&) {}

CW_REGISTER_COMPONENT(ConveyorElement);

}  // namespace cw
