#pragma once
// A screen-space interface drawn over the 3D view. Its elements are laid out in pixels of a
// reference resolution (portrait 1080 x 1920) and scaled to the screen: world positions under a
// canvas are canvas pixels, origin at the bottom-left corner, y up. The canvas object carries a
// RectTransform covering the whole screen (added when missing).
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace cw {

class Canvas : public Component {
 public:
  Vec2 referenceResolution{1080, 1920};
  // 0 scales with the screen's width, 1 with its height, between: a geometric blend of the two.
  float matchWidthOrHeight = 0;
  int sortingOrder = 0;  // a higher order draws later (on top) and is hit first

  // Screen pixels per canvas pixel.
  float scaleFactor() const;
  // The screen in canvas pixels.
  Vec2 size() const;
  Vec2 ScreenToCanvas(Vec2 screenPoint) const { return screenPoint / scaleFactor(); }
  Vec2 CanvasToScreen(Vec2 canvasPoint) const { return canvasPoint * scaleFactor(); }

  // Enabled canvases of the running engine's scene, in drawing order.
  static std::vector<Canvas*> ActiveCanvases();
  // The same into `out` (cleared first), which keeps its room: for every frame's use.
  static void ActiveCanvases(std::vector<Canvas*>& out);
  // The first of them, or null.
  static Canvas* main();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  static void Describe(TypeBuilder<Canvas>& d);
};

}  // namespace cw
