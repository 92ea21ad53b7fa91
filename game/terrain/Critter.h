#pragma once
// An animal on the terrain's navigation mesh: it stands still from each hand-out until the
// vehicle comes within `activationDistance` of it along the road, then runs once across the
// road's line to the far side. Its animation's "speed" follows how fast it moves.
#include <optional>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/core/IPool.h"

namespace cw {

class Animator;
class NavMeshAgent;

class Critter : public Component, public IPool {
 public:
  static constexpr float kRunLength = 100.0f;
  static constexpr float kRunLimit = 57.5f;  // the run ends at most this far from the road's line

  Ref<Animator> animator;
  Ref<NavMeshAgent> navMeshAgent;
  float activationDistance = 0;
  bool active = false;

  // Where a run from `from` with the vehicle at x = `vehicleX` aims, before it is put on the mesh.
  static Vec3 RunTarget(const Vec3& from, float vehicleX);
  // The point of the navigation mesh nearest to `target` on the way back from it to `from`
  // (the target may lie beyond the ground, on a steep slope or in a prop's footprint).
  static std::optional<Vec3> OnNavMesh(const Vec3& target, const Vec3& from);

  void OnTakeFromPool() override;
  void Awake() override;
  void Update() override;
  // Far from the vehicle it only waits for it to come near.
  bool CanSleep() const override { return true; }
  static void Describe(TypeBuilder<Critter>& d);
};

}  // namespace cw
