#pragma once
// A seat on the vehicle for rescued humans: its world position is the seat.
#include "engine/scene/Component.h"

namespace cw {

class HumanAnchor : public Component {
 public:
  static void Describe(TypeBuilder<HumanAnchor>& d);
  // Its rider becomes its child: room for one, taken when the vehicle is built.
  void OnBuilt() override;
};

}  // namespace cw
