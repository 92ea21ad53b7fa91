#pragma once
// A car standing on the road: lit up by the grab scanner, carried at the grab point in
// the right-angle orientation nearest to how it stood, dropped when it strays too far
// to the side, and scored with a landing when it was carried and then falls off the
// road. Far below the road it goes back to the pool.
#include <array>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Bounds.h"
#include "engine/scene/CallbackList.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/core/IPool.h"
#include "game/core/WorldGrid.h"

namespace cw {

class MeshRenderer;
class PhysicsMaterial;
class Collider;
class Rigidbody;
class Scene;

class GrabObject : public Component, public IPool {
 public:
  static constexpr float fixTime = 0.2f;
  // A car below this height (the road surface is 0) has left the road.
  static constexpr float kLandingHeight = WorldGrid::offRoadHeight;
  // Below this height a car goes back to the pool (twice the ground's depth).
  static constexpr float kEraseHeight = 2 * WorldGrid::groundOffset.y;
  // Carried cars farther from the road's centre line than this are dropped.
  static constexpr float kSideLimit = 7.5f;

  Ref<MeshRenderer> rendererForHighlightColorization;
  Ref<GameObject> highlight;
  CallbackList<> Grabbed;
  CallbackList<> Erased;

  Rigidbody* myRigidbody() const;
  float Mass() const;
  // The world box around all of the car's colliders (switched off ones too); a point at the
  // car's position when it has none.
  Bounds ColliderBounds() const;

  void Grab(GameObject* point);
  void DestroyJoint();
  void Select();
  void Unselect();
  void OnTakeFromPool() override;

  // True for a car that can be selected and grabbed: not destroyed, and not switched
  // off by the pool.
  static bool IsLive(const GrabObject* car);

  // The orientations a carried car can take relative to the grab point.
  static const std::array<Quat, 16>& AdditionalQuaternions();
  // The orientation nearest to `carRotation` relative to `pointRotation` (lowest index on ties).
  static int NearestOrientation(const Quat& carRotation, const Quat& pointRotation);
  // The carried offsets for a car at `position` whose colliders span [min, max].
  static std::array<Vec3, 16> OffsetTable(const Vec3& position, const Vec3& min, const Vec3& max);

  bool grabbed() const { return _grabbed; }
  int orientationIndex() const { return additionalQuaternionIdx; }
  float glideLeft() const { return currentFixTimeNormalized; }
  bool readyToScore() const { return readyToAddScore; }
  bool scored() const { return scoreAdded; }
  const std::array<Vec3, 16>& offsets() const { return additionalVectors; }
  // Where the carried car is locked once its glide has ended.
  Vec3 CarryPosition() const;
  Quat CarryRotation() const;

  void Awake() override;
  void LateUpdate() override;
  static void Describe(TypeBuilder<GrabObject>& d);

 private:
  void Unselect(const Color& color);
  // The car's colliders, gathered anew on each use into room kept here.
  const std::vector<Collider*>& Colliders() const;

  mutable std::vector<Collider*> colliders_;
  void HighlightOn();
  void HighlightOff();
  void SetKinematicForces(float deltaTime);
  void SetCollidersEnabled(bool enabled);
  void Subscribe(void (GrabObject::*op)(), int& pending);
  void Land();

  Ref<Rigidbody> myRigidbody_;
  Vec3 initialHighlightScale{1};
  bool moveHighlight = false;
  bool readyToAddScore = false;
  bool scoreAdded = false;
  bool _grabbed = false;
  Ref<GameObject> jointPoint;
  float currentFixTimeNormalized = 0;
  static inline std::shared_ptr<PhysicsMaterial> fullFric;
  Quat startGrabRotation{1, 0, 0, 0};
  Vec3 startGrabPosition{0};
  std::array<Vec3, 16> additionalVectors{};
  int additionalQuaternionIdx = 0;
  // Reported as grabbed since the pool last handed the car out.
  bool countedGrab_ = false;
  // Our entries on the outline's ColorSwapped list that have not run yet.
  int pendingOn_ = 0;
  // Where the carrying put the car last frame.
  Vec3 placedPosition_{0};
  Quat placedRotation_{1, 0, 0, 0};
  // The centre of mass in the body's frame, kept from before the colliders went off.
  Vec3 carriedCentre_{0};
  int pendingOff_ = 0;
};

}  // namespace cw
