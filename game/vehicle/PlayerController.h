#pragma once
// The player's rescue vehicle: turns the joystick into a steering law that sets the
// body's velocity and angular velocity every physics step, with its own extra
// gravity and its own friction.
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/vehicle/GripRequests.h"

namespace cw {

class Camera;
class Collider;
class Joystick;
class PhysicsMaterial;
class Rigidbody;

class PlayerController : public Component {
 public:
  float customGravityAcc = 0;
  float speed = 0;
  float angularSpeed = 0;
  std::vector<Ref<GameObject>> wheels;

  static inline Ref<PlayerController> instance;

  bool forcedMovement() const { return forcedMovement_; }
  void SetForcedMovement(bool v) { forcedMovement_ = v; }
  Vec3 Velocity() const;
  Vec3 AngularVelocity() const;
  void SetFriction(float fric);
  // Grip asked for by a tile while the vehicle is on it; the friction follows the
  // requests still standing (see GripRequests).
  void RequestGrip(const Component& tile, float friction);
  void ReleaseGrip(const Component& tile);
  float friction() const;

  // The joystick input of this frame after scaling to length 1 at most.
  const Vec2& input() const { return input_; }
  // Desktop and test override of the joystick (arrow keys, the autopilot).
  void SetInputOverride(bool active, Vec2 value = {});

  // The steering law's heading error in degrees for a desired direction d and forward f.
  static float HeadingError(const Vec3& d, const Vec3& f);

  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  static void Describe(TypeBuilder<PlayerController>& d);

 private:
  void SetForces(float deltaTime);

  Ref<Rigidbody> myRigidbody;
  Vec2 input_{0};
  Ref<Joystick> joystick;
  Vec3 euler{0};
  bool forcedMovement_ = false;
  Ref<Camera> cam;
  Ref<Collider> collider;
  std::shared_ptr<PhysicsMaterial> mat;
  bool overrideInput_ = false;
  Vec2 overrideValue_{0};
  GripRequests grip_;
};

}  // namespace cw
