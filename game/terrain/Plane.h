#pragma once
// A scenery object that waits until the vehicle comes within `activateDistance` of it along the
// road, then travels along its own up axis, and strengthens the wind while it is near the road's
// centre line: fully over it, not at all 57.5 units or more to either side. Each hand-out puts it
// back where it was made, waiting; giving it back ends its gust.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "game/core/IPool.h"

namespace cw {

class Plane : public Component, public IPool {
 public:
  static constexpr float kGustReach = 57.5f;

  bool active = false;
  float activateDistance = 40;
  float speed = 20;
  float windStrength = 10;
  Vec3 initialLocalPos{0};

  // The extra wind strength of a plane at world x with the given strength.
  static float Gust(float x, float windStrength);

  void OnTakeFromPool() override;
  void Awake() override;
  void Update() override;
  void OnDisable() override;
  static void Describe(TypeBuilder<Plane>& d);
};

}  // namespace cw
