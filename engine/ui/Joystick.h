#pragma once
// The on-screen joystick: two axis values in [-1, 1] from a thumb dragged on a touch area.
// The object is the touch area (a RectTransform with a graphic that takes pointer events,
// usually the lower part of the screen and transparent). `background` (the ring) appears where
// the thumb goes down when `floating`; `handle` (the knob) follows the thumb within the ring.
// The raw input is the thumb's offset from the ring's centre over the ring's radius, at most 1
// long; a snapped axis reads -1, 0 or 1 (0 when the direction is within 22.5 degrees of the
// other axis), so with both axes snapped a diagonal reads (±1, ±1).
//
// The first finger that comes down on the area holds it until it lifts, whichever finger is the
// primary pointer: a thumb steers while other fingers tap elsewhere, and a finger that lands on
// the area while another holds it changes nothing. While no thumb is down, the arrow keys and
// WASD feed it (desktop).
//
// Game code finds it also while it is switched off: scene().FindObjectOfType<Joystick>(true).
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace cw {

class RectTransform;

class Joystick : public Component {
 public:
  Ref<RectTransform> background;
  Ref<RectTransform> handle;
  float handleRange = 1;  // how far the knob travels, in ring radii
  float deadZone = 0;     // raw lengths below this read as zero
  bool snapX = false;
  bool snapY = false;
  bool floating = true;  // the ring jumps to the press and hides on release

  float Horizontal() const;
  float Vertical() const;
  Vec2 Direction() const { return {Horizontal(), Vertical()}; }
  // The unsnapped value, length at most 1.
  Vec2 rawInput() const { return input_; }
  bool pressed() const { return pressed_; }
  // The ring's radius in screen pixels: a thumb this far from the centre reads full.
  float ScreenRadius() const;

  void Awake() override;
  void Update() override;
  void OnDisable() override;
  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;

  static void Describe(TypeBuilder<Joystick>& d);

 private:
  void Press(Vec2 screenPoint, int finger);
  // A finger other than the primary pointer's that came down on the area this frame.
  void TakeFinger();
  void Drag(Vec2 screenPoint);
  void Release();
  float Snap(float value, bool horizontal) const;
  float Radius() const;  // canvas pixels

  Vec2 input_{0, 0};
  Vec2 centre_{0, 0};  // canvas pixels
  bool pressed_ = false;
  int finger_ = -1;  // the finger holding it; -1: the primary pointer without a finger (the mouse)
};

}  // namespace cw
