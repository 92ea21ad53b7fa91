/*
 * Turns a local radius and centre into a world-space sphere; the setters only store and report,
 * and Geometry applies the object's scale when asked.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>

#include "engine/data/Describe.h"
#include "engine/scene/Transform.h"

namespace cw {

void SphereCollider::SetRadius(float radius) {
  radius_ = radius;
  ShapeChanged();
}

void SphereCollider::SetCenter(Vec3 center) {
  center_ = center;
  ShapeChanged();
}

ColliderGeometry SphereCollider::Geometry() const {
  ColliderGeometry g;
  g.shape = ColliderShape::Sphere;
  Vec3 s = glm::abs(transform().lossyScale());
  // A sphere has one radius, so uneven scale cannot be followed: radius 0.5 at scale (1, -4, 2)
  // becomes 2.
  g.radius = std::abs(radius_) * std::max({s.x, s.y, s.z});
  SetPose(g, center_);
  return g;
}

void SphereCollider::Describe(TypeBuilder<SphereCollider>& d) {
  d.Base<Collider>();
  d.Property("radius", &SphereCollider::radius, &SphereCollider::SetRadius).InWorld()
      .Property("center", &SphereCollider::center, &SphereCollider::SetCenter).InWorld();
}

CW_REGISTER_COMPONENT(SphereCollider);

}  // namespace cw
