#pragma once
// A road tile with a level crossing: a train runs across the road without end, always
// the same way (drawn at random for each tile), and starts over a margin beyond the road
// on the other side. The camera shakes the more the closer the vehicle is to the train.
#include "engine/scene/Ref.h"
#include "game/road/BridgeTile.h"

namespace cw {

class Collider;

class Train : public BridgeTile {
 public:
  Ref<Collider> movingPart;  // the train's collider; its object is the one moved
  float speed = 0;
  float maxShakeRadius = 0;  // requested when the vehicle touches the train
  float shakeSpeed = 0;
  float falloutShakeDistance = 0;  // where the shake has faded out, and the margin beyond the train's size
  bool rightDirection = false;     // runs along the train's own right axis, or against it

  // How far from its tile, along its own right axis, the train runs before it starts over.
  float WrapDistance() const;
  // Where the train is now along its own right axis, measured from its tile.
  float Offset() const;

  void OnDisable() override;
  static void Describe(TypeBuilder<Train>& d);

 protected:
  void OnTakeFromPoolExtent() override;
  void UpdateExtent() override;
};

}  // namespace cw
