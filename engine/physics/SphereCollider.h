#pragma once
#include "engine/physics/Collider.h"

namespace cw {

// Scaled by the largest of its object's scale factors.
class SphereCollider : public Collider {
 public:
  float radius() const { return radius_; }
  void SetRadius(float radius);
  Vec3 center() const { return center_; }
  void SetCenter(Vec3 center);
  ColliderGeometry Geometry() const override;
  static void Describe(TypeBuilder<SphereCollider>& d);

 private:
  float radius_ = 0.5f;
  Vec3 center_{0, 0, 0};
};

}  // namespace cw
