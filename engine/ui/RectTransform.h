#pragma once
// The rectangle of an interface element, placed against its parent's rectangle by anchors.
// The object's Transform stays the hierarchy and the truth for where the element is: its world
// position is the canvas-pixel position of the element's pivot, so code may move an element
// through transform() and the anchored position follows.
//
//   anchorMin/anchorMax  corners of the parent's rectangle (0..1) the element hangs from
//   pivot                the point of the element (0..1 of its size) that its position names
//   anchoredPosition     the pivot's offset from the anchor reference point, canvas pixels
//   sizeDelta            size beyond the anchors' span: the size itself when the anchors meet
//
// A piece hung from the canvas itself is placed against the screen's safe area (Screen), except
// along an axis where its anchors span the canvas edge to edge.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace cw {

class Canvas;

// An axis-aligned rectangle in an element's own space (relative to its pivot).
struct UiRect {
  Vec2 min{0, 0};
  Vec2 size{0, 0};
  Vec2 max() const { return min + size; }
  Vec2 center() const { return min + size * 0.5f; }
  bool Contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y; }
};

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100, 100};

  Vec2 anchoredPosition() const;
  void SetAnchoredPosition(Vec2 p);
  // The element's size in its own (unscaled) canvas pixels.
  Vec2 size() const;
  // Its rectangle relative to its pivot.
  UiRect rect() const { return {-pivot * size(), size()}; }
  // The canvas above it (or on its own object), or null.
  Canvas* canvas() const;
  // Corners in canvas pixels (world space): bottom-left, top-left, top-right, bottom-right.
  void GetWorldCorners(Vec3 corners[4]) const;
  // Whether a canvas-pixel point falls inside the rectangle, through rotation and scale.
  bool ContainsCanvasPoint(Vec2 canvasPoint) const;

  // Places the Transform for the parent's current rectangle; the canvas calls it before
  // hit testing and drawing, and elements call it when they are created.
  void Layout();

  void Awake() override;
  static void Describe(TypeBuilder<RectTransform>& d);

  // While one exists, sizes stay as they are (the canvas places every element, which moves them
  // and resizes none): each element's size is worked out once, not again for every descendant.
  class LayoutPass {
   public:
    LayoutPass();
    ~LayoutPass();
    LayoutPass(const LayoutPass&) = delete;
    LayoutPass& operator=(const LayoutPass&) = delete;
  };

 private:
  static inline uint64_t pass_ = 0;  // the pass under way, 0 outside one
  static inline uint64_t passes_ = 0;
  static inline int passDepth_ = 0;
  mutable Vec2 passSize_{0, 0};
  mutable uint64_t passSizeOf_ = 0;  // the pass passSize_ was worked out in

  Vec2 AnchorReference() const;
  UiRect ParentRect() const;

  Vec2 anchoredPosition_{0, 0};
  Vec2 anchorRef_{0, 0};    // the reference point used for the last placement
  Vec2 placedLocal_{0, 0};  // the local x, y written by the last placement
  bool placed_ = false;
};

}  // namespace cw
