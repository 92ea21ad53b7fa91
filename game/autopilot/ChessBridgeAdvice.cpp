// Side by side, the cells of a chess tile belong to opposite sets, so one of the two is always
// shut: a vehicle that straddles the seam between two columns of cells always has ground
// under one half of it, and crosses at full speed whatever the phase.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "game/autopilot/TileKnowledge.h"
#include "game/road/ChessBridge.h"

namespace cw {

namespace {

void AdviseChess(const TileView& view, TileAdvice& advice) {
  const auto* chess = dynamic_cast<const ChessBridge*>(view.bridge);
  if (!chess) return;
  // The seams: where a cell's side meets the next cell's, inside the deck.
  // The nearest to the vehicle, the first of equally near ones.
  bool any = false;
  float seam = 0;
  for (const auto* set : {&chess->oddColliders, &chess->evenColliders})
    for (const Ref<GameObject>& cell : *set)
      if (const GameObject* o = cell.Get())
        if (const Collider* c = o->GetComponent<Collider>()) {
          const float x = c->bounds().max().x;
          if (x >= advice.deckMax - 0.5f) continue;
          if (!any || std::abs(x - view.vehicle.x) < std::abs(seam - view.vehicle.x)) seam = x;
          any = true;
        }
  if (!any) return;
  advice.safe = [seam](Vec2 q) { return std::abs(q.x - seam) <= 0.3f; };
}

}  // namespace

}  // namespace cw

CW_TILE_ADVICE(ChessBridge, cw::AdviseChess);
