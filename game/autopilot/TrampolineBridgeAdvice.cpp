// A trampoline throws the vehicle up as it drives over: it goes over the middle, heading
// along the road, so that it comes down on the road again.
#include <cmath>

#include "engine/scene/GameObject.h"
#include "game/autopilot/TileKnowledge.h"
#include "game/road/TrampolineBridge.h"

namespace cw {

namespace {

constexpr float kMiddle = 1.0f;  // how far from the road's middle the vehicle's centre goes

void AdviseTrampoline(const TileView& view, TileAdvice& advice) {
  if (!dynamic_cast<const TrampolineBridge*>(view.bridge)) return;
  const float x = view.tile.transform().position().x;
  advice.safe = [x](Vec2 q) { return std::abs(q.x - x) <= kMiddle; };
}

}  // namespace

}  // namespace cw

CW_TILE_ADVICE(TrampolineBridge, cw::AdviseTrampoline);
