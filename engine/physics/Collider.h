#pragma once
// Base of the collider components. Colliders on an object with a Rigidbody, or below one, form that
// body's shape; any other collider is static geometry (moved by code, it is pushed before each step).
#include <memory>

#include "engine/physics/ColliderGeometry.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/render/Bounds.h"
#include "engine/scene/Component.h"

namespace cw {

class Rigidbody;
namespace bullet {
struct ColliderProxy;
class PhysicsSystem;
}  // namespace bullet

class Collider : public Component {
 public:
  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);
  // Shared with every collider that uses it; empty means the default material.
  const std::shared_ptr<PhysicsMaterial>& sharedMaterial() const { return material_; }
  void SetSharedMaterial(std::shared_ptr<PhysicsMaterial> material);

  // World-space box around the collider, also while it is switched off.
  Bounds bounds() const { return Geometry().WorldBounds(); }
  // The point of the collider nearest to `worldPoint`; the point itself when inside.
  Vec3 ClosestPoint(const Vec3& worldPoint) const { return Geometry().ClosestPoint(worldPoint); }
  float Volume() const { return Geometry().Volume(); }
  // The body this collider belongs to: the nearest Rigidbody on its object or above.
  Rigidbody* attachedRigidbody() const;
  // The shape in the world, with the object's scale applied.
  virtual ColliderGeometry Geometry() const = 0;

  void OnEnable() override;
  void OnDisable() override;
  void OnDormancyChanged() override;
  static void Describe(TypeBuilder<Collider>& d);

 protected:
  // Subclasses call this when their size or shape changed.
  void ShapeChanged();
  // The shape's frame: the object's rotation, at `center` in the object's space.
  void SetPose(ColliderGeometry& g, const Vec3& center) const;

 private:
  friend class bullet::PhysicsSystem;
  bullet::ColliderProxy* proxy_ = nullptr;
  std::shared_ptr<PhysicsMaterial> material_;
  bool isTrigger_ = false;
};

}  // namespace cw
