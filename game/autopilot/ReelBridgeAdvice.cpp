// A reel's deck is a turning disc: the vehicle keeps to the disc, whose width runs out towards
// the tile's ends, and there crosses near the middle, where the tile before or after bears it.
#include <algorithm>
#include <cmath>

#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "game/autopilot/TileKnowledge.h"
#include "game/road/ReelBridge.h"

namespace cw {

namespace {

constexpr float kRimMargin = 1.0f;  // kept inside the disc's rim
constexpr float kEnds = 0.4f;       // half the way kept open where the disc ends

void AdviseReel(const TileView& view, TileAdvice& advice) {
  if (!dynamic_cast<const ReelBridge*>(view.bridge)) return;
  const std::vector<Collider*>& colliders = TileKnowledge::CollidersOf(view.tile);
  Bounds disc;
  bool found = false;
  for (const Collider* c : colliders)
    if (!c->isTrigger() && c->isActiveAndEnabled() && (!found || c->bounds().extents.x > disc.extents.x)) {
      disc = c->bounds();
      found = true;
    }
  if (!found) return;
  const Vec2 centre(disc.center.x, disc.center.z);
  const float r = std::max(disc.extents.x - kRimMargin, 0.0f);
  advice.safe = [centre, r](Vec2 q) {
    const float dz = q.y - centre.y;
    const float half = std::max(std::sqrt(std::max(r * r - dz * dz, 0.0f)), kEnds);
    return std::abs(q.x - centre.x) <= half;
  };
}

}  // namespace

}  // namespace cw

CW_TILE_ADVICE(ReelBridge, cw::AdviseReel);
