#pragma once
// Keeps the phone's screen on while a level is played: from the start screen's tap until the
// results show (the screen may dim on the start screen, while paused, on the results and between
// scenes).
#include "engine/scene/Component.h"

namespace cw {

class ScreenAwake : public Component {
 public:
  void Update() override;
  void OnDisable() override;
  static void Describe(TypeBuilder<ScreenAwake>& d);
};

}  // namespace cw
