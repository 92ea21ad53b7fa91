#pragma once
// Turns a pooled prop by a random extra angle about each world axis at every hand-out, up to
// `rotation` degrees. A part of a pooled object starts each time from the pose it was made with;
// the pooled object itself starts from the pose the pool has just placed it in.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "game/core/IPool.h"

namespace cw {

class RandomRotation : public Component, public IPool {
 public:
  Vec3 rotation{0};

  void OnTakeFromPool() override;
  void Awake() override;
  static void Describe(TypeBuilder<RandomRotation>& d);

 private:
  Quat initialLocalRotation_{1, 0, 0, 0};
};

}  // namespace cw
