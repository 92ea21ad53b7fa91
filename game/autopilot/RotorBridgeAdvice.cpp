// A rotor's deck is the top of a rolling drum, falling away either side: the vehicle keeps to
// its crest.
#include <cmath>

#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "game/autopilot/TileKnowledge.h"
#include "game/road/RotorBridge.h"

namespace cw {

namespace {

constexpr float kCrest = 0.6f;  // how far from the drum's top line the vehicle's centre goes

void AdviseRotor(const TileView& view, TileAdvice& advice) {
  const auto* rotor = dynamic_cast<const RotorBridge*>(view.bridge);
  const Rigidbody* drum = rotor ? rotor->myRigidbody.Get() : nullptr;
  if (!drum) return;
  const float x = drum->transform().position().x;
  advice.safe = [x](Vec2 q) { return std::abs(q.x - x) <= kCrest; };
}

}  // namespace

}  // namespace cw

CW_TILE_ADVICE(RotorBridge, cw::AdviseRotor);
