/*
 * Answers a nearest-point query on the active surface and leaves hit empty when it fails.
 */
#include "engine/nav/NavMesh.h"

#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/NavigationModule.h"
#include "engine/nav/recast/NavData.h"

namespace cw {

bool NavMesh::SamplePosition(const Vec3& point, float maxDistance, NavMeshHit& hit) {
  hit = {};
  NavigationModule* m = NavigationModule::Find();
  NavMeshSurface* s = m ? m->activeSurface() : nullptr;
  if (!s || !(maxDistance > 0)) return false;
  Vec3 p;
  if (!s->data()->Nearest(point, Vec3(maxDistance), &p)) return false;
  float d = glm::distance(point, p);
  // The search covers a box, so for a maxDistance of 4 a point offset by (3, 0, 3) is found yet
  // lies 4.24 away.
  if (d > maxDistance) return false;
  hit = {p, d, true};
  return true;
}

}  // namespace cw
