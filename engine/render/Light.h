#pragma once
// The main directional light: it shines along its object's forward.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace cw {

class Light : public Component {
 public:
  Color color{1, 1, 1, 1};
  float intensity = 1.0f;

  // The first enabled light of the running engine's scene, or null.
  static Light* main();
  Vec3 direction() const;

  void OnEnable() override;
  void OnDisable() override;

  static void Describe(TypeBuilder<Light>& d);

 private:
};

}  // namespace cw
