#pragma once
// The scene's own exceptions to "every layer touches every layer": pairs of layers whose
// colliders neither collide nor report trigger contacts while the component is alive. What
// was set before is restored when it goes, so that the next scene starts from the same matrix.
#include <vector>

#include "engine/scene/Component.h"

namespace cw {

template <class T>
class TypeBuilder;

struct LayerPair {
  static constexpr const char* kRecordName = "LayerPair";
  int a = 0, b = 0;
  static void Describe(TypeBuilder<LayerPair>& d);
};

class LayerCollisions : public Component {
 public:
  std::vector<LayerPair> ignore;

  static constexpr int kLayers = 32;

  void Awake() override;
  void OnDestroy() override;
  static void Describe(TypeBuilder<LayerCollisions>& d);

 private:
  struct Applied {
    LayerPair pair;
    bool wasIgnored = false;
  };
  std::vector<Applied> applied_;
};

}  // namespace cw
