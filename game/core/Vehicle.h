#pragma once
// The player's vehicle as the folders below vehicle/ know it: the timer and the start screen
// switch its forced movement, the mask and the text pulsers follow it, the steering guide watches
// its steering. PlayerController is the
// one kind; it sets `instance` when it is created, as it sets its own.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace cw {

class Vehicle : public Component {
 public:
  virtual void SetForcedMovement(bool on) = 0;
  // The steering input now (x across, y ahead; zero without one).
  virtual const Vec2& input() const = 0;

  static inline Ref<Vehicle> instance;
};

}  // namespace cw
