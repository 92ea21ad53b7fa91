#pragma once
// Moves its object over the navigation mesh towards a destination. The crowd (DetourCrowd)
// steers every agent once per frame after the LateUpdate hooks (frame step 6), with scaled
// time, accelerating up to `speed` and avoiding other agents; the object is placed where the
// crowd puts it, turned towards where it goes. An agent is put on the mesh at the nearest
// point when it is switched on (or moved by code); until then, and while it stands still,
// its transform is left as it is.
//
// A destination that cannot be reached leads to the reachable point nearest to it
// (pathStatus Partial). The agent has arrived when it is within `stoppingDistance` (at least
// 5 cm) of the end of its path: it stops there and hasPath() turns false.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace cw {

enum class NavPathStatus { Complete, Partial, Invalid };

class NavMeshAgent : public Component {
 public:
  float speed = 3.5f;          // units per second
  float acceleration = 8.0f;   // units per second squared
  float angularSpeed = 120.0f; // degrees per second
  float stoppingDistance = 0.0f;
  float radius = 0.5f;
  float height = 2.0f;

  // False (and nothing changes) when no navigation mesh lies near `target`.
  bool SetDestination(const Vec3& target);
  void ResetPath();
  // Moves the agent to the nearest point of the mesh at once; false when none is near.
  bool Warp(const Vec3& position);

  const Vec3& destination() const { return destination_; }
  const Vec3& velocity() const { return velocity_; }
  // A destination is set and not yet reached (the path may still be computed).
  bool hasPath() const { return hasDestination_; }
  bool pathPending() const { return hasDestination_ && pending_; }
  bool arrived() const { return arrived_; }
  bool isOnNavMesh() const { return onMesh_; }
  NavPathStatus pathStatus() const { return status_; }
  // Straight-line length through the next corners of the path (a lower bound on long paths).
  float remainingDistance() const { return remaining_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDormancyChanged() override;
  static void Describe(TypeBuilder<NavMeshAgent>& d);

 private:
  friend class NavigationModule;
  Vec3 destination_{0};
  Vec3 velocity_{0};
  Vec3 placedAt_{0};    // where the crowd last put the object (or found it)
  bool hasDestination_ = false;
  bool requestDue_ = false;  // the destination is still to be handed to the crowd
  bool pending_ = false;
  bool arrived_ = false;
  bool onMesh_ = false;
  bool placeDue_ = true;
  NavPathStatus status_ = NavPathStatus::Complete;
  float remaining_ = 0;
};

}  // namespace cw
