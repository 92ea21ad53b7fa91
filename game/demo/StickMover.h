#pragma once
// Moves its object over the ground plane with the scene's joystick: the interface
// demo's moving part.
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace cw {

class Joystick;

class StickMover : public Component {
 public:
  float speed = 3;

  void Awake() override;
  void Update() override;
  static void Describe(TypeBuilder<StickMover>& d);

 private:
  Ref<Joystick> joystick_;
};

}  // namespace cw
