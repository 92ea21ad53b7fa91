#pragma once
// Base of everything the canvas draws: a colour, whether pointer events may hit it, and its
// shapes. Switching the component off (SetEnabled(false)) hides the graphic and takes it out
// of hit testing; its Shadow and Outline effects go with it.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace cw {

class CanvasDrawList;
class RectTransform;
class Sprite;

class Graphic : public Component {
 public:
  Color color{1, 1, 1, 1};
  bool raycastTarget = true;  // pointer events may land on it

  RectTransform* rectTransform() const;
  // The picture its shapes sample; `pixelScale` is screen pixels per canvas pixel.
  virtual const Sprite* Texture(float pixelScale) const;
  // Adds its shapes, in its own space (canvas pixels relative to the pivot), after
  // out.Begin or out.BeginCopy.
  virtual void Populate(CanvasDrawList& out, float pixelScale) const = 0;

  static void Describe(TypeBuilder<Graphic>& d);
};

}  // namespace cw
