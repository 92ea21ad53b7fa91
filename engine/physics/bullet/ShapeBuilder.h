#pragma once
// Builds and resizes a collider's own Bullet shape from its geometry. Internal to engine/physics.
#include "engine/physics/bullet/ColliderProxy.h"

namespace cw::bullet {

class ShapeBuilder {
 public:
  // (Re)builds proxy.shape for `g`; a triangle mesh becomes its convex hull when `convexOnly`.
  static void Build(ColliderProxy& proxy, const ColliderGeometry& g, bool convexOnly);
  // Changes the existing shape in place when only its size changed; false when it must be rebuilt.
  static bool Resize(ColliderProxy& proxy, const ColliderGeometry& g);
  static btTransform Pose(const ColliderGeometry& g);
};

inline btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

}  // namespace cw::bullet
