#pragma once
// A drop shadow under the graphic on the same object: a copy of its shapes moved by
// `effectDistance` (canvas pixels) in `effectColor`, drawn before it. Switching the component
// off removes the shadow.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace cw {

class Shadow : public Component {
 public:
  Color effectColor{0, 0, 0, 0.5f};
  Vec2 effectDistance{1, -1};
  bool useGraphicAlpha = true;  // the copy's alpha is also multiplied by the graphic's

  // The offsets of the copies drawn under the graphic.
  virtual int CopyCount() const { return 1; }
  virtual Vec2 CopyOffset(int) const { return effectDistance; }

  static void Describe(TypeBuilder<Shadow>& d);
};

}  // namespace cw
