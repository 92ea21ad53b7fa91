#pragma once
// A box that navigation surfaces leave out: at their next build they mark the ground under it
// (and the agent's radius around it) as not walkable. Cheaper than letting a detailed prop's
// meshes reach the surface. It follows the object's pose and scale, but only builds read it.
#include "engine/core/Math.h"
#include "engine/render/Bounds.h"
#include "engine/scene/Component.h"

namespace cw {

class NavMeshObstacle : public Component {
 public:
  Vec3 size{1, 1, 1};
  Vec3 center{0, 0, 0};  // in the object's space

  // The box's eight corners in the world.
  void WorldCorners(Vec3 (&corners)[8]) const;
  static void Describe(TypeBuilder<NavMeshObstacle>& d);
};

}  // namespace cw
