/*
 * Turns a held finger, the mouse or the keyboard into a direction at most 1 long. A hold begins in
 * Press, reached from the pointer-down event or from TakeFinger's search of the new touches;
 * Update then feeds the holder's position to Drag each frame until Release clears the state. Press
 * fixes the centre that Drag measures from, so it has to come first. Snapping is applied only when
 * an axis is read, leaving the stored input raw.
 */
#include "engine/ui/Joystick.h"

#include <cmath>

#include "engine/data/Describe.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"

namespace cw {

namespace {
constexpr float kSnapAngle = 22.5f;  // degrees either side of an axis that read as that axis only
}

float Joystick::Radius() const {
  const RectTransform* bg = background.Get();
  if (!bg) return 100;
  const Vec3 s = bg->transform().lossyScale();
  // A ring 200 wide at scale 0.5 has radius 50. The floor of 1 keeps Drag from dividing by zero.
  return std::max(bg->size().x * std::abs(s.x) * 0.5f, 1.0f);
}

float Joystick::ScreenRadius() const {
  const Canvas* canvas = gameObject().GetComponentInParent<Canvas>(true);
  return Radius() * (canvas ? canvas->scaleFactor() : 1.0f);
}

float Joystick::Snap(float value, bool horizontal) const {
  if (value == 0) return 0;
  // Angle of the input from the other axis: near it, this axis reads zero.
  const float other = horizontal ? input_.y : input_.x;
  // For input (0.3, 1) x is about 17 degrees from the y axis and reads 0, while y is at 73 and
  // reads 1. At (0.5, 0.5) both are at 45 and read 1.
  const float fromOther = glm::degrees(std::atan2(std::abs(value), std::abs(other)));
  if (fromOther < kSnapAngle) return 0;
  return value > 0 ? 1.0f : -1.0f;
}

float Joystick::Horizontal() const { return snapX ? Snap(input_.x, true) : input_.x; }
float Joystick::Vertical() const { return snapY ? Snap(input_.y, false) : input_.y; }

void Joystick::Awake() {
  if (floating)
    if (RectTransform* bg = background.Get()) bg->gameObject().SetActive(false);
}

void Joystick::OnPointerDown(const PointerEventData& e) {
  if (!pressed_) Press(e.position, Input::primaryFinger());  // else another finger holds it
}

// A floating ring is moved under the thumb, so the press itself reads zero; a fixed ring keeps its
// place, and a press off its centre steers at once.
void Joystick::Press(Vec2 screenPoint, int finger) {
  pressed_ = true;
  finger_ = finger;
  Canvas* canvas = gameObject().GetComponentInParent<Canvas>();
  const Vec2 p = canvas ? canvas->ScreenToCanvas(screenPoint) : screenPoint;
  if (RectTransform* bg = background.Get()) {
    if (floating) {
      const float z = bg->transform().position().z;
      bg->transform().SetPosition({p, z});
      bg->gameObject().SetActive(true);
    }
    centre_ = Vec2(bg->transform().position());
  } else {
    centre_ = p;
  }
  Drag(screenPoint);
}

namespace {
// A lifted finger may still be listed as Ended, which counts as gone here.
const Touch* FindFinger(int finger) {
  for (const Touch& t : Input::touches())
    if (t.fingerId == finger && t.phase != TouchPhase::Ended) return &t;
  return nullptr;
}
}  // namespace

// The primary pointer let go; a finger holding the stick lets go by lifting.
void Joystick::OnPointerUp(const PointerEventData&) {
  // The mouse has no touch for Update to miss, so this event is what ends its hold.
  if (finger_ < 0 || FindFinger(finger_) == nullptr) Release();
}

void Joystick::TakeFinger() {
  const RectTransform* area = gameObject().GetComponent<RectTransform>();
  if (!area) return;
  const Canvas* canvas = gameObject().GetComponentInParent<Canvas>();
  for (const Touch& t : Input::touches()) {
    // The primary pointer's finger reaches the stick through its pointer events, above which
    // another element may lie.
    if (t.phase != TouchPhase::Began || t.fingerId == Input::primaryFinger()) continue;
    if (area->ContainsCanvasPoint(canvas ? canvas->ScreenToCanvas(t.position) : t.position)) {
      Press(t.position, t.fingerId);
      return;
    }
  }
}

void Joystick::Update() {
  // Runs before the drag below, so a finger taken now is followed in the same frame.
  if (!pressed_) TakeFinger();
  if (pressed_ && finger_ >= 0) {
    if (const Touch* t = FindFinger(finger_))
      Drag(t->position);
    else
      Release();
  } else if (pressed_) {
    Drag(Input::mousePosition());
  } else {
    // Arrows and WASD stand in for the thumb on desktop.
    Vec2 keys = Input::keyboardAxis();
    float len = glm::length(keys);
    // Two keys giving (1, 1) shrink to about (0.71, 0.71), so diagonals are no stronger than a
    // full thumb push.
    input_ = len > 1 ? keys / len : keys;
  }
}

// Clears the input as well, so a stick switched off in mid-drag does not go on reporting its last
// direction.
void Joystick::OnDisable() { Release(); }

void Joystick::Drag(Vec2 screenPoint) {
  Canvas* canvas = gameObject().GetComponentInParent<Canvas>();
  const Vec2 p = canvas ? canvas->ScreenToCanvas(screenPoint) : screenPoint;
  const float radius = Radius();
  Vec2 v = (p - centre_) / radius;
  const float len = glm::length(v);
  // With radius 100, a thumb 150 to the right gives (1.5, 0), cut to (1, 0); the knob stops at the
  // rim when handleRange is 1.
  if (len > 1) v /= len;
  // Lengths past the dead zone are not rescaled: with a zone of 0.2, 0.3 still reads 0.3. The knob
  // uses v, so it moves inside the zone too.
  input_ = len < deadZone ? Vec2(0) : v;
  if (RectTransform* h = handle.Get()) {
    const float z = h->transform().position().z;
    h->transform().SetPosition({centre_ + v * radius * handleRange, z});
  }
}

void Joystick::Release() {
  pressed_ = false;
  finger_ = -1;
  input_ = Vec2(0);
  if (RectTransform* h = handle.Get()) {
    const float z = h->transform().position().z;
    h->transform().SetPosition({centre_, z});
  }
  if (floating)
    if (RectTransform* bg = background.Get()) bg->gameObject().SetActive(false);
}

void Joystick::Describe(TypeBuilder<Joystick>& d) {
  d.Field("background", &Joystick::background)
      .Field("handle", &Joystick::handle)
      .Field("handleRange", &Joystick::handleRange)
      .Field("deadZone", &Joystick::deadZone)
      .Field("snapX", &Joystick::snapX)
      .Field("snapY", &Joystick::snapY)
      .Field("floating", &Joystick::floating);
}

CW_REGISTER_COMPONENT(Joystick);

}  // namespace cw
