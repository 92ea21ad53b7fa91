#pragma once
// The physics world of the running engine: gravity, layers, stepping, queries.
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/physics/RaycastHit.h"

namespace cw {

class Collider;

class Physics {
 public:
  static constexpr uint32_t kAllLayers = ~0u;

  static Vec3 gravity();
  static void SetGravity(const Vec3& g);

  // When off, the frame loop no longer steps the world; Simulate does.
  static bool autoSimulation();
  static void SetAutoSimulation(bool on);
  // Exactly one step of dt: pending changes pushed, world stepped, poses written, triggers sent.
  static void Simulate(float dt);

  // Whether colliders on layers a and b pass through each other (and no longer trigger).
  static void IgnoreLayerCollision(int a, int b, bool ignore = true);
  static bool GetIgnoreLayerCollision(int a, int b);

  // Colliders touching the box, at most bufferSize of them, in the order they were switched on.
  static int OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation, Collider** buffer,
                        int bufferSize, uint32_t layerMask = kAllLayers);
  static bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                      uint32_t layerMask = kAllLayers);
};

}  // namespace cw
