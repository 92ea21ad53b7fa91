#pragma once
// The physics world's record of one collider: its own Bullet shape and where that shape sits.
// Internal to engine/physics: includes Bullet.
#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/ColliderGeometry.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/physics/bullet/BodyProxy.h"

namespace cw {
class Collider;
}

namespace cw::bullet {

struct ColliderProxy {
  Collider* collider = nullptr;  // the component; never dereferenced by the Bullet layer
  uint64_t id = 0;               // registration order; orders pairs and query results
  ColliderGeometry geometry;     // what `shape` was built from
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btStridingMeshInterface> meshInterface;  // triangle meshes
  std::vector<btScalar> meshVertices;
  std::vector<int> meshIndices;
  std::shared_ptr<PhysicsMaterial> material;  // empty: the default material
  bool isTrigger = false;
  BodyProxy* owner = nullptr;  // the Bullet object carrying the shape
  std::unique_ptr<BodyProxy> single;  // its own object, when it is not part of a rigid body
  int childIndex = -1;         // index in the owner's compound, -1 when the shape is the object's own
  btTransform localPose = btTransform::getIdentity();  // in the owning body's frame (body children)
  uint64_t seenStamp = ~0ull;  // the transform stamp the pose was last taken from
  bool dirty = true;           // attachment or shape must be looked at before the next step
  size_t slot = 0;             // index in the physics system's collider list
  int queuedAt = -1;           // index in the list of colliders to look at before the next step

  const PhysicsMaterial& Material() const { return material ? *material : PhysicsMaterial::Default(); }
};

}  // namespace cw::bullet
