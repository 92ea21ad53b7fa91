#pragma once
// One Bullet collision object: a rigid body with its colliders, or one collider on its own
// (static geometry or a trigger volume). Internal to engine/physics: includes Bullet.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace cw {
class Rigidbody;
}

namespace cw::bullet {

struct ColliderProxy;

struct BodyProxy {
  enum class Kind { Static, Trigger, Rigid };
  Kind kind = Kind::Static;
  Rigidbody* rigidbody = nullptr;  // Rigid only
  std::unique_ptr<btCollisionObject> object;  // a btRigidBody for Rigid
  std::unique_ptr<btCompoundShape> compound;  // Rigid with several colliders (or offset ones)
  std::unique_ptr<btEmptyShape> empty;        // Rigid without colliders
  std::vector<ColliderProxy*> children;       // compound child i is children[i]
  std::vector<ColliderProxy*> triggers;       // Rigid: trigger volumes attached to it
  std::unique_ptr<btMotionState> motion;      // Rigid: tells the world the body moved in a step
  btTransform centerOfMass = btTransform::getIdentity();  // body frame in the object's frame
  BodyProxy* attachedBody = nullptr;  // Trigger on a rigid body: that body
  uint64_t order = 0;  // Rigid: registration order; orders the pose write-back
  size_t slot = 0;     // Rigid: index in the physics system's body list
  int queuedAt = -1;   // Rigid: index in the list of bodies to look at before the next step
  int layer = 0;
  bool inWorld = false;
  bool kinematic = false;
  float linearDrag = 0, angularDrag = 0;
  uint64_t seenStamp = ~0ull;
  bool structureDirty = true;  // children, their shapes or poses, or the mass changed
  btVector3 inertiaPerMass{1, 1, 1};
  bool hasTarget = false;      // a MovePosition/MoveRotation is pending
  btTransform target = btTransform::getIdentity();  // the object's pose to reach in the next step

  btRigidBody* rigid() const { return kind == Kind::Rigid ? static_cast<btRigidBody*>(object.get()) : nullptr; }
  // The collider a contact point or ray hit on this object belongs to (`index`: compound child).
  ColliderProxy* ColliderAt(int index) const {
    if (compound && object && object->getCollisionShape() == compound.get())
      return index >= 0 && index < int(children.size()) ? children[size_t(index)] : nullptr;
    return children.empty() ? nullptr : children.front();
  }
};

}  // namespace cw::bullet
