#pragma once
#include <cstdint>
#include <vector>

#include "engine/physics/Collider.h"

namespace cw {

// A convex hull of the vertices, or (static geometry only) the triangle mesh itself.
// On a rigid body a non-convex mesh is used as its convex hull. Without a mesh of its own
// when it is switched on, it takes the mesh of the MeshFilter on its object, so authored
// shapes (a turntable's disc, a drum) collide as they look.
class MeshCollider : public Collider {
 public:
  bool convex() const { return convex_; }
  void SetConvex(bool convex);
  // Vertices in the object's local space; three indices per triangle.
  void SetMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices);
  const std::shared_ptr<const MeshColliderData>& mesh() const { return mesh_; }
  ColliderGeometry Geometry() const override;
  void OnEnable() override;
  static void Describe(TypeBuilder<MeshCollider>& d);

 private:
  std::shared_ptr<const MeshColliderData> mesh_;
  bool convex_ = false;
};

}  // namespace cw
