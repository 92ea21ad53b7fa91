#pragma once
// Turns its object about an axis; the demo scene's moving part.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace cw {

class Spinner : public Component {
 public:
  Vec3 axis{0, 1, 0};
  float degreesPerSecond = 90;

  void Update() override;
  void Reverse() { degreesPerSecond = -degreesPerSecond; }
  static void Describe(TypeBuilder<Spinner>& d);
};

}  // namespace cw
