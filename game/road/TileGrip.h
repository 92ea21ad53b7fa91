#pragma once
// The grip a tile gives the vehicle while the vehicle is in the tile's trigger (conveyor
// rollers, a turning reel): the tile's OnPlayerEnter and OnPlayerExit, subscribed to the
// first Trigger on the tile or below it, pass what they are told on to these. Only the
// vehicle's own collider counts: a car or a human crossing the tile, or a collider of the
// vehicle's load, must not change its grip. Each tile holds its own request, so leaving one
// never takes the grip of another tile the vehicle is still on.
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "game/road/Trigger.h"

namespace cw {

class TileGrip {
 public:
  template <class Tile>
  static Ref<Trigger> Subscribe(Tile& tile) {
    Trigger* t = tile.gameObject().template GetComponentInChildren<Trigger>(true);
    if (!t) return {};
    t->enterEvents.Add(&tile, &Tile::OnPlayerEnter);
    t->exitEvents.Add(&tile, &Tile::OnPlayerExit);
    return t;
  }
  template <class Tile>
  static void Unsubscribe(Tile& tile, const Ref<Trigger>& trigger) {
    if (Trigger* t = trigger.Get()) {
      t->enterEvents.Remove(&tile, &Tile::OnPlayerEnter);
      t->exitEvents.Remove(&tile, &Tile::OnPlayerExit);
    }
  }

  static void Enter(const Component& tile, GameObject* entering, float friction);
  static void Exit(const Component& tile, GameObject* leaving);
  // A tile given back to the pool under the vehicle no longer holds it.
  static void Release(const Component& tile);
};

}  // namespace cw
