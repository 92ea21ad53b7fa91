#pragma once
// A body driven by the physics world (or, when kinematic, by MovePosition/MoveRotation). Its
// colliders are those on its object and below it. After each step the body's pose is written to
// its transform; a transform set by code teleports the body. Setting a pose, a velocity or a flag
// wakes the body.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace cw {

namespace bullet {
struct BodyProxy;
class PhysicsSystem;
}  // namespace bullet

class Rigidbody : public Component {
 public:
  float mass() const { return mass_; }
  void SetMass(float mass);
  // Mass := density × the volume of the body's enabled, non-trigger colliders.
  void SetDensity(float density);
  // Velocity fractions lost per second (v *= 1 / (1 + drag · dt) each step).
  float drag() const { return drag_; }
  void SetDrag(float drag);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool use);
  bool isKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool kinematic);
  // Rotation about the world axis is locked.
  bool freezeRotationX() const { return freeze_[0]; }
  bool freezeRotationY() const { return freeze_[1]; }
  bool freezeRotationZ() const { return freeze_[2]; }
  void SetFreezeRotationX(bool f) { SetFreeze(0, f); }
  void SetFreezeRotationY(bool f) { SetFreeze(1, f); }
  void SetFreezeRotationZ(bool f) { SetFreeze(2, f); }

  Vec3 velocity() const;
  void SetVelocity(Vec3 v);
  Vec3 angularVelocity() const;  // radians per second
  void SetAngularVelocity(Vec3 w);
  // Centre of mass relative to the object's position, in its rotated (unscaled) frame; and in the world.
  Vec3 centerOfMass() const;
  Vec3 worldCenterOfMass() const;

  bool IsSleeping() const;
  void WakeUp();
  void Sleep();
  // The pose reached in the next physics step. A kinematic body moves there (and carries what rests
  // on it); a dynamic one is placed there.
  void MovePosition(Vec3 position);
  void MoveRotation(Quat rotation);

  void OnEnable() override;
  void OnDisable() override;
  static void Describe(TypeBuilder<Rigidbody>& d);

 private:
  friend class bullet::PhysicsSystem;
  void SetFreeze(int axis, bool f);
  void Apply();  // pushes the settings to the Bullet body

  bullet::BodyProxy* proxy_ = nullptr;
  float mass_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  bool freeze_[3] = {false, false, false};
  Vec3 velocity_{0};  // kept while the body is not in the world
  Vec3 angularVelocity_{0};
};

}  // namespace cw
