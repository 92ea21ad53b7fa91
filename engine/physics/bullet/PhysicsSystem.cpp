#include "engine/physics/bullet/PhysicsSystem.h"

#include <algorithm>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/bullet/ShapeBuilder.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Dispatch.h"

namespace cw::bullet {
namespace {

// A record kept from an earlier switch-off, or a new one.
template <class T>
std::unique_ptr<T> TakeSpare(std::vector<std::unique_ptr<T>>& spares) {
  if (spares.empty()) return std::make_unique<T>();
  std::unique_ptr<T> p = std::move(spares.back());
  spares.pop_back();
  return p;
}

// Matching Unity-like feel: bodies slower than these for half a second fall asleep.
constexpr float kSleepLinear = 0.1f;
constexpr float kSleepAngular = 0.15f;
// A child collider whose pose in its body moved less than this needs no rebuild.
constexpr float kPoseTolerance = 1e-5f;

// Leaves out the object's scale, so the result is a rigid pose that inverse() handles correctly.
btTransform ObjectPose(const Transform& t) { return btTransform(ToBt(t.rotation()), ToBt(t.position())); }

bool SamePose(const btTransform& a, const btTransform& b) {
  if ((a.getOrigin() - b.getOrigin()).length2() > kPoseTolerance * kPoseTolerance) return false;
  btQuaternion qa = a.getRotation(), qb = b.getRotation();
  // q and -q are the same rotation, so a dot product near 1 or -1 counts as equal. Rotations up to
  // about 0.009 radians apart pass.
  return std::abs(std::abs(qa.dot(qb)) - 1.0f) < kPoseTolerance;
}

void AabbOf(const btCollisionObject& o, btVector3& lo, btVector3& hi) {
  o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
}

}  // namespace

PhysicsSystem::PhysicsSystem() { touching_.reserve(kTriggerPairsRoom); }

PhysicsSystem::~PhysicsSystem() {
  // Components that outlive the module (not expected: the scene goes first) must not point at us.
  for (auto& c : colliders_) {
    c->collider->proxy_ = nullptr;
    c->collider->gameObject().RemoveWatcher(this);
  }
  for (auto& b : bodies_) {
    b->rigidbody->proxy_ = nullptr;
    b->rigidbody->gameObject().RemoveWatcher(this);
  }
  for (auto& b : bodies_) world_.Remove(*b);
  for (auto& c : colliders_)
    if (c->single) world_.Remove(*c->single);
}

// Null also while the attached rigidbody has no proxy yet; its Register marks the colliders below
// it dirty, so they find it at the next Sync.
BodyProxy* PhysicsSystem::BodyOf(const Collider& c) {
  Rigidbody* rb = c.attachedRigidbody();
  return rb ? rb->proxy_ : nullptr;
}

// queuedAt is the index in the list and also tells that the proxy is already queued, so repeated
// calls add nothing.
void PhysicsSystem::Queue(ColliderProxy& cp) {
  if (cp.queuedAt >= 0) return;
  cp.queuedAt = int(queuedColliders_.size());
  queuedColliders_.push_back(&cp);
}

void PhysicsSystem::Queue(BodyProxy& bp) {
  if (bp.queuedAt >= 0) return;
  bp.queuedAt = int(queuedBodies_.size());
  queuedBodies_.push_back(&bp);
}

// Queueing alone lets SyncCollider return early when stamp and layer are unchanged; the flag
// forces a full look.
void PhysicsSystem::MarkDirty(ColliderProxy& cp) {
  cp.dirty = true;
  Queue(cp);
}

// When SyncCollider calls this during Sync, the rebuild still happens in the same pass, since
// bodies are taken after colliders.
void PhysicsSystem::MarkForRebuild(BodyProxy& bp) {
  bp.structureDirty = true;
  Queue(bp);
}

void PhysicsSystem::ObjectChanged(GameObject& o) {
  for (auto& comp : o.components()) {
    if (auto* c = ComponentAs<Collider>(comp.get())) {
      if (c->proxy_) Queue(*c->proxy_);
    } else if (auto* rb = ComponentAs<Rigidbody>(comp.get())) {
      if (rb->proxy_) Queue(*rb->proxy_);
    }
  }
}

void PhysicsSystem::Watch(GameObject& o) { o.AddWatcher(this); }

void PhysicsSystem::Unwatch(GameObject& o) {
  if (!o.HasWatcher(this)) return;
  for (auto& comp : o.components()) {
    if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->proxy_) return;
    if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->proxy_) return;
  }
  o.RemoveWatcher(this);
}

void PhysicsSystem::Register(Collider& c) {
  if (c.proxy_) return;
  quiet_ = false;
  std::unique_ptr<ColliderProxy> cp = TakeSpare(spareColliders_);
  cp->collider = &c;
  cp->id = nextId_++;
  cp->slot = colliders_.size();
  c.proxy_ = cp.get();
  if (spareIds_.empty()) {
    byId_[cp->id] = Ref<Collider>(&c);
  } else {
    auto node = std::move(spareIds_.back());
    spareIds_.pop_back();
    node.key() = cp->id;
    node.mapped() = Ref<Collider>(&c);
    byId_.insert(std::move(node));
  }
  Queue(*cp);
  colliders_.push_back(std::move(cp));
  Watch(c.gameObject());
  KeepRoom();
}

// Room for the most the working lists can hold (every collider switched off at once, every body
// moved or queued in one step), taken as colliders and bodies come: play then grows none of them.
void PhysicsSystem::KeepRoom() {
  const size_t colliders = colliders_.size() + spareColliders_.size();
  const size_t proxies = colliders + bodies_.size();
  const auto room = [](auto& list, size_t n) {
    if (list.capacity() < n) list.reserve(2 * n);
  };
  room(spareColliders_, colliders);
  room(spareSingles_, colliders);
  room(spareIds_, colliders);
  room(queuedColliders_, colliders);
  room(syncRooms_.Outermost().colliders, colliders);
  room(queuedBodies_, proxies);
  room(syncRooms_.Outermost().bodies, proxies);
  room(moved_, proxies);
  room(targets_, proxies);
  room(written_, 2 * proxies);  // the moved and the targets together
  world_.ReserveMoved(proxies);
}

void PhysicsSystem::Unregister(Collider& c) {
  ColliderProxy* cp = c.proxy_;
  if (!cp) return;
  const auto lease = exitRooms_.Take();  // the exit hooks may switch colliders off themselves
  std::vector<TriggerPairSet::Pair>& exited = *lease;
  exited.clear();
  pairs_.Remove(cp->id, exited);
  Detach(*cp);
  RemoveSingle(*cp);
  c.proxy_ = nullptr;
  uint64_t id = cp->id;
  if (cp->queuedAt >= 0) queuedColliders_[size_t(cp->queuedAt)] = nullptr;
  size_t slot = cp->slot;
  std::swap(colliders_[slot], colliders_.back());
  colliders_[slot]->slot = slot;
  std::unique_ptr<ColliderProxy> gone = std::move(colliders_.back());
  colliders_.pop_back();
  *gone = ColliderProxy();
  spareColliders_.push_back(std::move(gone));
  Unwatch(c.gameObject());
  // The collider still exists (its OnDisable is running): the other side hears it leave now.
  if (!quiet_) Dispatch(exited, Event::Exit);
  if (auto node = byId_.extract(id)) {
    node.mapped() = Ref<Collider>();
    spareIds_.push_back(std::move(node));
  }
}

void PhysicsSystem::Register(Rigidbody& rb) {
  if (rb.proxy_) return;
  quiet_ = false;
  auto bp = std::make_unique<BodyProxy>();
  bp->kind = BodyProxy::Kind::Rigid;
  bp->rigidbody = &rb;
  bp->empty = std::make_unique<btEmptyShape>();
  btRigidBody::btRigidBodyConstructionInfo ci(rb.mass_, nullptr, bp->empty.get(), btVector3(1, 1, 1));
  ci.m_linearDamping = 0;
  ci.m_angularDamping = 0;
  ci.m_linearSleepingThreshold = kSleepLinear;
  ci.m_angularSleepingThreshold = kSleepAngular;
  auto body = std::make_unique<btRigidBody>(ci);
  body->setLinearVelocity(ToBt(rb.velocity_));
  body->setAngularVelocity(ToBt(rb.angularVelocity_));
  bp->object = std::move(body);
  bp->object->setUserPointer(bp.get());
  bp->order = nextOrder_++;
  bp->slot = bodies_.size();
  rb.proxy_ = bp.get();
  Queue(*bp);
  bodies_.push_back(std::move(bp));
  Watch(rb.gameObject());
  KeepRoom();
  std::vector<Collider*> below;
  rb.gameObject().GetComponentsInChildren(below, false);
  for (Collider* c : below)
    if (c->proxy_) MarkDirty(*c->proxy_);
}

void PhysicsSystem::Unregister(Rigidbody& rb) {
  BodyProxy* bp = rb.proxy_;
  if (!bp) return;
  btRigidBody* body = bp->rigid();
  // Handed back to the component, so that a later Register starts the new body with the same
  // velocities.
  rb.velocity_ = FromBt(body->getLinearVelocity());
  rb.angularVelocity_ = FromBt(body->getAngularVelocity());
  // The colliders outlive the body. Without an owner, the next Sync gives them an object of their
  // own or another body.
  for (ColliderProxy* cp : bp->children) {
    cp->owner = nullptr;
    cp->childIndex = -1;
    MarkDirty(*cp);
  }
  bp->children.clear();
  // Its trigger volumes stay, as static ones until the next step finds them a body again; they are
  // filtered as such at once (the departing body must not be referred to).
  std::vector<ColliderProxy*> triggers = bp->triggers;
  // Walks a copy, because SetAttachedBody erases from the body's own list.
  for (ColliderProxy* cp : triggers) {
    SetAttachedBody(*cp, nullptr);
    world_.Refilter(*cp->single);
    MarkDirty(*cp);
  }
  // WriteBack would otherwise follow a pointer to the destroyed proxy.
  if (bp->hasTarget) targets_.erase(std::remove(targets_.begin(), targets_.end(), bp), targets_.end());
  if (bp->queuedAt >= 0) queuedBodies_[size_t(bp->queuedAt)] = nullptr;
  if (bp->inWorld) {
    // The box is taken before the removal: sleeping bodies that rested on this one do not notice
    // that it is gone and would hang in the air.
    btVector3 lo, hi;
    AabbOf(*body, lo, hi);
    world_.Remove(*bp);
    world_.WakeInBox(lo, hi);
  }
  rb.proxy_ = nullptr;
  size_t slot = bp->slot;
  std::swap(bodies_[slot], bodies_.back());
  bodies_[slot]->slot = slot;
  bodies_.pop_back();  // destroys the proxy
  Unwatch(rb.gameObject());
}

void PhysicsSystem::MarkDirty(Collider& c) {
  if (c.proxy_) MarkDirty(*c.proxy_);
}

// However often the target changes before a step, the body is listed once; WriteBack empties the
// list.
void PhysicsSystem::TargetSet(BodyProxy& bp) {
  if (!bp.hasTarget) targets_.push_back(&bp);
  bp.hasTarget = true;
  Queue(bp);
}

// Keeps both ends of the link in agreement: the volume's attachedBody and the body's trigger list.
// Needs cp.single. The collision group depends on the link, so an object already in the world must
// be refiltered afterwards.
void PhysicsSystem::SetAttachedBody(ColliderProxy& cp, BodyProxy* body) {
  BodyProxy& single = *cp.single;
  if (single.attachedBody == body) return;
  if (BodyProxy* old = single.attachedBody) old->triggers.erase(std::remove(old->triggers.begin(), old->triggers.end(), &cp), old->triggers.end());
  single.attachedBody = body;
  if (body) body->triggers.push_back(&cp);
}

void PhysicsSystem::Detach(ColliderProxy& cp) {
  BodyProxy* owner = cp.owner;
  // A collider carried by its own object is not a compound child and is left alone here.
  if (!owner || owner->kind != BodyProxy::Kind::Rigid) return;
  auto& ch = owner->children;
  ch.erase(std::remove(ch.begin(), ch.end(), &cp), ch.end());
  // Out of the world until rebuilt: its compound still refers to the departing shape.
  if (owner->inWorld) {
    owner->rigid()->activate(true);
    world_.Remove(*owner);
  }
  MarkForRebuild(*owner);
  cp.owner = nullptr;
  cp.childIndex = -1;
}

void PhysicsSystem::RemoveSingle(ColliderProxy& cp) {
  if (!cp.single) return;
  if (cp.single->inWorld) {
    btVector3 lo, hi;
    AabbOf(*cp.single->object, lo, hi);
    world_.Remove(*cp.single);
    world_.WakeInBox(lo, hi);
  }
  SetAttachedBody(cp, nullptr);
  if (cp.owner == cp.single.get()) cp.owner = nullptr;
  std::vector<ColliderProxy*> children = std::move(cp.single->children);
  children.clear();
  *cp.single = BodyProxy();
  cp.single->children = std::move(children);
  spareSingles_.push_back(std::move(cp.single));
}

void PhysicsSystem::PlaceSingle(ColliderProxy& cp, const ColliderGeometry& g, BodyProxy* attached) {
  const Collider& c = *cp.collider;
  BodyProxy::Kind kind = cp.isTrigger ? BodyProxy::Kind::Trigger : BodyProxy::Kind::Static;
  int layer = c.gameObject().layer();
  if (cp.single && cp.single->kind != kind) RemoveSingle(cp);
  if (!cp.single) {
    ShapeBuilder::Build(cp, g, false);
    std::unique_ptr<BodyProxy> bp = TakeSpare(spareSingles_);
    bp->kind = kind;
    bp->children.assign(1, &cp);
    bp->layer = layer;
    bp->object = std::make_unique<btCollisionObject>();
    bp->object->setCollisionShape(cp.shape.get());
    bp->object->setWorldTransform(ShapeBuilder::Pose(g));
    if (kind == BodyProxy::Kind::Trigger) {
      // Kinematic and never deactivated: sleeping bodies inside keep their contact with it.
      bp->object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
      bp->object->forceActivationState(DISABLE_DEACTIVATION);
    }
    cp.single = std::move(bp);
    cp.owner = cp.single.get();
    SetAttachedBody(cp, attached);
    world_.Add(*cp.single);
    btVector3 lo, hi;
    AabbOf(*cp.single->object, lo, hi);
    world_.WakeInBox(lo, hi);
    return;
  }
  BodyProxy& bp = *cp.single;
  // Set again to where it already is (code that rewrites a pose every frame): nothing to do.
  if (g.SameShape(cp.geometry) && g.SamePose(cp.geometry) && bp.layer == layer && bp.attachedBody == attached) return;
  btCollisionObject& o = *bp.object;
  btVector3 lo0, hi0;
  AabbOf(o, lo0, hi0);
  bool shapeChanged = !g.SameShape(cp.geometry);
  if (shapeChanged && !ShapeBuilder::Resize(cp, g)) {
    world_.Remove(bp);
    ShapeBuilder::Build(cp, g, false);
    o.setCollisionShape(cp.shape.get());
    world_.Add(bp);
  }
  cp.geometry = g;
  o.setWorldTransform(ShapeBuilder::Pose(g));
  if (bp.inWorld) world_.UpdateBox(o);
  if (bp.layer != layer || bp.attachedBody != attached) {
    bp.layer = layer;
    SetAttachedBody(cp, attached);
    world_.Refilter(bp);
  }
  // Moved or resized geometry must not leave bodies asleep in mid-air.
  if (kind == BodyProxy::Kind::Static) {
    btVector3 lo1, hi1;
    AabbOf(o, lo1, hi1);
    lo0.setMin(lo1);
    hi0.setMax(hi1);
    world_.WakeInBox(lo0, hi0);
  }
}

// Static geometry and trigger volumes laid far from play (their object dormant) enter Bullet's
// world, which visits every object it holds in every step, only when they first wake. Once in, they
// stay: taking an object out reorders the world's own lists, and play near the vehicle would no
// longer repeat exactly. A trigger volume that falls asleep in the world sleeps in it, so that its
// box is not updated every step; bodies that are awake still meet it.
void PhysicsSystem::DormancyChanged(Collider& c) {
  ColliderProxy* cp = c.proxy_;
  if (!cp || BodyOf(c)) return;
  const bool dormant = c.gameObject().dormant();
  if (cp->single && cp->single->inWorld) {
    if (cp->single->kind == BodyProxy::Kind::Trigger && !cp->single->attachedBody)
      cp->single->object->forceActivationState(dormant ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
    return;
  }
  if (!dormant) {
    MarkDirty(*cp);
    return;
  }
  // Not looked at again until it wakes: a road laid asleep costs the first step nothing.
  if (cp->queuedAt >= 0) queuedColliders_[size_t(cp->queuedAt)] = nullptr;
  cp->queuedAt = -1;
  cp->dirty = true;
}

void PhysicsSystem::SyncCollider(ColliderProxy& cp) {
  Collider& c = *cp.collider;
  uint64_t stamp = c.transform().worldStamp();
  if (!cp.dirty && stamp == cp.seenStamp && (!cp.single || cp.single->layer == c.gameObject().layer())) return;
  cp.seenStamp = stamp;
  cp.dirty = false;
  cp.material = c.sharedMaterial();
  cp.isTrigger = c.isTrigger();
  BodyProxy* body = BodyOf(c);
  if (!body && c.gameObject().dormant() && !(cp.single && cp.single->inWorld)) {
    cp.dirty = true;  // placed when it wakes
    return;
  }
  ColliderGeometry g = c.Geometry();
  if (body && !cp.isTrigger) {
    RemoveSingle(cp);
    if (cp.owner != body) {
      Detach(cp);
      body->children.push_back(&cp);
      cp.owner = body;
      MarkForRebuild(*body);
      return;
    }
    btTransform local = ObjectPose(body->rigidbody->transform()).inverse() * ShapeBuilder::Pose(g);
    if (!g.SameShape(cp.geometry) || !SamePose(local, cp.localPose)) MarkForRebuild(*body);
    return;
  }
  Detach(cp);
  PlaceSingle(cp, g, body);
}

void PhysicsSystem::ApplySettings(BodyProxy& bp) {
  btRigidBody* body = bp.rigid();
  const Rigidbody& r = *bp.rigidbody;
  bool kinematicChanged = bp.kinematic != r.isKinematic_;
  // Group and mask depend on the kinematic flag, so the body is taken out and added again when it
  // changes.
  bool refilter = kinematicChanged && bp.inWorld;
  if (refilter) world_.Remove(bp);
  bp.kinematic = r.isKinematic_;
  bp.linearDrag = r.drag_;
  bp.angularDrag = r.angularDrag_;
  if (bp.kinematic) {
    body->setMassProps(0, btVector3(0, 0, 0));
    body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    body->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    // Bullet treats mass 0 as static, so a dynamic body gets at least a tiny mass.
    float m = std::max(r.mass_, 1e-6f);
    // The stored inertia is for mass 1: a value of 0.4 with mass 5 gives 2.
    body->setMassProps(m, bp.inertiaPerMass * m);
    body->setCollisionFlags(body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    // Lets a body that was kinematic sleep again. The forced call is needed because
    // setActivationState does not leave DISABLE_DEACTIVATION.
    if (body->getActivationState() == DISABLE_DEACTIVATION) body->forceActivationState(ACTIVE_TAG);
  }
  body->updateInertiaTensor();
  body->setAngularFactor(btVector3(r.freeze_[0] ? 0 : 1, r.freeze_[1] ? 0 : 1, r.freeze_[2] ? 0 : 1));
  if (r.useGravity_) {
    body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(world_.gravity());
  } else {
    // The flag also keeps SetGravity and addRigidBody from putting the world's gravity back.
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(btVector3(0, 0, 0));
  }
  if (refilter) world_.Add(bp);
  body->activate(true);
}

void PhysicsSystem::RebuildBody(BodyProxy& bp) {
  btRigidBody* body = bp.rigid();
  Rigidbody& r = *bp.rigidbody;
  btVector3 v = body->getLinearVelocity(), w = body->getAngularVelocity();
  world_.Remove(bp);
  auto& ch = bp.children;
  std::sort(ch.begin(), ch.end(), [](const ColliderProxy* a, const ColliderProxy* b) { return a->id < b->id; });
  btTransform objPose = ObjectPose(r.transform());
  btTransform invObj = objPose.inverse();
  std::vector<btScalar>& masses = massesRoom_;
  masses.clear();
  float totalVolume = 0;
  for (ColliderProxy* cp : ch) {
    ColliderGeometry g = cp->collider->Geometry();
    // A static triangle mesh cannot move: on a body it becomes its convex hull.
    bool concave = cp->shape && cp->shape->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE;
    if (!cp->shape || concave || (!g.SameShape(cp->geometry) && !ShapeBuilder::Resize(*cp, g)))
      ShapeBuilder::Build(*cp, g, true);
    cp->geometry = g;
    cp->localPose = invObj * ShapeBuilder::Pose(g);
    masses.push_back(g.Volume());
    totalVolume += masses.back();
  }
  // Unit total mass: the inertia scales with the mass set later.
  for (btScalar& m : masses) m = totalVolume > 0 ? m / totalVolume : 1.0f / btScalar(masses.size());
  bp.compound.reset();
  btCollisionShape* shape = bp.empty.get();
  bp.centerOfMass = btTransform::getIdentity();
  bp.inertiaPerMass = btVector3(1, 1, 1);
  if (ch.size() == 1 && ch[0]->geometry.shape != ColliderShape::ConvexMesh &&
      ch[0]->geometry.shape != ColliderShape::TriangleMesh) {
    // A single primitive is its own principal frame: no compound needed.
    shape = ch[0]->shape.get();
    bp.centerOfMass = ch[0]->localPose;
    shape->calculateLocalInertia(1, bp.inertiaPerMass);
    ch[0]->childIndex = -1;
  } else if (!ch.empty()) {
    bp.compound = std::make_unique<btCompoundShape>(ch.size() > 4, int(ch.size()));
    for (ColliderProxy* cp : ch) bp.compound->addChildShape(cp->localPose, cp->shape.get());
    btTransform principal;
    bp.compound->calculatePrincipalAxisTransform(masses.data(), principal, bp.inertiaPerMass);
    btTransform invPrincipal = principal.inverse();
    for (size_t i = 0; i < ch.size(); ++i) {
      bp.compound->updateChildTransform(int(i), invPrincipal * ch[i]->localPose, false);
      ch[i]->childIndex = int(i);
    }
    bp.compound->recalculateLocalAabb();
    bp.centerOfMass = principal;
    shape = bp.compound.get();
  }
  body->setCollisionShape(shape);
  bp.kinematic = !r.isKinematic_;  // forces ApplySettings to set every flag afresh
  ApplySettings(bp);
  btTransform pose = objPose * bp.centerOfMass;
  body->setWorldTransform(pose);
  body->setInterpolationWorldTransform(pose);
  bp.layer = r.gameObject().layer();
  world_.Add(bp);
  if (!bp.kinematic) {
    body->setLinearVelocity(v);
    body->setAngularVelocity(w);
  }
  body->activate(true);
  bp.structureDirty = false;
  bp.seenStamp = r.transform().worldStamp();
}

void PhysicsSystem::SyncBody(BodyProxy& bp) {
  btRigidBody* body = bp.rigid();
  Transform& t = bp.rigidbody->transform();
  int layer = bp.rigidbody->gameObject().layer();
  if (bp.structureDirty || !bp.inWorld) {
    RebuildBody(bp);
  } else {
    if (bp.layer != layer) {
      bp.layer = layer;
      world_.Refilter(bp);
    }
    if (t.worldStamp() != bp.seenStamp) {
      // Placed by code: a teleport, without the velocity a kinematic move would derive from it.
      btTransform pose = ObjectPose(t) * bp.centerOfMass;
      body->setWorldTransform(pose);
      body->setInterpolationWorldTransform(pose);
      body->activate(true);
      // Its box is current for queries made before the step, too.
      world_.world().updateSingleAabb(body);
      bp.seenStamp = t.worldStamp();
    }
  }
  // Applied last, so a pending target wins over a pose set on the transform. hasTarget stays set
  // until WriteBack has stored the pose.
  if (bp.hasTarget) {
    btTransform pose = bp.target * bp.centerOfMass;
    body->setWorldTransform(pose);
    // A kinematic body's interpolation pose stays behind, and Bullet takes its velocity from the
    // difference: 0.1 units in a step of 0.02 seconds gives 5 units per second, which it passes on
    // to what it touches.
    if (!bp.kinematic) body->setInterpolationWorldTransform(pose);
    body->activate(true);
    world_.world().updateSingleAabb(body);
  }
}

void PhysicsSystem::Sync() {
  // Registration order, as a pass over everything would take them: the world is built alike every
  // run. Colliders first: they may send their bodies to be rebuilt. The lists taken are swapped
  // with room kept from the last time, per depth (a sync may run inside another).
  auto byId = [](const ColliderProxy* a, const ColliderProxy* b) { return a->id < b->id; };
  auto byOrder = [](const BodyProxy* a, const BodyProxy* b) { return a->order < b->order; };
  const auto lease = syncRooms_.Take();
  if (!queuedColliders_.empty()) {
    std::vector<ColliderProxy*>& list = lease->colliders;
    list.clear();
    list.swap(queuedColliders_);
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    if (!std::is_sorted(list.begin(), list.end(), byId)) std::sort(list.begin(), list.end(), byId);
    for (ColliderProxy* cp : list) cp->queuedAt = -1;
    for (ColliderProxy* cp : list) SyncCollider(*cp);
  }
  if (!queuedBodies_.empty()) {
    std::vector<BodyProxy*>& list = lease->bodies;
    list.clear();
    list.swap(queuedBodies_);
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    if (!std::is_sorted(list.begin(), list.end(), byOrder)) std::sort(list.begin(), list.end(), byOrder);
    for (BodyProxy* bp : list) bp->queuedAt = -1;
    for (BodyProxy* bp : list) SyncBody(*bp);
  }
}

void PhysicsSystem::WriteBack() {
  // What the step moved: the awake dynamic bodies, and the kinematic ones sent to a target. In
  // registration order, so that a body placed below another one is written after it.
  std::vector<BodyProxy*>& written = written_;
  written.assign(moved_.begin(), moved_.end());
  moved_.clear();
  written.insert(written.end(), targets_.begin(), targets_.end());
  std::sort(written.begin(), written.end(), [](const BodyProxy* a, const BodyProxy* b) { return a->order < b->order; });
  written.erase(std::unique(written.begin(), written.end()), written.end());
  targets_.clear();
  for (BodyProxy* bp : written) {
    if (!bp->inWorld) {
      // Not stepped: its target waits for the next step.
      if (bp->hasTarget) targets_.push_back(bp);
      Queue(*bp);
      continue;
    }
    if (bp->kinematic && !bp->hasTarget) continue;
    Transform& t = bp->rigidbody->transform();
    btTransform pose = bp->kinematic ? bp->target : bp->rigid()->getWorldTransform() * bp->centerOfMass.inverse();
    bp->hasTarget = false;
    t.SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
    bp->seenStamp = t.worldStamp();
    for (ColliderProxy* cp : bp->children) cp->seenStamp = cp->collider->transform().worldStamp();
  }
}

void PhysicsSystem::Step(float dt) {
  quiet_ = false;
  Sync();
  world_.Step(dt, moved_);
  WriteBack();
  // Comes after the write-back, so handlers see the poses of this step.
  DispatchTriggers();
}

void PhysicsSystem::DispatchTriggers() {
  world_.TouchingTriggerPairs(touching_);
  // A step taken from inside a trigger hook gets lists of its own.
  const auto lease = triggerRooms_.Take();
  TriggerLists& l = *lease;
  l.now.clear();
  l.entered.clear();
  l.exited.clear();
  for (auto& [a, b] : touching_) l.now.emplace_back(a->id, b->id);
  pairs_.Update(l.now, l.entered, l.exited);
  Dispatch(l.exited, Event::Exit);
  Dispatch(l.entered, Event::Enter);
}

void PhysicsSystem::Dispatch(const std::vector<TriggerPairSet::Pair>& pairs, Event e) {
  // Component, index of the "other" side; a hook may dispatch again (a collider leaving) in room
  // of its own.
  const auto lease = receiverRooms_.Take();
  std::vector<std::pair<Ref<Component>, int>>& receivers = *lease;
  for (const auto& pair : pairs) {
    if (e == Event::Enter && !pairs_.Contains(pair)) continue;  // already left during this dispatch
    auto ia = byId_.find(pair.first), ib = byId_.find(pair.second);
    if (ia == byId_.end() || ib == byId_.end()) continue;
    Ref<Collider> sides[2] = {ia->second, ib->second};
    if (!sides[0] || !sides[1]) continue;
    // The trigger's side first: its object, then its body's object; then the other side likewise.
    if (!sides[0]->isTrigger() && sides[1]->isTrigger()) std::swap(sides[0], sides[1]);
    receivers.clear();
    for (int s = 0; s < 2; ++s) {
      Collider* self = sides[s].Get();
      GameObject* objects[2] = {&self->gameObject(), nullptr};
      if (Rigidbody* rb = self->attachedRigidbody(); rb && &rb->gameObject() != objects[0]) objects[1] = &rb->gameObject();
      for (GameObject* o : objects) {
        if (!o || o->isDestroying()) continue;
        for (auto& comp : o->components())
          if (comp->enabled()) receivers.emplace_back(Ref<Component>(comp.get()), 1 - s);
      }
    }
    for (auto& [ref, otherSide] : receivers) {
      Component* comp = ref.Get();
      Collider* other = sides[otherSide].Get();
      if (!comp || !other) continue;
      if (e == Event::Enter)
        cw::Dispatch(comp, "OnTriggerEnter", [&] { comp->OnTriggerEnter(*other); });
      else
        cw::Dispatch(comp, "OnTriggerExit", [&] { comp->OnTriggerExit(*other); });
    }
  }
  receivers.clear();  // holds no component past the dispatch
}

void PhysicsSystem::SetLayersIgnore(int a, int b, bool ignore) {
  // Refiltering drops contacts, so a setting that already holds changes nothing.
  if (world_.LayersTouch(a, b) == !ignore) return;
  world_.SetLayersTouch(a, b, !ignore);
  // Only pairs with a body on one of the two layers change: the rest keep their contacts.
  auto affected = [&](const BodyProxy& bp) { return (bp.layer & 31) == (a & 31) || (bp.layer & 31) == (b & 31); };
  // Bullet asks the filter only when a pair forms, so existing pairs have to be made anew for the
  // layer change to count.
  for (auto& bp : bodies_)
    if (affected(*bp)) world_.Refilter(*bp);
  for (auto& cp : colliders_)
    if (cp->single && affected(*cp->single)) world_.Refilter(*cp->single);
}

}  // namespace cw::bullet
