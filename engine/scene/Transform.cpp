/*
 * Keeps a node's local position, rotation and scale as the source of truth and derives its world
 * pose from them on demand. Setters change local values, then Invalidate marks the whole subtree
 * dirty and restamps it. World getters climb through parent_ to the nearest clean ancestor and
 * cache results on the way back. World setters convert through the parent's cached pose first, so
 * the parent link must be right before they run.
 */
#include "engine/scene/Transform.h"

#include <algorithm>
#include <string_view>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace cw {

namespace {
// Shared by all transforms and raised before use, so the first stamp given out is 2 and never
// equals the initial worldStamp_ of 1.
uint64_t nextStamp = 1;

// Scaling the rotation's columns applies scale first, then rotation, then translation.
Mat4 Compose(const Vec3& p, const Quat& q, const Vec3& s) {
  Mat4 m = glm::mat4_cast(q);
  m[0] *= s.x;
  m[1] *= s.y;
  m[2] *= s.z;
  m[3] = Vec4(p, 1);
  return m;
}

// a * b as glm computes it, term for term in the same order (so the same bits), written out so
// that it is inlined here: the world matrices of moving hierarchies are made every frame.
Mat4 Product(const Mat4& a, const Mat4& b) {
  const float* x = &a[0][0];
  const float* y = &b[0][0];
  Mat4 r;
  float* out = &r[0][0];
  for (int c = 0; c < 4; ++c) {
    const float* col = y + 4 * c;
    // Matrices are column-major: out[12], the x translation, is a's first row times b's last
    // column.
    for (int k = 0; k < 4; ++k) out[4 * c + k] = x[k] * col[0] + x[4 + k] * col[1] + x[8 + k] * col[2] + x[12 + k] * col[3];
  }
  return r;
}
}  // namespace

void Transform::Invalidate() {
  // Walk the subtree; a clean-stamped node's children may still be dirty, so no early out.
  dirty_ = true;
  rotationDirty_ = true;
  worldStamp_ = ++nextStamp;
  owner_.NotifyWatchers();
  for (Transform* c : children_) c->Invalidate();
}

void Transform::Recompute() const {
  if (!dirty_) return;
  const Mat4 local = Compose(localPosition_, localRotation_, localScale_);
  // Recurses upwards until a clean ancestor; this relies on Invalidate having dirtied every
  // descendant of a changed node.
  world_ = parent_ ? Product(parent_->localToWorld(), local) : local;
  dirty_ = false;
}

void Transform::RecomputeRotation() const {
  if (!rotationDirty_) return;
  // Normalizing at each level keeps rounding errors from growing down a deep chain.
  worldRotation_ = parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
  rotationDirty_ = false;
}

// The reference points at the cache, so its contents change after a later move; copy it to keep an
// old pose.
const Mat4& Transform::localToWorld() const {
  Recompute();
  return world_;
}

Mat4 Transform::worldToLocal() const { return glm::inverse(localToWorld()); }

Vec3 Transform::position() const { return Vec3(localToWorld()[3]); }

Quat Transform::rotation() const {
  RecomputeRotation();
  return worldRotation_;
}

// Setting what is already there moves nothing: the subtree, culling and physics are not told.
void Transform::SetLocalPosition(const Vec3& p) {
  if (p == localPosition_) return;
  localPosition_ = p;
  Invalidate();
}

void Transform::SetLocalRotation(const Quat& q) {
  // Normalized before comparing, because the stored value is normalized too.
  const Quat n = glm::normalize(q);
  if (n == localRotation_) return;
  localRotation_ = n;
  Invalidate();
}

void Transform::SetLocalScale(const Vec3& s) {
  if (s == localScale_) return;
  localScale_ = s;
  Invalidate();
}

void Transform::SetPosition(const Vec3& p) {
  localPosition_ = parent_ ? Vec3(parent_->worldToLocal() * Vec4(p, 1)) : p;
  Invalidate();
}

void Transform::SetRotation(const Quat& q) {
  // World is parent times local, so local is the parent's inverse times world.
  localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
  Invalidate();
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
  if (parent_) {
    localPosition_ = Vec3(parent_->worldToLocal() * Vec4(p, 1));
    localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * q);
  } else {
    localPosition_ = p;
    localRotation_ = glm::normalize(q);
  }
  // One call after both values are set, so the subtree is walked and watchers notified once.
  Invalidate();
}

Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  // Multiplies per axis: x scale 3 under a parent of 2 gives 6.
  for (Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
  return s;
}

// The turn multiplies on the left, which makes the axis a world one.
void Transform::Rotate(const Vec3& worldAxis, float degrees) { SetRotation(AngleAxis(degrees, worldAxis) * rotation()); }

Vec3 Transform::TransformPoint(const Vec3& p) const { return Vec3(localToWorld() * Vec4(p, 1)); }
Vec3 Transform::InverseTransformPoint(const Vec3& p) const { return Vec3(worldToLocal() * Vec4(p, 1)); }
Vec3 Transform::TransformVector(const Vec3& v) const { return Vec3(localToWorld() * Vec4(v, 0)); }

// An empty path returns this transform. The first child with a matching name is taken without
// backtracking: with two children "a", "a/b" searches only the first.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (c->owner_.name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return owner_.scene().RootIndex(owner_);
  auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
  return static_cast<int>(it - parent_->children_.begin());
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

void Transform::SetParent(Transform* newParent, bool keepWorld) {
  if (newParent == parent_) return;
  if (newParent && newParent->IsChildOf(*this)) return;  // would make a cycle
  Vec3 wp;
  Quat wr;
  Vec3 ws;
  if (keepWorld) {
    // Read before relinking, since these getters go through the old parent.
    wp = position();
    wr = rotation();
    ws = lossyScale();
  }
  Scene& scene = owner_.scene();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::find(sib.begin(), sib.end(), this));
  } else {
    scene.RemoveRoot(owner_);
  }
  parent_ = newParent;
  if (parent_) {
    parent_->children_.push_back(this);
  } else {
    scene.AddRoot(owner_);
  }
  if (keepWorld) {
    Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1);
    // World x scale 6 under a parent of 2 becomes local 3; a zero parent axis gives 0 instead of
    // dividing by zero.
    localScale_ = Vec3(ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, ps.z != 0 ? ws.z / ps.z : 0);
    Invalidate();
    SetPositionAndRotation(wp, wr);
  } else {
    Invalidate();
  }
  scene.OnParentChanged(owner_);
}

}  // namespace cw
