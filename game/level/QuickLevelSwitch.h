#pragma once
// Finishing a level until the results panel and the level switch take over:
// completes the level and loads the level scene again.
#include "engine/scene/Component.h"

namespace cw {

class QuickLevelSwitch : public Component {
 public:
  int savedHumans = 0;
  void CompleteAndReload();
  static void Describe(TypeBuilder<QuickLevelSwitch>& d);

 private:
  bool done_ = false;  // the end trigger can fire more than once
};

}  // namespace cw
