#include "engine/physics/bullet/BulletWorld.h"

#include <algorithm>
#include <chrono>

#include "engine/physics/bullet/BulletMemory.h"

namespace cw::bullet {
namespace {

// The broadphase is rebuilt after as many boxes came or moved as it held, and at least this many.
constexpr int kRebalanceMin = 256;
// Contact manifolds and collision algorithms kept in Bullet's pools.
constexpr int kContactPool = 16384;
// Boxes move into the broadphase's tree of resting objects two steps after they last moved.
constexpr int kStepsToSettle = 3;

// Collision groups: static geometry never pairs with static geometry, static triggers, or
// kinematic bodies (nothing would respond), so a trigger volume does not pair with the whole road.
enum : int {
  kDynamic = 1,
  kStatic = 2,
  kStaticTrigger = 4,
  kBodyTrigger = 8,
  kQuery = 16,
  kKinematic = 32,
  kAll = 63,
};

BodyProxy* ProxyOf(const btCollisionObject* o) { return o ? static_cast<BodyProxy*>(o->getUserPointer()) : nullptr; }

bool ContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                  const btCollisionObjectWrapper* w1, int, int index1) {
  BulletWorld::ApplyContactMaterial(cp, w0->getCollisionObject(), index0, w1->getCollisionObject(), index1);
  return true;
}

btVector3 PointVelocity(const btCollisionObject* o, const btVector3& p) {
  const btRigidBody* rb = btRigidBody::upcast(o);
  return rb ? rb->getVelocityInLocalPoint(p - rb->getCenterOfMassPosition()) : btVector3(0, 0, 0);
}

}  // namespace

class BulletWorld::Filter : public btOverlapFilterCallback {
 public:
  explicit Filter(const BulletWorld& w) : world(w) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    const BodyProxy* a = ProxyOf(static_cast<btCollisionObject*>(p0->m_clientObject));
    const BodyProxy* b = ProxyOf(static_cast<btCollisionObject*>(p1->m_clientObject));
    if (!a || !b) return true;
    if (!world.LayersTouch(a->layer, b->layer)) return false;
    // A body's own trigger volumes never report the body itself.
    const BodyProxy* bodyA = a->kind == BodyProxy::Kind::Trigger ? a->attachedBody : a;
    const BodyProxy* bodyB = b->kind == BodyProxy::Kind::Trigger ? b->attachedBody : b;
    return !(bodyA && bodyA == bodyB && bodyA->kind == BodyProxy::Kind::Rigid);
  }
  const BulletWorld& world;
};

// Bullet reports every body it moved in a step (the awake ones) through its motion state; the pose
// itself stays the body's own, so a kinematic body reads back exactly what was set on it.
class BulletWorld::Motion : public btMotionState {
 public:
  Motion(BulletWorld& w, BodyProxy& b) : world(w), body(b) {}
  void getWorldTransform(btTransform& t) const override { t = body.object->getWorldTransform(); }
  void setWorldTransform(const btTransform&) override { world.moved_.push_back(&body); }
  BulletWorld& world;
  BodyProxy& body;
};

BulletWorld::BulletWorld() {
  // Names the free lists here so that the linker keeps them and their installation before main.
  static_cast<void>(BulletMemory::installed());
  // Pools large enough for a full level's contacts: past them Bullet allocates each new pair.
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = kContactPool;
  info.m_defaultMaxCollisionAlgorithmPoolSize = kContactPool;
  config_ = std::make_unique<btDefaultCollisionConfiguration>(info);
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
  filter_ = std::make_unique<Filter>(*this);
  world_->getPairCache()->setOverlapFilterCallback(filter_.get());
  // Identical inputs give identical results: fixed solver order and sorted overlapping pairs.
  world_->getSolverInfo().m_solverMode &= ~SOLVER_RANDMIZE_ORDER;
  world_->getDispatchInfo().m_deterministicOverlappingPairs = true;
  // A step costs what is awake: the boxes of sleeping and static objects are only updated when
  // they are moved (updateSingleAabb), and only awake bodies report their motion.
  world_->setForceUpdateAllAabbs(false);
  world_->setSynchronizeAllMotionStates(false);
  world_->setGravity(gravity_);
  layerMasks_.fill(~0u);
  // Process-wide hooks; they read everything they need from the objects themselves.
  gContactAddedCallback = &ContactAdded;
  gDeactivationTime = 0.5f;
}

BulletWorld::~BulletWorld() {
  // Whatever is still in the world belongs to proxies that outlive us; only detach it.
  for (int i = world_->getNumCollisionObjects() - 1; i >= 0; --i) {
    btCollisionObject* o = world_->getCollisionObjectArray()[i];
    if (BodyProxy* p = ProxyOf(o)) p->inWorld = false;
    world_->removeCollisionObject(o);
  }
}

void BulletWorld::SetGravity(const btVector3& g) {
  gravity_ = g;
  world_->setGravity(g);
  // Bullet only updates bodies that are awake; sleeping ones must not wake with an old gravity.
  auto& bodies = world_->getNonStaticRigidBodies();
  for (int i = 0; i < bodies.size(); ++i)
    if (!(bodies[i]->getFlags() & BT_DISABLE_WORLD_GRAVITY)) bodies[i]->setGravity(g);
}

void BulletWorld::SetLayersTouch(int a, int b, bool touch) {
  a &= 31;
  b &= 31;
  if (touch) {
    layerMasks_[size_t(a)] |= 1u << b;
    layerMasks_[size_t(b)] |= 1u << a;
  } else {
    layerMasks_[size_t(a)] &= ~(1u << b);
    layerMasks_[size_t(b)] &= ~(1u << a);
  }
}

int BulletWorld::Group(const BodyProxy& body) {
  switch (body.kind) {
    case BodyProxy::Kind::Rigid: return body.kinematic ? kKinematic : kDynamic;
    case BodyProxy::Kind::Static: return kStatic;
    case BodyProxy::Kind::Trigger: return body.attachedBody ? kBodyTrigger : kStaticTrigger;
  }
  return kStatic;
}

int BulletWorld::Mask(const BodyProxy& body) {
  switch (Group(body)) {
    case kDynamic: return kAll;
    case kStatic: return kDynamic | kBodyTrigger | kQuery;
    case kStaticTrigger: return kDynamic | kBodyTrigger | kKinematic | kQuery;
    case kBodyTrigger: return kAll;
    case kKinematic: return kDynamic | kStaticTrigger | kBodyTrigger | kQuery;
  }
  return kAll;
}

void BulletWorld::Add(BodyProxy& body) {
  if (body.inWorld || !body.object) return;
  btCollisionObject* o = body.object.get();
  o->setUserPointer(&body);
  o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  if (btRigidBody* rb = body.rigid()) {
    if (!body.motion) {
      body.motion = std::make_unique<Motion>(*this, body);
      rb->setMotionState(body.motion.get());
    }
    world_->addRigidBody(rb, Group(body), Mask(body));
  } else {
    world_->addCollisionObject(o, Group(body), Mask(body));
    // Static geometry counts as asleep, so that sleeping bodies resting on it cost nothing.
    if (body.kind == BodyProxy::Kind::Static) o->forceActivationState(ISLAND_SLEEPING);
  }
  body.inWorld = true;
  NoteTreeChange();
}

// A moved box leaves the tree of resting objects for the small tree of moving ones and comes back
// later, one leaf at a time into a tree that stays balanced: moves never call for a rebuild.
void BulletWorld::UpdateBox(btCollisionObject& o) { world_->updateSingleAabb(&o); }

// Bullet's box tree takes one leaf at a time, next to the nearest one: objects added in a row (a
// road of tiles) make it a chain as deep as the row is long, and every query, insertion and pair
// search then walks the whole row. It is rebuilt balanced whenever as many boxes came as it held at
// the last rebuild (a level's load rebuilds it a few times, at doubling sizes), and once more when
// they have moved into the tree of resting objects, which takes them one at a time again.
void BulletWorld::NoteTreeChange() {
  int leaves = broadphase_->m_sets[0].m_leaves + broadphase_->m_sets[1].m_leaves;
  if (++treeChanges_ < std::max(kRebalanceMin, std::min(balancedLeaves_, leaves))) return;
  Rebalance();
  balancedLeaves_ = leaves;
  treeChanges_ = 0;
  rebalanceIn_ = kStepsToSettle;
}

// Bullet's own optimize() builds groups of up to 128 leaves bottom up, pair by closest pair: cubic
// in the group's size, milliseconds for a few hundred boxes. Splitting down to small groups gives a
// tree as balanced in a small part of that time.
void BulletWorld::Rebalance() {
  constexpr int kBottomUpLeaves = 8;
  broadphase_->m_sets[0].optimizeTopDown(kBottomUpLeaves);
  broadphase_->m_sets[1].optimizeTopDown(kBottomUpLeaves);
}

void BulletWorld::Remove(BodyProxy& body) {
  if (!body.inWorld) return;
  if (btRigidBody* rb = body.rigid())
    world_->removeRigidBody(rb);
  else
    world_->removeCollisionObject(body.object.get());
  body.inWorld = false;
}

void BulletWorld::Refilter(BodyProxy& body) {
  if (!body.inWorld) return;
  Remove(body);
  Add(body);
}

void BulletWorld::ApplyContactMaterial(btManifoldPoint& cp, const btCollisionObject* a, int indexA,
                                       const btCollisionObject* b, int indexB) {
  const BodyProxy* pa = ProxyOf(a);
  const BodyProxy* pb = ProxyOf(b);
  const ColliderProxy* ca = pa ? pa->ColliderAt(indexA) : nullptr;
  const ColliderProxy* cb = pb ? pb->ColliderAt(indexB) : nullptr;
  CombinedContactMaterial m = PhysicsMaterial::CombinePair(ca ? ca->Material() : PhysicsMaterial::Default(),
                                                           cb ? cb->Material() : PhysicsMaterial::Default());
  // Bullet has one friction coefficient per contact point. A point whose surfaces barely slip
  // (below kStickSpeed) uses the combined static friction, a sliding one the dynamic friction;
  // points are re-evaluated every step, so a body breaks loose and comes to rest again.
  btVector3 rel = PointVelocity(a, cp.getPositionWorldOnA()) - PointVelocity(b, cp.getPositionWorldOnB());
  const btVector3& n = cp.m_normalWorldOnB;
  btVector3 slip = rel - n * rel.dot(n);
  bool sticking = slip.length2() < kStickSpeed * kStickSpeed;
  cp.m_combinedFriction = std::max(0.0f, sticking ? m.staticFriction : m.dynamicFriction);
  cp.m_combinedRestitution = std::max(0.0f, m.bounciness);
}

void BulletWorld::Step(float dt, std::vector<BodyProxy*>& moved) {
  auto& bodies = world_->getNonStaticRigidBodies();
  for (int i = 0; i < bodies.size(); ++i) {
    btRigidBody* rb = bodies[i];
    const BodyProxy* p = ProxyOf(rb);
    if (!p || !rb->isActive() || rb->isStaticOrKinematicObject()) continue;
    // Drag as a velocity fraction per second; Bullet's own damping stays off.
    if (p->linearDrag > 0) rb->setLinearVelocity(rb->getLinearVelocity() * (1.0f / (1.0f + dt * p->linearDrag)));
    if (p->angularDrag > 0) rb->setAngularVelocity(rb->getAngularVelocity() * (1.0f / (1.0f + dt * p->angularDrag)));
  }
  // Points that persist keep the values they were created with: bring them up to date.
  for (int i = 0; i < dispatcher_->getNumManifolds(); ++i) {
    btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    for (int j = 0; j < m->getNumContacts(); ++j) {
      btManifoldPoint& cp = m->getContactPoint(j);
      ApplyContactMaterial(cp, m->getBody0(), cp.m_index0, m->getBody1(), cp.m_index1);
    }
  }
  moved_.clear();
  const auto t0 = std::chrono::steady_clock::now();
  world_->stepSimulation(dt, 0, dt);
  stepMsTotal_ += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  for (BodyProxy* p : moved_) {
    btRigidBody* rb = p->rigid();
    if (rb->isActive() && rb->getCenterOfMassPosition().y() < kKillHeight) {
      rb->setLinearVelocity(btVector3(0, 0, 0));
      rb->setAngularVelocity(btVector3(0, 0, 0));
      rb->forceActivationState(DISABLE_SIMULATION);
    }
  }
  moved.assign(moved_.begin(), moved_.end());  // copied, not swapped: both lists keep their room
  if (rebalanceIn_ >= 0 && rebalanceIn_-- == 0) Rebalance();
}

void BulletWorld::TouchingTriggerPairs(std::vector<std::pair<ColliderProxy*, ColliderProxy*>>& out) const {
  out.clear();
  for (int i = 0; i < dispatcher_->getNumManifolds(); ++i) {
    const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const BodyProxy* a = ProxyOf(m->getBody0());
    const BodyProxy* b = ProxyOf(m->getBody1());
    if (!a || !b || (a->kind != BodyProxy::Kind::Trigger && b->kind != BodyProxy::Kind::Trigger)) continue;
    // Points are kept up to the breaking distance; only penetrating or touching ones count.
    for (int j = 0; j < m->getNumContacts(); ++j) {
      const btManifoldPoint& cp = m->getContactPoint(j);
      if (cp.getDistance() > 0) continue;
      ColliderProxy* ca = a->ColliderAt(cp.m_index0);
      ColliderProxy* cb = b->ColliderAt(cp.m_index1);
      if (!ca || !cb || ca == cb) continue;
      if (cb->id < ca->id) std::swap(ca, cb);
      out.emplace_back(ca, cb);
    }
  }
  std::sort(out.begin(), out.end(), [](const auto& x, const auto& y) {
    return x.first->id != y.first->id ? x.first->id < y.first->id : x.second->id < y.second->id;
  });
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

void BulletWorld::OverlapBox(const btTransform& pose, const btVector3& halfExtents, uint32_t layerMask,
                             std::vector<ColliderProxy*>& out) {
  struct Callback : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* query = nullptr;
    uint32_t mask = 0;
    std::vector<ColliderProxy*>* found = nullptr;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      const BodyProxy* p = ProxyOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
      return p && ((mask >> (p->layer & 31)) & 1u);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
      if (cp.getDistance() > 0) return 0;
      bool firstIsQuery = w0->getCollisionObject() == query;
      const btCollisionObject* other = firstIsQuery ? w1->getCollisionObject() : w0->getCollisionObject();
      const BodyProxy* p = ProxyOf(other);
      if (ColliderProxy* c = p ? p->ColliderAt(firstIsQuery ? index1 : index0) : nullptr) found->push_back(c);
      return 0;
    }
  };
  btBoxShape box(halfExtents);
  btCollisionObject object;
  object.setCollisionShape(&box);
  object.setWorldTransform(pose);
  Callback cb;
  cb.query = &object;
  cb.mask = layerMask;
  cb.found = &out;
  cb.m_collisionFilterGroup = kQuery;
  cb.m_collisionFilterMask = kAll;
  out.clear();
  world_->contactTest(&object, cb);
  std::sort(out.begin(), out.end(), [](const ColliderProxy* x, const ColliderProxy* y) { return x->id < y->id; });
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

bool BulletWorld::Raycast(const btVector3& from, const btVector3& to, uint32_t layerMask, RayHit& hit) {
  struct Callback : btCollisionWorld::ClosestRayResultCallback {
    using ClosestRayResultCallback::ClosestRayResultCallback;
    uint32_t mask = 0;
    int index = -1;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      const BodyProxy* p = ProxyOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
      return p && ((mask >> (p->layer & 31)) & 1u);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
      index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
  };
  Callback cb(from, to);
  cb.mask = layerMask;
  cb.m_collisionFilterGroup = kQuery;
  cb.m_collisionFilterMask = kAll;
  world_->rayTest(from, to, cb);
  if (!cb.hasHit()) return false;
  const BodyProxy* p = ProxyOf(cb.m_collisionObject);
  hit.collider = p ? p->ColliderAt(cb.index) : nullptr;
  if (!hit.collider) return false;
  hit.point = cb.m_hitPointWorld;
  hit.normal = cb.m_hitNormalWorld.normalized();
  hit.distance = float((to - from).length() * cb.m_closestHitFraction);
  return true;
}

void BulletWorld::WakeInBox(const btVector3& lo, const btVector3& hi) {
  struct Callback : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
      auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
      btRigidBody* rb = btRigidBody::upcast(o);
      if (rb && !rb->isStaticOrKinematicObject()) rb->activate(true);
      return true;
    }
  } cb;
  broadphase_->aabbTest(lo, hi, cb);
}

}  // namespace cw::bullet
