/*
 * Static front to the running engine's physics system, translating between engine and Bullet
 * types. Each call that needs the system fetches it through PhysicsModule::Get, which throws when
 * there is no module. The queries call Sync before they look at the world, then hand back collider
 * components instead of internal proxies.
 */
#include "engine/physics/Physics.h"

#include <algorithm>

#include "engine/physics/PhysicsModule.h"
#include "engine/physics/bullet/PhysicsSystem.h"
#include "engine/physics/bullet/ShapeBuilder.h"

namespace cw {
namespace {

bullet::PhysicsSystem& System() { return PhysicsModule::Get().system(); }

}  // namespace

Vec3 Physics::gravity() { return bullet::FromBt(System().world().gravity()); }
void Physics::SetGravity(const Vec3& g) { System().world().SetGravity(bullet::ToBt(g)); }

bool Physics::autoSimulation() { return System().autoSimulation; }
void Physics::SetAutoSimulation(bool on) { System().autoSimulation = on; }
void Physics::Simulate(float dt) {
  // A zero, negative or NaN dt is ignored. The step does not depend on autoSimulation.
  if (dt > 0) System().Step(dt);
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) { System().SetLayersIgnore(a, b, ignore); }
bool Physics::GetIgnoreLayerCollision(int a, int b) { return !System().world().LayersTouch(a, b); }

int Physics::OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation, Collider** buffer,
                        int bufferSize, uint32_t layerMask) {
  if (!buffer || bufferSize <= 0) return 0;
  bullet::PhysicsSystem& s = System();
  s.Sync();
  // Kept from call to call: the ground cleaners ask once for every tile handed out.
  static std::vector<bullet::ColliderProxy*> found;
  btTransform pose(bullet::ToBt(glm::normalize(rotation)), bullet::ToBt(center));
  s.world().OverlapBox(pose, bullet::ToBt(glm::abs(halfExtents)), layerMask, found);
  // Extra results are dropped silently: 10 found with room for 4 returns 4, so a full buffer may
  // mean that there were more.
  int n = std::min(bufferSize, int(found.size()));
  for (int i = 0; i < n; ++i) buffer[i] = found[size_t(i)]->collider;
  return n;
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                      uint32_t layerMask) {
  Vec3 dir = SafeNormalize(direction);
  // The distance test is negated so that NaN is rejected along with zero and negative values.
  if (dir == Vec3(0) || !(maxDistance > 0)) return false;
  // Keeps the ray's end point finite when the caller passes infinity as the distance.
  maxDistance = std::min(maxDistance, 1e6f);
  bullet::PhysicsSystem& s = System();
  s.Sync();
  bullet::RayHit h;
  // A miss returns before anything is written, so hit keeps its former contents.
  if (!s.world().Raycast(bullet::ToBt(origin), bullet::ToBt(origin + dir * maxDistance), layerMask, h)) return false;
  hit.point = bullet::FromBt(h.point);
  hit.normal = bullet::FromBt(h.normal);
  hit.distance = h.distance;
  hit.collider = h.collider->collider;
  return true;
}

}  // namespace cw
