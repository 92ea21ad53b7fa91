#pragma once
// A fall into water splashes: raised by the vehicle's fall list, it makes `splash` on the water's
// surface where the vehicle went in, when the level's ground is water (else nothing).
#include <memory>

#include "engine/scene/Component.h"

namespace cw {

class Template;

class FallSplash : public Component {
 public:
  std::shared_ptr<const Template> splash;
  float surfaceLift = 0.3f;  // above the ground level, where the water's surface lies

  void Start() override;
  void Splash();
  static void Describe(TypeBuilder<FallSplash>& d);
};

}  // namespace cw
