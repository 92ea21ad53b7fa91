#pragma once
#include "engine/physics/Collider.h"

namespace cw {

// `height` counts the caps; `direction` is the axis it lies along (0 x, 1 y, 2 z).
class CapsuleCollider : public Collider {
 public:
  float radius() const { return radius_; }
  void SetRadius(float radius);
  float height() const { return height_; }
  void SetHeight(float height);
  int direction() const { return direction_; }
  void SetDirection(int axis);
  Vec3 center() const { return center_; }
  void SetCenter(Vec3 center);
  ColliderGeometry Geometry() const override;
  static void Describe(TypeBuilder<CapsuleCollider>& d);

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
  Vec3 center_{0, 0, 0};
};

}  // namespace cw
