#pragma once
// The Bullet world behind the physics module: deterministic settings, the layer matrix and
// collision filtering, contact materials, one step at a time, trigger contacts and queries.
// Internal to engine/physics: includes Bullet.
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/physics/bullet/BodyProxy.h"
#include "engine/physics/bullet/ColliderProxy.h"

namespace cw::bullet {

struct RayHit {
  ColliderProxy* collider = nullptr;
  btVector3 point, normal;
  float distance = 0;
};

class BulletWorld {
 public:
  // Below this height a dynamic body is taken out of the simulation instead of overflowing.
  static constexpr float kKillHeight = -10000.0f;
  // Slower slip than this counts as sticking: the contact uses static friction.
  static constexpr float kStickSpeed = 0.05f;

  BulletWorld();
  ~BulletWorld();
  BulletWorld(const BulletWorld&) = delete;
  BulletWorld& operator=(const BulletWorld&) = delete;

  btDiscreteDynamicsWorld& world() { return *world_; }
  btVector3 gravity() const { return gravity_; }
  void SetGravity(const btVector3& g);

  bool LayersTouch(int a, int b) const { return (layerMasks_[size_t(a & 31)] >> (b & 31)) & 1u; }
  void SetLayersTouch(int a, int b, bool touch);

  // Adds or removes the object with filters for its kind, layer and body.
  void Add(BodyProxy& body);
  void Remove(BodyProxy& body);
  // Re-adds the object, so that pairs are filtered again (layer, kind or matrix changed).
  void Refilter(BodyProxy& body);
  // A static or sleeping object was moved or resized by code: its box is updated now.
  void UpdateBox(btCollisionObject& o);

  // Exactly one step of dt: own drag, contact materials refreshed, then Bullet's step. `moved`
  // receives the dynamic bodies the step moved (those awake), each once.
  void Step(float dt, std::vector<BodyProxy*>& moved);
  // Room for `n` bodies moving in one step (and twice that, so that it is not asked for often).
  void ReserveMoved(size_t n) {
    if (moved_.capacity() < n) moved_.reserve(2 * n);
  }
  // Wall time spent inside Bullet's own stepSimulation since the world was made, in ms.
  double stepMsTotal() const { return stepMsTotal_; }

  // Collider pairs (at least one a trigger) that touch after the last step, each once, lower id first.
  void TouchingTriggerPairs(std::vector<std::pair<ColliderProxy*, ColliderProxy*>>& out) const;

  // Colliders touching an oriented box, by registration order, deduplicated.
  void OverlapBox(const btTransform& pose, const btVector3& halfExtents, uint32_t layerMask,
                  std::vector<ColliderProxy*>& out);
  bool Raycast(const btVector3& from, const btVector3& to, uint32_t layerMask, RayHit& hit);
  // Wakes every rigid body whose box touches [lo, hi].
  void WakeInBox(const btVector3& lo, const btVector3& hi);

  static void ApplyContactMaterial(btManifoldPoint& cp, const btCollisionObject* a, int indexA,
                                   const btCollisionObject* b, int indexB);

 private:
  class Filter;
  class Motion;
  static int Group(const BodyProxy& body);
  static int Mask(const BodyProxy& body);
  void NoteTreeChange();
  void Rebalance();

  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::unique_ptr<Filter> filter_;
  std::array<uint32_t, 32> layerMasks_;
  std::vector<BodyProxy*> moved_;  // filled by the bodies' motion states during a step
  int treeChanges_ = 0;             // boxes added since the broadphase was last rebalanced
  int balancedLeaves_ = 0;          // its size then
  int rebalanceIn_ = -1;            // steps until it is rebalanced again; -1: not planned
  btVector3 gravity_{0, -9.81f, 0};
  double stepMsTotal_ = 0;
};

}  // namespace cw::bullet
