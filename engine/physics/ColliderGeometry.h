#pragma once
// What a collider looks like in the world, with its object's scale applied: the plain description
// the physics world builds its shapes from, kept free of library types.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Bounds.h"

namespace cw {

enum class ColliderShape { Box, Sphere, Capsule, ConvexMesh, TriangleMesh };

// Vertices and triangles (three indices each) of a mesh collider, in the collider's local space.
struct MeshColliderData {
  std::vector<Vec3> vertices;
  std::vector<uint32_t> indices;
};

struct ColliderGeometry {
  ColliderShape shape = ColliderShape::Box;
  Vec3 halfExtents{0.5f, 0.5f, 0.5f};  // box
  float radius = 0.5f;                 // sphere, capsule
  float height = 2.0f;                 // capsule, caps included
  int axis = 1;                        // capsule direction: 0 x, 1 y, 2 z
  std::shared_ptr<const MeshColliderData> mesh;
  Vec3 meshScale{1, 1, 1};
  Vec3 position{0, 0, 0};  // the shape's own frame in the world
  Quat rotation{1, 0, 0, 0};

  // Same shape and size, wherever it is.
  bool SameShape(const ColliderGeometry& o) const {
    return shape == o.shape && halfExtents == o.halfExtents && radius == o.radius && height == o.height &&
           axis == o.axis && mesh == o.mesh && meshScale == o.meshScale;
  }
  bool SamePose(const ColliderGeometry& o) const { return position == o.position && rotation == o.rotation; }

  // Enclosed volume (a triangle mesh counts as closed).
  float Volume() const;
  // The world-space axis-aligned box around the shape, without any contact margin.
  Bounds WorldBounds() const;
  // The point of the shape nearest to `point`; `point` itself when it lies inside.
  Vec3 ClosestPoint(const Vec3& point) const;
};

}  // namespace cw
