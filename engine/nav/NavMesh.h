#pragma once
// Questions about the active navigation mesh (the first switched-on surface that has one).
#include "engine/core/Math.h"

namespace cw {

struct NavMeshHit {
  Vec3 position{0};
  float distance = 0;
  bool hit = false;
};

class NavMesh {
 public:
  // The point of the mesh nearest to `point` within `maxDistance`; false when there is none.
  static bool SamplePosition(const Vec3& point, float maxDistance, NavMeshHit& hit);
};

}  // namespace cw
