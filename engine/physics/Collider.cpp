/*
 * Connects collider components to the physics system. Enabling registers the collider and
 * disabling unregisters it; while proxy_ is set, changes to shape, trigger flag, material or
 * dormancy are passed on. Without a proxy the setters only store their values.
 */
#include "engine/physics/Collider.h"

#include "engine/data/RecordCodec.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/bullet/ColliderProxy.h"
#include "engine/physics/bullet/PhysicsSystem.h"
#include "engine/scene/GameObject.h"

namespace cw {

void Collider::SetIsTrigger(bool trigger) {
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  ShapeChanged();
}

void Collider::SetSharedMaterial(std::shared_ptr<PhysicsMaterial> material) {
  material_ = std::move(material);
  // Contacts read the material every step: swapping it needs no rebuild of the shape.
  if (proxy_) proxy_->material = material_;
}

Rigidbody* Collider::attachedRigidbody() const { return gameObject().GetComponentInParent<Rigidbody>(); }

void Collider::ShapeChanged() {
  if (proxy_)
    if (PhysicsModule* m = PhysicsModule::Find()) m->system().MarkDirty(*this);
}

void Collider::SetPose(ColliderGeometry& g, const Vec3& center) const {
  // The centre takes the object's full transform, scale included, but the frame carries rotation
  // only, so each subclass scales its own dimensions.
  g.position = transform().TransformPoint(center);
  g.rotation = transform().rotation();
}

// Get throws when the engine has no physics module, whereas OnDisable uses Find, so that switching
// off without one does nothing.
void Collider::OnEnable() { PhysicsModule::Get().system().Register(*this); }

void Collider::OnDisable() {
  if (PhysicsModule* m = PhysicsModule::Find()) m->system().Unregister(*this);
}

void Collider::OnDormancyChanged() {
  if (PhysicsModule* m = PhysicsModule::Find(); m && proxy_) m->system().DormancyChanged(*this);
}

void Collider::Describe(TypeBuilder<Collider>& d) {
  d.Property("isTrigger", &Collider::isTrigger, &Collider::SetIsTrigger)
      .Property("material", &Collider::sharedMaterial, &Collider::SetSharedMaterial);
}

CW_REGISTER_COMPONENT(Collider);

}  // namespace cw
