/*
 * Describes a capsule in world space from a local radius, height, axis and centre. The setters
 * store radius and height as given and report the change; signs and the minimum height are settled
 * in Geometry.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>

#include "engine/data/Describe.h"
#include "engine/scene/Transform.h"

namespace cw {

void CapsuleCollider::SetRadius(float radius) {
  radius_ = radius;
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
  height_ = height;
  ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
  // Geometry indexes the scale with this value, so it must stay within 0 to 2.
  direction_ = std::clamp(axis, 0, 2);
  ShapeChanged();
}

void CapsuleCollider::SetCenter(Vec3 center) {
  center_ = center;
  ShapeChanged();
}

ColliderGeometry CapsuleCollider::Geometry() const {
  ColliderGeometry g;
  g.shape = ColliderShape::Capsule;
  Vec3 s = glm::abs(transform().lossyScale());
  int a = direction_;
  float across = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
  g.axis = a;
  g.radius = std::abs(radius_) * across;
  // A capsule is at least as tall as its two caps: radius 0.5 under a cross scale of 3 becomes
  // 1.5, so height 2 at scale 1 is raised to 3.
  g.height = std::max(std::abs(height_) * s[a], 2.0f * g.radius);
  SetPose(g, center_);
  return g;
}

void CapsuleCollider::Describe(TypeBuilder<CapsuleCollider>& d) {
  d.Base<Collider>();
  d.Property("radius", &CapsuleCollider::radius, &CapsuleCollider::SetRadius).InWorld()
      .Property("height", &CapsuleCollider::height, &CapsuleCollider::SetHeight).InWorld()
      .Property("direction", &CapsuleCollider::direction, &CapsuleCollider::SetDirection)
      .Property("center", &CapsuleCollider::center, &CapsuleCollider::SetCenter).InWorld();
}

CW_REGISTER_COMPONENT(CapsuleCollider);

}  // namespace cw
