/*
 * Passes each contact that meets the player filter to the matching callback list, handing on the
 * collider's own object.
 */
#include "game/road/Trigger.h"

#include "engine/data/Describe.h"
#include "engine/physics/Collider.h"
#include "game/vehicle/PlayerController.h"

namespace cw {

bool Trigger::Counts(Collider& other) const {
  // The controller is looked for on the collider's own object, so a collider on a child object
  // does not count.
  return !checkPlayerOnly || other.gameObject().GetComponent<PlayerController>() != nullptr;
}

void Trigger::OnTriggerEnter(Collider& other) {
  if (Counts(other)) enterEvents.Raise(&other.gameObject());
}

void Trigger::OnTriggerExit(Collider& other) {
  if (Counts(other)) exitEvents.Raise(&other.gameObject());
}

void Trigger::Describe(TypeBuilder<Trigger>& d) { d.Field("checkPlayerOnly", &Trigger::checkPlayerOnly); }

CW_REGISTER_COMPONENT(Trigger);

}  // namespace cw
