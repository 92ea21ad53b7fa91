#pragma once
// Gives its object back to the pool once the vehicle has left it more than 24 units behind. On a
// part of a pooled object it gives back the whole pooled object; an object the pool did not make
// is destroyed.
#include "engine/scene/Component.h"

namespace cw {

class PushByDistance : public Component {
 public:
  static constexpr float kDistance = 24.0f;

  void Update() override;
  // Asleep only far ahead of the vehicle or far behind it, where it has nothing to do or did it.
  bool CanSleep() const override { return true; }
  static void Describe(TypeBuilder<PushByDistance>& d);
};

}  // namespace cw
