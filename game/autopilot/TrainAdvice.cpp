// A train crosses the road again and again: the vehicle holds back short of the track until
// it can cross at full speed with the train clear of its lane all the while, and keeps to
// the road's deck (the track beds either side are no road).
#include <algorithm>
#include <cmath>

#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "game/autopilot/TileKnowledge.h"
#include "game/road/Train.h"
#include "game/vehicle/PlayerController.h"

namespace cw {

namespace {

constexpr float kClearance = 1.0f;   // kept between the train and the vehicle
constexpr float kLook = 0.02f;       // seconds between two looks along the train's way
constexpr float kVehicleHalf = 1.3f;  // half the vehicle's length, and a little more

void AdviseTrain(const TileView& view, TileAdvice& advice) {
  const auto* train = dynamic_cast<const Train*>(view.bridge);
  const Collider* moving = train ? train->movingPart.Get() : nullptr;
  if (!moving) return;
  // The deck: the tile's own ground under its middle.
  const std::vector<Collider*>& colliders = TileKnowledge::CollidersOf(view.tile);
  const float mid = view.tile.transform().position().x;
  for (const Collider* c : colliders) {
    if (c == moving || c->isTrigger() || !c->isActiveAndEnabled()) continue;
    const Bounds b = c->bounds();
    if (b.min().x > mid || b.max().x < mid) continue;
    advice.deckMin = b.min().x;
    advice.deckMax = b.max().x;
    advice.xMin = std::min(b.min().x + view.halfWidth, mid);
    advice.xMax = std::max(b.max().x - view.halfWidth, mid);
    break;
  }
  // Where on the road the train runs, and the stretch the vehicle must cross while clear of it.
  const Bounds body = moving->bounds();
  const float near = body.min().z - kVehicleHalf - kClearance, far = body.max().z + kVehicleHalf + kClearance;
  if (view.vehicle.z >= near) return;  // on its way over: no stopping on the track
  const PlayerController* vehicle = PlayerController::instance.Get();
  const float speed = std::max(vehicle ? vehicle->speed * vehicle->CurrentPushFactor() : 0.0f, 0.1f);
  const double in = (near - view.vehicle.z) / speed, out = (far - view.vehicle.z) / speed;
  // Along its own right axis it runs one way, starting over at the far side.
  const float w = train->WrapDistance(), v = train->speed * (train->rightDirection ? 1.0f : -1.0f);
  const Vec3 right = moving->transform().right();
  const float half = std::abs(right.x) * body.extents.x + std::abs(right.z) * body.extents.z;
  for (double t = in; t <= out; t += kLook) {
    float x = train->Offset() + v * static_cast<float>(t);
    x = std::fmod(x + w, 2 * w);
    if (x < 0) x += 2 * w;
    x -= w;
    const float at = view.tile.transform().position().x + x * right.x;
    if (std::abs(at - view.vehicle.x) < half + kVehicleHalf + kClearance) {
      advice.wait = true;
      advice.holdZ = near - 0.5f;
      return;
    }
  }
}

}  // namespace

}  // namespace cw

CW_TILE_ADVICE(Train, cw::AdviseTrain);
