/*
 * Gives a box's eight world corners, from which a surface build takes its footprint and height
 * range.
 */
#include "engine/nav/NavMeshObstacle.h"

#include "engine/data/Describe.h"
#include "engine/scene/GameObject.h"

namespace cw {

void NavMeshObstacle::WorldCorners(Vec3 (&corners)[8]) const {
  const Mat4& m = transform().localToWorld();
  for (int i = 0; i < 8; ++i) {
    // Bits of i pick the signs: 5 gives +x, -y, +z.
    Vec3 local = center + 0.5f * size * Vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
    corners[i] = Vec3(m * Vec4(local, 1.0f));
  }
}

void NavMeshObstacle::Describe(TypeBuilder<NavMeshObstacle>& d) {
  d.Field("size", &NavMeshObstacle::size).InWorld().Field("center", &NavMeshObstacle::center).InWorld();
}

CW_REGISTER_COMPONENT(NavMeshObstacle);

}  // namespace cw
