/*
 * Turns a collider's geometry into the Bullet shape its proxy owns. Build discards what the proxy
 * held and makes a new shape; Resize alters a box or sphere in place and returns false for other
 * kinds. Both record the geometry they applied in the proxy, and Resize reads it to know what kind
 * of shape it holds.
 */
#include "engine/physics/bullet/ShapeBuilder.h"

#include <algorithm>

namespace cw::bullet {
namespace {

// Convex hulls keep a thin margin: Bullet grows them by it, and a full 0.04 would float bodies.
constexpr btScalar kHullMargin = 0.01f;
// Floor for radii and box half extents, so a zero or negative size still gives a valid shape.
constexpr float kMinExtent = 1e-4f;

// Bullet measures a capsule's height between its cap centres, the geometry from tip to tip: height
// 2 with radius 0.5 gives 1. Under two radii it clamps to 0, leaving a sphere.
std::unique_ptr<btCollisionShape> Capsule(const ColliderGeometry& g) {
  btScalar r = std::max(g.radius, kMinExtent);
  btScalar h = std::max(0.0f, g.height - 2.0f * g.radius);
  switch (g.axis) {
    case 0: return std::make_unique<btCapsuleShapeX>(r, h);
    case 2: return std::make_unique<btCapsuleShapeZ>(r, h);
    default: return std::make_unique<btCapsuleShape>(r, h);
  }
}

}  // namespace

btTransform ShapeBuilder::Pose(const ColliderGeometry& g) { return btTransform(ToBt(g.rotation), ToBt(g.position)); }

void ShapeBuilder::Build(ColliderProxy& proxy, const ColliderGeometry& g, bool convexOnly) {
  // The shape goes first: a triangle mesh shape points at the mesh interface, which points into
  // the two arrays.
  proxy.shape.reset();
  proxy.meshInterface.reset();
  proxy.meshVertices.clear();
  proxy.meshIndices.clear();
  proxy.geometry = g;
  ColliderShape kind = g.shape;
  if (kind == ColliderShape::TriangleMesh && convexOnly) kind = ColliderShape::ConvexMesh;
  bool emptyMesh = !g.mesh || g.mesh->vertices.empty();
  if ((kind == ColliderShape::ConvexMesh || kind == ColliderShape::TriangleMesh) && emptyMesh) {
    proxy.shape = std::make_unique<btSphereShape>(kMinExtent);  // nothing to collide with, but a valid shape
    return;
  }
  switch (kind) {
    case ColliderShape::Box:
      proxy.shape = std::make_unique<btBoxShape>(ToBt(glm::max(g.halfExtents, Vec3(kMinExtent))));
      break;
    case ColliderShape::Sphere: proxy.shape = std::make_unique<btSphereShape>(std::max(g.radius, kMinExtent)); break;
    case ColliderShape::Capsule: proxy.shape = Capsule(g); break;
    case ColliderShape::ConvexMesh: {
      auto hull = std::make_unique<btConvexHullShape>();
      for (const Vec3& v : g.mesh->vertices) hull->addPoint(ToBt(v * g.meshScale), false);
      hull->recalcLocalAabb();
      hull->setMargin(kHullMargin);
      proxy.shape = std::move(hull);
      break;
    }
    case ColliderShape::TriangleMesh: {
      const MeshColliderData& m = *g.mesh;
      proxy.meshVertices.reserve(m.vertices.size() * 3);
      for (const Vec3& v : m.vertices) {
        Vec3 s = v * g.meshScale;
        proxy.meshVertices.insert(proxy.meshVertices.end(), {s.x, s.y, s.z});
      }
      // Drops a trailing incomplete triangle (7 indices give 2 triangles) and any triangle naming
      // a vertex out of range.
      for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
        if (a >= m.vertices.size() || b >= m.vertices.size() || c >= m.vertices.size()) continue;
        proxy.meshIndices.insert(proxy.meshIndices.end(), {int(a), int(b), int(c)});
      }
      if (proxy.meshIndices.empty()) {
        proxy.shape = std::make_unique<btSphereShape>(kMinExtent);
        return;
      }
      // Bullet keeps pointers to both arrays without copying, so they must not change while the
      // shape lives.
      proxy.meshInterface = std::make_unique<btTriangleIndexVertexArray>(
          int(proxy.meshIndices.size() / 3), proxy.meshIndices.data(), int(3 * sizeof(int)),
          int(m.vertices.size()), proxy.meshVertices.data(), int(3 * sizeof(btScalar)));
      proxy.shape = std::make_unique<btBvhTriangleMeshShape>(proxy.meshInterface.get(), true);
      break;
    }
  }
}

bool ShapeBuilder::Resize(ColliderProxy& proxy, const ColliderGeometry& g) {
  // The casts below rely on this match: Build gives a box or sphere geometry exactly that Bullet
  // class.
  if (!proxy.shape || g.shape != proxy.geometry.shape) return false;
  switch (g.shape) {
    case ColliderShape::Box: {
      auto* box = static_cast<btBoxShape*>(proxy.shape.get());
      btVector3 h = ToBt(glm::max(g.halfExtents, Vec3(kMinExtent)));
      // A shrinking box keeps a margin no thicker than a tenth of its thinnest side.
      box->setSafeMargin(h);
      // Bullet stores a box without its margin, so this follows the margin change: half extents of
      // 0.2 cut the default 0.04 to 0.02 and store 0.18.
      box->setImplicitShapeDimensions(h - btVector3(box->getMargin(), box->getMargin(), box->getMargin()));
      break;
    }
    case ColliderShape::Sphere:
      static_cast<btSphereShape*>(proxy.shape.get())->setUnscaledRadius(std::max(g.radius, kMinExtent));
      break;
    default: return false;
  }
  proxy.geometry = g;
  return true;
}

}  // namespace cw::bullet
