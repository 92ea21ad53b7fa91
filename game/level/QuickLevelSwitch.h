#pragma once
// The level's ending until the results panel, the falls and the level switch take
// over: finishing completes the level and loads the scene again; falling below the
// ground reports a failure and plays the same level again a moment later.
#include "engine/scene/Component.h"

namespace cw {

class QuickLevelSwitch : public Component {
 public:
  int savedHumans = 0;
  float reloadDelay = 1.5f;

  void CompleteAndReload();
  void Reload();
  void Update() override;
  static void Describe(TypeBuilder<QuickLevelSwitch>& d);

 private:
  bool done_ = false;  // the end trigger can fire more than once
};

}  // namespace cw
