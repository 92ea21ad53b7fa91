#pragma once
// Position, rotation and scale of a scene object, and its place in the hierarchy.
// World matrices and world rotations are cached and recomputed lazily (each on its own, as
// culling asks only for matrices) after a change to the transform or to any of its parents.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace cw {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return owner_; }

  Vec3 position() const;
  void SetPosition(const Vec3& p);
  Quat rotation() const;
  void SetRotation(const Quat& q);
  void SetPositionAndRotation(const Vec3& p, const Quat& q);
  Vec3 eulerAngles() const { return EulerFromQuat(rotation()); }
  void SetEulerAngles(const Vec3& degrees) { SetRotation(QuatFromEuler(degrees)); }

  const Vec3& localPosition() const { return localPosition_; }
  void SetLocalPosition(const Vec3& p);
  const Quat& localRotation() const { return localRotation_; }
  void SetLocalRotation(const Quat& q);
  Vec3 localEulerAngles() const { return EulerFromQuat(localRotation_); }
  void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(QuatFromEuler(degrees)); }
  const Vec3& localScale() const { return localScale_; }
  void SetLocalScale(const Vec3& s);
  // World scale, ignoring shear from rotated non-uniform parents.
  Vec3 lossyScale() const;

  void Translate(const Vec3& worldOffset) { SetPosition(position() + worldOffset); }
  // Turn about a world axis through the object's own position.
  void Rotate(const Vec3& worldAxis, float degrees);

  Vec3 forward() const { return rotation() * kForward; }
  Vec3 right() const { return rotation() * kRight; }
  Vec3 up() const { return rotation() * kUp; }

  const Mat4& localToWorld() const;
  Mat4 worldToLocal() const;
  Vec3 TransformPoint(const Vec3& p) const;
  Vec3 InverseTransformPoint(const Vec3& p) const;
  Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }
  Vec3 InverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }
  Vec3 TransformVector(const Vec3& v) const;  // with scale

  Transform* parent() const { return parent_; }
  const std::vector<Transform*>& children() const { return children_; }
  // Room for children that come later (a seat's rider), taken ahead.
  void ReserveChildren(size_t n) { children_.reserve(n); }
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const { return children_[static_cast<size_t>(i)]; }
  Transform* Find(std::string_view childPath) const;  // "a/b/c" below this transform
  bool IsChildOf(const Transform& ancestor) const;     // true for itself too
  int GetSiblingIndex() const;
  Transform& root();

  // Re-parent; with keepWorld the world pose is kept, else the local values are.
  // nullptr makes it a root object of its scene.
  void SetParent(Transform* newParent, bool keepWorld = true);

  // Changes whenever the world matrix of this transform may have changed.
  uint64_t worldStamp() const { return worldStamp_; }

 private:
  friend class Scene;
  void Invalidate();
  void Recompute() const;
  void RecomputeRotation() const;

  GameObject& owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1};
  mutable Mat4 world_{1};
  mutable Quat worldRotation_{1, 0, 0, 0};
  mutable bool dirty_ = true;
  mutable bool rotationDirty_ = true;
  uint64_t worldStamp_ = 1;
};

}  // namespace cw
