#pragma once
// Clears the terrain under a pooled object: each time the pool hands the object out, it waits a
// moment (1 ms of real time, and at least until the next frame, so that everything placed in
// the hand-out frame is in place), finds every collider in the box of `checkingCollider`, and
// asks the ground to give back the terrain prop each of them belongs to; with `cleanNoise` it
// also flattens the ground under the box to the box's bottom. The wait belongs to the
// component: switching it (or its object) off, or unloading its scene, cancels it.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/core/IPool.h"

namespace cw {

class Collider;

class GroundCleaner : public Component, public IPool {
 public:
  static constexpr int kResultCapacity = 2000;
  static constexpr double kWaitMs = 1.0;
  // How far a prop's collider may reach past its own place along z.
  static constexpr float kPropReach = 16.0f;

  Ref<Collider> checkingCollider;
  bool cleanNoise = false;
  // Every collider on the object and below it, inactive ones included, gathered at creation.
  std::vector<Ref<Collider>> myColliders;

  void OnTakeFromPool() override;
  // True from a hand-out until its clearing has run (or was cancelled).
  bool clearingPending() const { return pending_ != 0 || owed_; }

  void Awake() override;
  void OnDisable() override;
  void OnDormancyChanged() override;
  static void Describe(TypeBuilder<GroundCleaner>& d);

 private:
  Routine Clearing();
  void Clear();
  bool BoxAwake() const;

  RoutineHandle pending_ = 0;
  bool owed_ = false;  // handed out asleep: it clears when it wakes
};

}  // namespace cw
