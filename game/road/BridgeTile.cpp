/*
 * Runs a tile's break timer and, with breakGlobal set, its fall once Road::TileBreakTime has
 * passed. Break starts the timer and OnTakeFromPool rewinds it for reuse; each also calls its
 * Extent hook, as does Update after the shared work, so derived tiles see the updated state.
 */
#include "game/road/BridgeTile.h"

#include "engine/core/Random.h"
#include "engine/data/Describe.h"
#include "engine/data/Template.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/time/Time.h"
#include "game/core/PoolManager.h"
#include "game/level/LevelInfo.h"
#include "game/road/Road.h"

namespace cw {

float BridgeTile::BreakProgress() const { return timeSinceBreak / Road::TileBreakTime(); }

void BridgeTile::Break() {
  // Repeated calls neither restart the timer nor run BreakExtent again until the tile is taken
  // from the pool anew.
  if (isBroken) return;
  isBroken = true;
  BreakExtent();
}

// The puffs that can be in the air at once: a whole tile's planks land within one puff's life.
constexpr size_t kPuffsAhead = 8;

void BridgeTile::Start() {
  if (particle) PoolManager::Reserve(*particle, kPuffsAhead);
  rb = GetComponent<Rigidbody>();
  isPhysical = static_cast<bool>(rb);
  float x = Random::Range(-1.0f, 1.0f);
  float y = Random::Range(-1.0f, 1.0f);
  float z = Random::Range(-1.0f, 1.0f);
  breakAngularSpeed = {x, y, z};
}

void BridgeTile::OnTakeFromPool() {
  if (isPhysical)
    if (Rigidbody* body = rb.Get()) body->SetIsKinematic(false);
  particleSpawned = false;
  timeSinceBreak = 0;
  isBroken = false;
  OnTakeFromPoolExtent();
}

void BridgeTile::Update() {
  float dt = Time::deltaTime();
  if (isBroken) timeSinceBreak += dt;
  float breakTime = Road::TileBreakTime();
  if (breakGlobal && timeSinceBreak / breakTime >= 1) {
    // Kinematic from here on, as the code below sets position and rotation itself; OnTakeFromPool
    // undoes it.
    if (isPhysical)
      if (Rigidbody* body = rb.Get()) body->SetIsKinematic(true);
    // The step grows with the time since the fall began, so the steps add up to about half gravity
    // times time squared: after 1 s, roughly half of one gravity vector.
    float s = (timeSinceBreak - breakTime) * dt;
    Transform& t = transform();
    t.SetPosition(t.position() + s * Physics::gravity());
    t.SetRotation(t.rotation() * QuatFromEuler(s * breakAngularSpeed));
    // The tile keeps falling below this height, so the flag limits it to one puff per fall.
    if (!particleSpawned && t.position().y <= LevelInfo::groundOffset.y) {
      particleSpawned = true;
      if (particle) PoolManager::Create(*particle, t.position());
    }
  }
  UpdateExtent();
}

void BridgeTile::Describe(TypeBuilder<BridgeTile>& d) {
  d.Field("particle", &BridgeTile::particle).Field("breakGlobal", &BridgeTile::breakGlobal);
  d.Op("Break", &BridgeTile::Break);
}

CW_REGISTER_COMPONENT(BridgeTile);

}  // namespace cw
