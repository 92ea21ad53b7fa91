/*
 * Holds a body's settings and passes them on to its Bullet body while a proxy is attached. Setters
 * store the value first and then call Apply, so changes made without a proxy stay in the fields.
 * Enabling registers the body with the physics system and disabling unregisters it. proxy_ is not
 * assigned here, so the methods that use it check for null first.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>

#include "engine/data/Describe.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/bullet/PhysicsSystem.h"
#include "engine/physics/bullet/ShapeBuilder.h"
#include "engine/scene/GameObject.h"

namespace cw {
namespace {

// Uses Find, not Get, so that disabling or editing a body cannot create a module as a side effect.
// Only OnEnable goes through Get.
bullet::PhysicsSystem* SystemOf() {
  PhysicsModule* m = PhysicsModule::Find();
  return m ? &m->system() : nullptr;
}

}  // namespace

void Rigidbody::Apply() {
  if (!proxy_) return;
  if (bullet::PhysicsSystem* s = SystemOf()) s->ApplySettings(*proxy_);
}

void Rigidbody::SetMass(float mass) {
  // Bullet treats a mass of zero as a static body, so the mass is kept above it.
  mass_ = std::max(mass, 1e-6f);
  Apply();
}

void Rigidbody::SetDensity(float density) {
  std::vector<Collider*> colliders;
  gameObject().GetComponentsInChildren(colliders, false);
  float volume = 0;
  // The attachedRigidbody test leaves out colliders that belong to another body further down the
  // hierarchy. Density 1000 with one unit cube gives mass 1000; with no matching collider the
  // volume is 0 and SetMass applies its minimum.
  for (Collider* c : colliders)
    if (c->enabled() && !c->isTrigger() && c->attachedRigidbody() == this) volume += c->Volume();
  SetMass(density * volume);
}

void Rigidbody::SetDrag(float drag) {
  // A negative drag would push the damping factor above 1 and speed the body up.
  drag_ = std::max(drag, 0.0f);
  Apply();
}

void Rigidbody::SetAngularDrag(float drag) {
  angularDrag_ = std::max(drag, 0.0f);
  Apply();
}

void Rigidbody::SetUseGravity(bool use) {
  useGravity_ = use;
  Apply();
}

void Rigidbody::SetIsKinematic(bool kinematic) {
  // Repeating the current value returns before Apply and so leaves a sleeping body alone.
  if (isKinematic_ == kinematic) return;
  isKinematic_ = kinematic;
  Apply();
}

void Rigidbody::SetFreeze(int axis, bool f) {
  // axis indexes the array unchecked and must be 0 to 2; the public wrappers pass exactly those.
  freeze_[axis] = f;
  Apply();
}

Vec3 Rigidbody::velocity() const {
  // With a proxy the Bullet body holds the live value, since stepping changes it; velocity_ holds
  // the last one set by code.
  return proxy_ ? bullet::FromBt(proxy_->rigid()->getLinearVelocity()) : velocity_;
}

void Rigidbody::SetVelocity(Vec3 v) {
  velocity_ = v;
  if (!proxy_) return;
  proxy_->rigid()->setLinearVelocity(bullet::ToBt(v));
  // Setting a velocity does not wake a sleeping Bullet body, so it would stay put without this.
  proxy_->rigid()->activate(true);
}

Vec3 Rigidbody::angularVelocity() const {
  return proxy_ ? bullet::FromBt(proxy_->rigid()->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vec3 w) {
  angularVelocity_ = w;
  if (!proxy_) return;
  proxy_->rigid()->setAngularVelocity(bullet::ToBt(w));
  proxy_->rigid()->activate(true);
}

Vec3 Rigidbody::centerOfMass() const {
  if (!proxy_) return Vec3(0);
  // A pending structure change can make the stored centre of mass stale, so it is synced before
  // being read.
  if (proxy_->structureDirty)
    if (bullet::PhysicsSystem* s = SystemOf()) s->Sync();
  return bullet::FromBt(proxy_->centerOfMass.getOrigin());
}

Vec3 Rigidbody::worldCenterOfMass() const { return transform().position() + transform().rotation() * centerOfMass(); }

// A body outside the world counts as awake.
bool Rigidbody::IsSleeping() const { return proxy_ && proxy_->inWorld && !proxy_->rigid()->isActive(); }

void Rigidbody::WakeUp() {
  if (proxy_) proxy_->rigid()->activate(true);
}

void Rigidbody::Sleep() {
  if (!proxy_ || isKinematic_) return;
  btRigidBody* b = proxy_->rigid();
  // Cleared first so that the body does not resume its old motion when it wakes.
  b->setLinearVelocity(btVector3(0, 0, 0));
  b->setAngularVelocity(btVector3(0, 0, 0));
  // The forced variant also overrides activation states that setActivationState would leave in
  // place.
  b->forceActivationState(ISLAND_SLEEPING);
}

void Rigidbody::MovePosition(Vec3 position) {
  if (!proxy_) {
    transform().SetPosition(position);
    return;
  }
  // Without a pending target the rotation comes from the transform, so moving alone keeps the
  // orientation. A pending target keeps its rotation, which lets MovePosition and MoveRotation
  // combine in either order before a step.
  if (!proxy_->hasTarget) proxy_->target = btTransform(bullet::ToBt(transform().rotation()), btVector3(0, 0, 0));
  proxy_->target.setOrigin(bullet::ToBt(position));
  if (bullet::PhysicsSystem* s = SystemOf()) s->TargetSet(*proxy_);
}

void Rigidbody::MoveRotation(Quat rotation) {
  if (!proxy_) {
    transform().SetRotation(rotation);
    return;
  }
  if (!proxy_->hasTarget) proxy_->target = btTransform(btQuaternion::getIdentity(), bullet::ToBt(transform().position()));
  proxy_->target.setRotation(bullet::ToBt(glm::normalize(rotation)));
  if (bullet::PhysicsSystem* s = SystemOf()) s->TargetSet(*proxy_);
}

void Rigidbody::OnEnable() { PhysicsModule::Get().system().Register(*this); }

void Rigidbody::OnDisable() {
  if (bullet::PhysicsSystem* s = SystemOf()) s->Unregister(*this);
}

void Rigidbody::Describe(TypeBuilder<Rigidbody>& d) {
  d.Property("mass", &Rigidbody::mass, &Rigidbody::SetMass)
      .Property("drag", &Rigidbody::drag, &Rigidbody::SetDrag)
      .Property("angularDrag", &Rigidbody::angularDrag, &Rigidbody::SetAngularDrag)
      .Property("useGravity", &Rigidbody::useGravity, &Rigidbody::SetUseGravity)
      .Property("isKinematic", &Rigidbody::isKinematic, &Rigidbody::SetIsKinematic)
      .Property("freezeRotationX", &Rigidbody::freezeRotationX, &Rigidbody::SetFreezeRotationX)
      .Property("freezeRotationY", &Rigidbody::freezeRotationY, &Rigidbody::SetFreezeRotationY)
      .Property("freezeRotationZ", &Rigidbody::freezeRotationZ, &Rigidbody::SetFreezeRotationZ);
  d.Op("WakeUp", &Rigidbody::WakeUp);
}

CW_REGISTER_COMPONENT(Rigidbody);

}  // namespace cw
