#pragma once
// Gives the screen the colour look of its profile; the first enabled volume of the scene wins.
// The profile may be replaced at any time; an empty profile leaves the picture unchanged.
#include <memory>

#include "engine/render/PostProcessProfile.h"
#include "engine/scene/Component.h"

namespace cw {

class PostProcessVolume : public Component {
 public:
  std::shared_ptr<PostProcessProfile> profile;

  // The first enabled volume of the running engine's scene, or null.
  static PostProcessVolume* main();

  void OnEnable() override;
  void OnDisable() override;

  static void Describe(TypeBuilder<PostProcessVolume>& d);

 private:
};

}  // namespace cw
