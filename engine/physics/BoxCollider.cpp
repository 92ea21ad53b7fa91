/*
 * Turns a local size and centre into a world-space box; both setters report the change through
 * ShapeChanged, and Geometry works the box out afresh from the transform on each call.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/data/Describe.h"
#include "engine/scene/Transform.h"

namespace cw {

void BoxCollider::SetSize(Vec3 size) {
  size_ = size;
  ShapeChanged();
}

void BoxCollider::SetCenter(Vec3 center) {
  center_ = center;
  ShapeChanged();
}

ColliderGeometry BoxCollider::Geometry() const {
  ColliderGeometry g;
  g.shape = ColliderShape::Box;
  // The absolute value keeps mirrored objects valid: size 2 at scale -3 gives half extent 3.
  g.halfExtents = glm::abs(size_ * transform().lossyScale()) * 0.5f;
  SetPose(g, center_);
  return g;
}

void BoxCollider::Describe(TypeBuilder<BoxCollider>& d) {
  d.Base<Collider>();
  d.Property("size", &BoxCollider::size, &BoxCollider::SetSize).InWorld()
      .Property("center", &BoxCollider::center, &BoxCollider::SetCenter).InWorld();
}

CW_REGISTER_COMPONENT(BoxCollider);

}  // namespace cw
