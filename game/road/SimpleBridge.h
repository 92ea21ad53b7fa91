#pragma once
// The plain road tile: a drivable ground that recedes at the speed of the collapse
// front, and planks that drop one after another from the rear edge to the front.
#include <vector>

#include "game/road/BridgeTile.h"
#include "game/road/FallingPlanks.h"

namespace cw {

class SimpleBridge : public BridgeTile {
 public:
  Ref<GameObject> groundCollider;
  std::vector<Ref<GameObject>> bodies;

  void Awake() override;
  // Far ahead it rests as handed out; far behind the front its planks have long left the view.
  bool CanSleep() const override { return true; }
  static void Describe(TypeBuilder<SimpleBridge>& d);

 protected:
  void OnTakeFromPoolExtent() override;
  void UpdateExtent() override;

 private:
  FallingPlanks planks;
};

}  // namespace cw
