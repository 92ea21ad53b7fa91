#pragma once
// A number on the interface (nuts, rescued humans): a panel with a label and an icon that
// slides into view whenever the number changes and away again `showDelay` seconds after the
// last Show. With a `keyInStore` the number lives in the persistent store: read when the
// counter is created and written at every change, so a game killed mid-level keeps what was
// spent and won. Without a key it starts from 0 in every scene.
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace cw {

class Text;
class UIAnimationHelper;

class UICounter : public Component {
 public:
  std::string keyInStore;
  Ref<Text> numberView;
  float showDelay = 0;
  Ref<UIAnimationHelper> animationHelper;  // slides the panel
  Ref<UIAnimationHelper> imageHelper;      // pulses the icon

  int Count() const { return count_; }
  // Where things collected into this counter fly to: the panel's shown place, also while hidden.
  Vec3 CollectAnchor() const;
  void Show();
  void Add();
  // Spends one if there is one; false (and nothing shown) at 0.
  bool Substract();
  // How many Add calls this counter has had since the scene was loaded (for tools).
  int added() const { return added_; }

  void Awake() override;
  void OnDestroy() override;
  static void Describe(TypeBuilder<UICounter>& d);

 private:
  void Hide();
  void Changed();
  void Persist();

  int count_ = 0;
  int added_ = 0;
};

}  // namespace cw
