#pragma once
// Shows the number of the level being played ("Level 3") in its Text.
#include <string>

#include "engine/scene/Component.h"

namespace cw {

class LevelLabel : public Component {
 public:
  std::string prefix = "Level ";

  void Start() override;
  static void Describe(TypeBuilder<LevelLabel>& d);
};

}  // namespace cw
