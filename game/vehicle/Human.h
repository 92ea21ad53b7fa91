#pragma once
// A stranded person beside a car. Rescued once its car is grabbed, given back to the pool, or
// pushed a unit or more away; it then tells the vehicle (which flashes the rescue icon), wakes,
// silences its calls for help, and once its wake-up animation hands over (Climb) walks on the
// road towards the nearest seat on the vehicle and sits on it.
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/core/IPool.h"
#include "game/widgets/ITextPulserHost.h"

namespace cw {

class Animator;
class GrabObject;
class HumanAnchor;
class TextPulser;
class Scene;
class Template;

class Human : public Component, public IPool, public ITextPulserHost {
 public:
  // Within this distance of the point below its seat a walking human has arrived.
  static constexpr float kReachDistance = 0.1f;
  // A car whose box is this far from its human or farther has been pushed away.
  static constexpr float kRescueDistance = 1;

  float speed = 0;

  void ApplyHost(GrabObject* newHost);
  void OnTakeFromPool() override;
  void Wake();
  void Climb();
  void Sit();
  void Destroy();

  bool Saved() const { return saved; }
  bool Waked() const { return waked; }
  bool DestinationReached() const { return destinationReached; }
  GrabObject* Host() const;

  // Whether a human at `position` is far enough from a car whose colliders span `box` to be
  // rescued: the box's nearest point is kRescueDistance away or more.
  static bool FarFromBox(const Vec3& position, const Vec3& boxMin, const Vec3& boxMax);
  // The seat a human at `position` walks to: the nearest, the earlier of equally near ones.
  static HumanAnchor* Nearest(const std::vector<Ref<HumanAnchor>>& anchors, const Vec3& position);
  // One walking step of `step` units from `p` towards `goal`, never past it.
  static Vec3 StepTowards(const Vec3& p, const Vec3& goal, float step);

  void Awake() override;
  void Start() override;
  void Update() override;
  static void Describe(TypeBuilder<Human>& d);

 private:
  void Unsubscribe();
  void RescueByDistance();
  void Walk(float dt);

  std::shared_ptr<const Template> particle;
  Ref<Animator> animator;
  std::vector<Ref<HumanAnchor>> anchors;
  std::vector<Ref<TextPulser>> pulsers_;  // its calls for help, found when it is made
  bool waked = false;
  bool destinationReached = false;
  bool saved = false;
  Ref<GrabObject> host;
};

}  // namespace cw
