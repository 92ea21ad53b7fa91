/*
 * Turns the deck to an angle computed from the game clock at each fixed step, and passes the
 * vehicle's coming and going to TileGrip. The trigger subscription lasts from Awake to OnDestroy,
 * across pool reuse, while OnDisable calls Release each time.
 */
#include "game/road/ReelBridge.h"

#include "engine/core/Random.h"
#include "engine/data/Describe.h"
#include "engine/physics/Rigidbody.h"
#include "engine/time/Time.h"
#include "game/road/TileGrip.h"

namespace cw {

void ReelBridge::Awake() {
  myRigidbody = GetComponent<Rigidbody>();
  trigger_ = TileGrip::Subscribe(*this);
}

void ReelBridge::OnDestroy() { TileGrip::Unsubscribe(*this, trigger_); }

// The base makes the tile's body dynamic at every hand-out; the deck is turned by code
// and must not start to fall.
void ReelBridge::OnTakeFromPoolExtent() {
  // The draw gives 0 or 1, so the current sign flips with even chance and the size stays: 30
  // becomes 30 or -30, however often the tile is reused.
  speed *= Random::Range(0, 2) == 0 ? -1.0f : 1.0f;
  if (Rigidbody* body = myRigidbody.Get()) body->SetIsKinematic(true);
}

void ReelBridge::FixedUpdate() {
  if (Rigidbody* body = myRigidbody.Get())
    body->MoveRotation(QuatFromEuler({0, static_cast<float>(TurnDegrees(Time::timeAsDouble(), speed)), 0}));
}

void ReelBridge::OnPlayerEnter(GameObject* entering) { TileGrip::Enter(*this, entering, kGrip); }

void ReelBridge::OnPlayerExit(GameObject* leaving) { TileGrip::Exit(*this, leaving); }

void ReelBridge::OnDisable() { TileGrip::Release(*this); }

void ReelBridge::Describe(TypeBuilder<ReelBridge>& d) {
  d.Base<BridgeTile>();
  d.Field("speed", &ReelBridge::speed);
  d.Op("OnPlayerEnter", &ReelBridge::OnPlayerEnter).Op("OnPlayerExit", &ReelBridge::OnPlayerExit);
}

CW_REGISTER_COMPONENT(ReelBridge);

}  // namespace cw
