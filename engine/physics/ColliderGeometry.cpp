/*
 * Works out volume, world-space bounds and nearest points for a collider description, with one
 * branch per shape. Box, sphere and capsule sizes are used as they stand; mesh vertices are
 * multiplied by meshScale here, before rotation and position. A nearest-point query moves the
 * point into the shape's frame, solves there and carries the answer back to the world. Bullet
 * serves convex meshes alone, building the hull for the volume and measuring the distance to it.
 * Nothing is cached, so a mesh is walked again on every call.
 */
#include "engine/physics/ColliderGeometry.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <LinearMath/btConvexHullComputer.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace cw {
namespace {

// Projects p onto the line through a and b and clamps the parameter to the segment. A zero-length
// segment, as from a capsule no taller than its two caps, takes t = 0 and avoids a division by
// zero.
Vec3 ClosestOnSegment(const Vec3& p, const Vec3& a, const Vec3& b) {
  Vec3 ab = b - a;
  float len2 = glm::dot(ab, ab);
  float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  return a + ab * t;
}

// Nearest point of triangle abc to p, by the region of p relative to the triangle's features.
Vec3 ClosestOnTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c) {
  Vec3 ab = b - a, ac = c - a, ap = p - a;
  float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
  // p lies behind a along both edges, so the corner itself is nearest. The tests for b and c work
  // the same way.
  if (d1 <= 0 && d2 <= 0) return a;
  Vec3 bp = p - b;
  float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return b;
  // vc is the unnormalised weight of c; when it is not positive, p is on the outer side of edge
  // ab. With a = (0,0), b = (4,0), c = (0,4) and p = (1,-2), d1 = 4, d3 = -12 and vc = -128, so
  // the result lies 4/16 along ab, at (1,0).
  float vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  Vec3 cp = p - c;
  float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return c;
  float vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  float va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  // No corner or edge claimed p, so it projects inside the face; dividing by the sum turns va, vb
  // and vc into weights that add up to 1.
  float denom = 1.0f / (va + vb + vc);
  return a + ab * (vb * denom) + ac * (vc * denom);
}

// Capsule end points (sphere centres) in the shape's frame.
void CapsuleSegment(const ColliderGeometry& g, Vec3& a, Vec3& b) {
  // Distance from the centre to each cap's centre: height 2 and radius 0.5 give 0.5. A height
  // below the diameter gives 0, which leaves a sphere.
  float half = std::max(0.0f, g.height * 0.5f - g.radius);
  Vec3 axis(0);
  axis[std::clamp(g.axis, 0, 2)] = half;
  a = -axis;
  b = axis;
}

// Adds the signed volumes of the tetrahedra between the origin and each triangle; on a closed,
// consistently wound mesh the parts outside the surface cancel out. The absolute value at the end
// makes the winding direction and mirroring scales irrelevant.
float SignedTetraVolumes(const std::vector<Vec3>& v, const std::vector<uint32_t>& idx, const Vec3& scale) {
  double sum = 0;
  for (size_t i = 0; i + 2 < idx.size(); i += 3) {
    // Triangles with an index out of range are skipped, and the loop condition drops an incomplete
    // triple at the end.
    if (idx[i] >= v.size() || idx[i + 1] >= v.size() || idx[i + 2] >= v.size()) continue;
    Vec3 a = v[idx[i]] * scale, b = v[idx[i + 1]] * scale, c = v[idx[i + 2]] * scale;
    sum += double(glm::dot(a, glm::cross(b, c))) / 6.0;
  }
  return float(std::abs(sum));
}

float ConvexHullVolume(const MeshColliderData& m, const Vec3& scale) {
  // Fewer than four points cannot enclose a volume.
  if (m.vertices.size() < 4) return 0;
  std::vector<float> pts;
  pts.reserve(m.vertices.size() * 3);
  for (const Vec3& v : m.vertices) {
    Vec3 s = v * scale;
    pts.insert(pts.end(), {s.x, s.y, s.z});
  }
  btConvexHullComputer hull;
  // The stride is in bytes. The two zeros switch off shrinking, so the hull keeps its full size.
  hull.compute(pts.data(), 3 * sizeof(float), int(m.vertices.size()), 0, 0);
  double sum = 0;
  for (int f = 0; f < hull.faces.size(); ++f) {
    const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
    const btVector3& a = hull.vertices[first->getSourceVertex()];
    const btConvexHullComputer::Edge* e = first->getNextEdgeOfFace();
    // Splits the face polygon into a fan around its first vertex, stopping before the edge that
    // leads back there: a quad gives two triangles.
    while (e->getNextEdgeOfFace() != first) {
      const btVector3& b = hull.vertices[e->getSourceVertex()];
      const btVector3& c = hull.vertices[e->getNextEdgeOfFace()->getSourceVertex()];
      sum += double(a.dot(b.cross(c))) / 6.0;
      e = e->getNextEdgeOfFace();
    }
  }
  return float(std::abs(sum));
}

}  // namespace

float ColliderGeometry::Volume() const {
  constexpr float pi = std::numbers::pi_v<float>;
  switch (shape) {
    case ColliderShape::Box: return 8.0f * halfExtents.x * halfExtents.y * halfExtents.z;
    case ColliderShape::Sphere: return 4.0f / 3.0f * pi * radius * radius * radius;
    case ColliderShape::Capsule: {
      // Height includes both caps, which together make one sphere. Height 2 and radius 0.5 leave a
      // cylinder of length 1, for a volume of about 1.31.
      float cylinder = std::max(0.0f, height - 2.0f * radius);
      return pi * radius * radius * cylinder + 4.0f / 3.0f * pi * radius * radius * radius;
    }
    case ColliderShape::ConvexMesh: return mesh ? ConvexHullVolume(*mesh, meshScale) : 0.0f;
    case ColliderShape::TriangleMesh: return mesh ? SignedTetraVolumes(mesh->vertices, mesh->indices, meshScale) : 0.0f;
  }
  return 0;
}

Bounds ColliderGeometry::WorldBounds() const {
  glm::mat3 r = glm::mat3_cast(rotation);
  // Multiplying half extents by the absolute rotation gives the half size of the enclosing upright
  // box. Half extents of 1 turned 45 degrees about z reach 0.707 + 0.707 = 1.414 along x.
  glm::mat3 absR;
  for (int c = 0; c < 3; ++c)
    for (int k = 0; k < 3; ++k) absR[c][k] = std::abs(r[c][k]);
  switch (shape) {
    case ColliderShape::Box: return Bounds(position, absR * halfExtents);
    case ColliderShape::Sphere: return Bounds(position, Vec3(radius));
    case ColliderShape::Capsule: {
      Vec3 a, b;
      CapsuleSegment(*this, a, b);
      // The end points mirror each other about the centre, so one of them gives the reach in both
      // directions.
      return Bounds(position, glm::abs(r * b) + Vec3(radius));
    }
    case ColliderShape::ConvexMesh:
    case ColliderShape::TriangleMesh: {
      if (!mesh || mesh->vertices.empty()) return Bounds(position, Vec3(0));
      // Starts inverted so that the first vertex sets both corners; the empty mesh has to return
      // earlier for that reason.
      Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
      for (const Vec3& v : mesh->vertices) {
        Vec3 w = r * (v * meshScale);
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
      }
      return Bounds::FromMinMax(lo + position, hi + position);
    }
  }
  return Bounds(position, Vec3(0));
}

Vec3 ColliderGeometry::ClosestPoint(const Vec3& point) const {
  Quat inv = glm::inverse(rotation);
  Vec3 local = inv * (point - position);
  switch (shape) {
    case ColliderShape::Box:
      // Clamping leaves an inside point where it is, so no separate inside test is needed.
      return position + rotation * glm::clamp(local, -halfExtents, halfExtents);
    case ColliderShape::Sphere: {
      float d = glm::length(local);
      // The inside test also catches the centre, where d is 0 and the division would fail.
      return d <= radius ? point : position + rotation * (local * (radius / d));
    }
    case ColliderShape::Capsule: {
      Vec3 a, b;
      CapsuleSegment(*this, a, b);
      Vec3 axisPoint = ClosestOnSegment(local, a, b);
      Vec3 off = local - axisPoint;
      float d = glm::length(off);
      return d <= radius ? point : position + rotation * (axisPoint + off * (radius / d));
    }
    case ColliderShape::ConvexMesh: {
      if (!mesh || mesh->vertices.empty()) return position;
      btConvexHullShape hull;
      for (const Vec3& v : mesh->vertices) hull.addPoint(btVector3(v.x, v.y, v.z), false);
      hull.setLocalScaling(btVector3(meshScale.x, meshScale.y, meshScale.z));
      // Bullet's default margin would shorten the measured distance, and points just outside the
      // hull would count as inside.
      hull.setMargin(0);
      btGjkEpaSolver2::sResults res;
      btScalar d = btGjkEpaSolver2::SignedDistance(btVector3(local.x, local.y, local.z), 0, &hull,
                                                   btTransform::getIdentity(), res);
      if (d <= 0) return point;
      const btVector3& w = res.witnesses[0];  // the witness on the hull
      return position + rotation * Vec3(w.x(), w.y(), w.z());
    }
    case ColliderShape::TriangleMesh: {
      if (!mesh) return position;
      const auto& v = mesh->vertices;
      const auto& idx = mesh->indices;
      // Stays the answer when no triangle is usable, so the query point comes back.
      Vec3 best = local;
      float bestD = std::numeric_limits<float>::max();
      for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        if (idx[i] >= v.size() || idx[i + 1] >= v.size() || idx[i + 2] >= v.size()) continue;
        Vec3 c = ClosestOnTriangle(local, v[idx[i]] * meshScale, v[idx[i + 1]] * meshScale, v[idx[i + 2]] * meshScale);
        // Squared distances order the same way as distances and save a square root per triangle.
        float d = glm::dot(c - local, c - local);
        if (d < bestD) {
          bestD = d;
          best = c;
        }
      }
      return position + rotation * best;
    }
  }
  return point;
}

}  // namespace cw
