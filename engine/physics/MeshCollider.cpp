/*
 * Describes a collider made from a mesh, as its convex hull or its triangles. Vertices stay
 * unscaled in shared read-only data, and Geometry adds the transform's current scale, so rescaling
 * needs no new copy.
 */
#include "engine/physics/MeshCollider.h"

#include "engine/data/Describe.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/Transform.h"

namespace cw {

void MeshCollider::SetConvex(bool convex) {
  convex_ = convex;
  ShapeChanged();
}

void MeshCollider::SetMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices) {
  auto m = std::make_shared<MeshColliderData>();
  m->vertices = std::move(vertices);
  m->indices = std::move(indices);
  // Replaces the data object instead of editing it: geometries handed out earlier keep theirs, and
  // SameShape, which compares pointers, notices the change.
  mesh_ = std::move(m);
  ShapeChanged();
}

ColliderGeometry MeshCollider::Geometry() const {
  ColliderGeometry g;
  g.shape = convex_ ? ColliderShape::ConvexMesh : ColliderShape::TriangleMesh;
  g.mesh = mesh_;
  g.meshScale = transform().lossyScale();
  SetPose(g, Vec3(0));
  return g;
}

void MeshCollider::OnEnable() {
  // A mesh set by code or taken at an earlier enable has precedence over the filter's.
  if (!mesh_)
    if (MeshFilter* filter = GetComponent<MeshFilter>())
      if (const std::shared_ptr<Mesh>& m = filter->sharedMesh()) SetMesh(m->vertices(), m->triangles());
  Collider::OnEnable();
}

void MeshCollider::Describe(TypeBuilder<MeshCollider>& d) {
  d.Base<Collider>();
  d.Property("convex", &MeshCollider::convex, &MeshCollider::SetConvex);
}

CW_REGISTER_COMPONENT(MeshCollider);

}  // namespace cw
