#pragma once
// Gives its pooled object back to the pool a fixed time after each hand-out
// (landing effects and other short-lived pieces).
#include "engine/scene/Component.h"
#include "game/core/IPool.h"

namespace cw {

class PooledLifetime : public Component, public IPool {
 public:
  float seconds = 1;

  void OnTakeFromPool() override;
  void ReturnToPool();
  static void Describe(TypeBuilder<PooledLifetime>& d);
};

}  // namespace cw
