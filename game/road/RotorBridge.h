#pragma once
// A road tile whose drum rolls in place about the road's axis, in a sense drawn at
// random for each tile.
#include "engine/scene/Ref.h"
#include "game/road/BridgeTile.h"

namespace cw {

class Rigidbody;

class RotorBridge : public BridgeTile {
 public:
  float speed = 0;  // degrees per second; the sign is drawn anew at every hand-out
  Ref<Rigidbody> myRigidbody;  // the drum

  void FixedUpdate() override;
  static void Describe(TypeBuilder<RotorBridge>& d);

 protected:
  void OnTakeFromPoolExtent() override;
};

}  // namespace cw
