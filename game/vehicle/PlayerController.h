#pragma once
// The player's rescue vehicle: turns the joystick into a steering law that sets the
// body's velocity and angular velocity every physics step, with its own extra
// gravity and its own friction.
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/EventList.h"
#include "engine/scene/Ref.h"
#include "engine/time/Routine.h"
#include "game/core/Vehicle.h"
#include "game/vehicle/BounceArc.h"
#include "game/vehicle/GripRequests.h"

namespace cw {

class Camera;
class Collider;
class GrabObject;
class Joystick;
class MeshRenderer;
class PhysicsMaterial;
class RectTransform;
class Rigidbody;
class Template;
class UICounter;

class PlayerController : public Vehicle {
 public:
  float customGravityAcc = 0;
  float speed = 0;
  float angularSpeed = 0;
  std::vector<Ref<GameObject>> wheels;
  float minPushMass = 0;
  float maxPushMass = 0;
  Ref<GameObject> joint;
  Ref<GameObject> bottomPoint;
  Ref<GameObject> topPoint;

  // Rescues: the icon flashed at each rescued human's place on the screen, one at a time, and
  // the authored reaction to every rescue (the scene advances the rescued-humans counter), run
  // at the rescue itself so that one whose icon still waits when the level ends counts too.
  Ref<RectTransform> soulIcon;
  EventList onHumanAdded;
  void AddHuman(const Vec3& humanPosition);
  // Rescues reported in this scene.
  int humansAdded() const { return humansAdded_; }

  // A press and a release of the primary pointer closer together than this is a tap.
  static constexpr float kTapTime = 0.2f;
  // Seconds the hands take from one end to the other.
  static constexpr float kHandsTime = 0.5f;

  // Falls. Below the ground level the vehicle spends a nut from `nutCounter`, is thrown up at
  // `force`, and for `damageCooldown` s flickers `flickeringFrequency` times a second and passes
  // through everything; further falls in that time are ignored. With no nut left the level
  // fails and is played again. Once the level is completed falls no longer count. Every fall
  // counted raises `onFall`, and one that spends a nut `onNutSpent` too.
  // The thrown vehicle flies back over the road (see BounceArc), to the spot the road names
  // through SetRecoverySpot (the road is built on the vehicle, so it says where it stands).
  float damageCooldown = 0;
  float force = 0;
  float flickeringFrequency = 0;
  std::shared_ptr<const Template> damageParticle;
  Ref<UICounter> nutCounter;
  EventList onFall;
  EventList onNutSpent;

  static inline Ref<PlayerController> instance;

  bool forcedMovement() const { return forcedMovement_; }
  void SetForcedMovement(bool v) override { forcedMovement_ = v; }
  Vec3 Velocity() const;
  Vec3 AngularVelocity() const;
  void SetFriction(float fric);
  // Grip asked for by a tile while the vehicle is on it; the friction follows the
  // requests still standing (see GripRequests).
  void RequestGrip(const Component& tile, float friction);
  void ReleaseGrip(const Component& tile);
  float friction() const;

  // The joystick input of this frame after scaling to length 1 at most.
  const Vec2& input() const override { return input_; }
  // Desktop and test override of the joystick (arrow keys, the autopilot).
  void SetInputOverride(bool active, Vec2 value = {});

  // Raising grabs the scanner's selected car (then `onLift` is raised); lowering lets it go
  // (then `onDrop`). A forced lowering (a carried car that left the road sideways) goes on while
  // the hands still move.
  EventList onLift;
  EventList onDrop;
  void HandsUp(GrabObject* test);
  void HandsDown(GrabObject* test, bool forced);
  bool handsUp() const { return handsUp_; }
  bool handsMoving() const { return handsRoutine != 0; }
  // The push factor for a carried mass m: 1 up to minPushMass, 0 from maxPushMass on.
  static float PushFactor(float m, float minPushMass, float maxPushMass);
  // The push factor now: 1 while the hands hold no car.
  float CurrentPushFactor() const;

  // The steering law's heading error in degrees for a desired direction d and forward f.
  static float HeadingError(const Vec3& d, const Vec3& f);

  // Whether the damage flicker runs (the vehicle passes through everything meanwhile).
  bool flickering() const { return flickering_; }
  // Whether the vehicle is flying back over the road after a fall.
  bool recovering() const { return recovering_; }
  // Where a vehicle that fell at a point is to be brought back to, a flight time from now.
  using RecoverySpotFn = Vec3 (*)(const Vec3& from, float flightSeconds);
  static void SetRecoverySpot(RecoverySpotFn spot);

  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnDisable() override;
  static void Describe(TypeBuilder<PlayerController>& d);

 private:
  void SetForces(float deltaTime);
  void SwitchHands(GrabObject* test);
  Routine Hands(bool isUp, float time, uint64_t token);
  void CheckFall();
  void OnGroundTouched();
  Routine DamageFlickering();
  void SetRenderersOn(bool on, bool toggle);

  Ref<Rigidbody> myRigidbody;
  Vec2 input_{0};
  Ref<Joystick> joystick;
  Vec3 euler{0};
  bool forcedMovement_ = false;
  Ref<Camera> cam;
  Ref<Collider> collider;
  std::shared_ptr<PhysicsMaterial> mat;
  RoutineHandle handsRoutine = 0;
  uint64_t handsToken_ = 0;  // which start of the hands routine is the current one
  bool handsUp_ = false;
  double lastTapTime = 0;
  bool overrideInput_ = false;
  Vec2 overrideValue_{0};
  int humansAdded_ = 0;
  GripRequests grip_;

  float lastDamageTime = 0;
  std::vector<Ref<MeshRenderer>> renderers;
  RoutineHandle flicker_ = 0;
  bool flickering_ = false;
  BounceArc arc_;
  float arcTime_ = 0;
  bool recovering_ = false;
};

}  // namespace cw
