/*
 * Forwards grip requests and releases to the player's controller under the tile's identity,
 * dropping contacts of objects other than the controller's own; without a controller nothing
 * happens.
 */
#include "game/road/TileGrip.h"

#include "game/vehicle/PlayerController.h"

namespace cw {

void TileGrip::Enter(const Component& tile, GameObject* entering, float friction) {
  PlayerController* p = PlayerController::instance.Get();
  if (p && entering == &p->gameObject()) p->RequestGrip(tile, friction);
}

void TileGrip::Exit(const Component& tile, GameObject* leaving) {
  PlayerController* p = PlayerController::instance.Get();
  if (p && leaving == &p->gameObject()) p->ReleaseGrip(tile);
}

void TileGrip::Release(const Component& tile) {
  if (PlayerController* p = PlayerController::instance.Get()) p->ReleaseGrip(tile);
}

}  // namespace cw
