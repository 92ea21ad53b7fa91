#pragma once
// Dresses the stand-in ground plane in the current location's ground material.
#include "engine/scene/Component.h"

namespace cw {

class GroundLook : public Component {
 public:
  void Start() override;
  static void Describe(TypeBuilder<GroundLook>& d);
};

}  // namespace cw
