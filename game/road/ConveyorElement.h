#pragma once
// One element of a conveyor tile: keeps its rollers turning about the element's
// sideways axis, so that their tops carry what rests on them.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace cw {

class ConveyorBridge;
class Rigidbody;

class ConveyorElement : public Component {
 public:
  Ref<ConveyorBridge> host;
  std::vector<Ref<Rigidbody>> elements;  // the rollers

  // The rollers' turn about their own axis at game time `time` for `speed` degrees
  // per second, in [0, 360): worked out in double precision, so that it stays exact
  // however long the game has run.
  static double RollerAngle(double time, float speed);

  void Awake() override;
  void FixedUpdate() override;
  static void Describe(TypeBuilder<ConveyorElement>& d);
};

}  // namespace cw
