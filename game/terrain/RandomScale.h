#pragma once
// Gives a pooled prop a random uniform size at every hand-out: its scale at creation times a
// factor from [minScale, maxScale].
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "game/core/IPool.h"

namespace cw {

class RandomScale : public Component, public IPool {
 public:
  float minScale = 1;
  float maxScale = 1;
  Vec3 initialScale{1};

  void OnTakeFromPool() override;
  void Awake() override;
  static void Describe(TypeBuilder<RandomScale>& d);
};

}  // namespace cw
