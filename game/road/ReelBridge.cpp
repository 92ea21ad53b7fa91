#include "game/road/ReelBridge.h"

#include "engine/core/Random.h"
#include "engine/data/Describe.h"
#include "engine/physics/Rigidbody.h"
#include "engine/time/Time.h"
#include "game/road/Trigger.h"
#include "game/vehicle/PlayerController.h"

namespace cw {

void ReelBridge::Awake() {
  myRigidbody = GetComponent<Rigidbody>();
  if (Trigger* t = gameObject().GetComponentInChildren<Trigger>(true)) {
    t->enterEvents.Add(this, &ReelBridge::OnPlayerEnter);
    t->exitEvents.Add(this, &ReelBridge::OnPlayerExit);
    trigger_ = t;
  }
}

void ReelBridge::OnDestroy() {
  if (Trigger* t = trigger_.Get()) {
    t->enterEvents.Remove(this, &ReelBridge::OnPlayerEnter);
    t->exitEvents.Remove(this, &ReelBridge::OnPlayerExit);
  }
}

// The base makes the tile's body dynamic at every hand-out; the deck is turned by code
// and must not start to fall.
void ReelBridge::OnTakeFromPoolExtent() {
  speed *= Random::Range(0, 2) == 0 ? -1.0f : 1.0f;
  if (Rigidbody* body = myRigidbody.Get()) body->SetIsKinematic(true);
}

void ReelBridge::FixedUpdate() {
  if (Rigidbody* body = myRigidbody.Get())
    body->MoveRotation(QuatFromEuler({0, static_cast<float>(TurnDegrees(Time::timeAsDouble(), speed)), 0}));
}

// Only the vehicle's own collider counts, and the grip is this tile's request: leaving
// the reel keeps the grip of another tile the vehicle is still on.
void ReelBridge::OnPlayerEnter(GameObject* entering) {
  PlayerController* p = PlayerController::instance.Get();
  if (p && entering == &p->gameObject()) p->RequestGrip(*this, kGrip);
}

void ReelBridge::OnPlayerExit(GameObject* leaving) {
  PlayerController* p = PlayerController::instance.Get();
  if (p && leaving == &p->gameObject()) p->ReleaseGrip(*this);
}

void ReelBridge::OnDisable() {
  if (PlayerController* p = PlayerController::instance.Get()) p->ReleaseGrip(*this);
}

void ReelBridge::Describe(TypeBuilder<ReelBridge>& d) {
  d.Base<BridgeTile>();
  d.Field("speed", &ReelBridge::speed);
  d.Op("OnPlayerEnter", &ReelBridge::OnPlayerEnter).Op("OnPlayerExit", &ReelBridge::OnPlayerExit);
}

CW_REGISTER_COMPONENT(ReelBridge);

}  // namespace cw
