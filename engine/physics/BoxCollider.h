/*
 * A box collider whose size and centre are kept in the object's space and start as a unit cube
 * around its origin.
 */
#pragma once
#include "engine/physics/Collider.h"

namespace cw {

class BoxCollider : public Collider {
 public:
  Vec3 size() const { return size_; }
  void SetSize(Vec3 size);
  Vec3 center() const { return center_; }
  void SetCenter(Vec3 center);
  ColliderGeometry Geometry() const override;
  static void Describe(TypeBuilder<BoxCollider>& d);

 private:
  Vec3 size_{1, 1, 1};
  Vec3 center_{0, 0, 0};
};

}  // namespace cw
