/*
 * Animates a label from a stored rest position and colour: Play resets the clock and shows it, and
 * Update advances the clock, applies the pose and switches the label off at the end.
 */
#include "game/hud/RisingLabel.h"

#include <algorithm>

#include "engine/data/Describe.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace cw {

// With rise 70, the offset at half time is 70 * (1 - 0.25) = 52.5 and the label is still opaque;
// at three quarters it is 65.625, at half opacity. A duration of 0 or less gives the end pose at
// once.
void RisingLabel::Pose(float t, float rise, float duration, float& offset, float& alpha) {
  const float k = duration > 0 ? std::clamp(t / duration, 0.0f, 1.0f) : 1.0f;
  offset = rise * (1 - (1 - k) * (1 - k));  // quick at first, settling
  alpha = k < 0.5f ? 1.0f : 1 - (k - 0.5f) * 2;
}

void RisingLabel::Awake() {
  if (RectTransform* r = GetComponent<RectTransform>()) rest_ = r->anchoredPosition();
  if (Graphic* g = GetComponent<Graphic>()) color_ = g->color;
  gameObject().SetActive(false);
}

void RisingLabel::Play() {
  t_ = 0;
  playing_ = true;
  gameObject().SetActive(true);
  Apply();
}

void RisingLabel::Update() {
  if (!playing_) return;
  t_ += Time::deltaTime();
  Apply();
  if (t_ >= duration) {
    playing_ = false;
    gameObject().SetActive(false);
  }
}

// Works from the stored rest values, not the current ones, so replays do not drift or grow
// fainter.
void RisingLabel::Apply() {
  float offset = 0, alpha = 1;
  Pose(t_, rise, duration, offset, alpha);
  if (RectTransform* r = GetComponent<RectTransform>()) r->SetAnchoredPosition(rest_ + Vec2(0, offset));
  if (Graphic* g = GetComponent<Graphic>()) g->color = Color(color_.r, color_.g, color_.b, color_.a * alpha);
}

void RisingLabel::Describe(TypeBuilder<RisingLabel>& d) {
  d.Field("rise", &RisingLabel::rise).Field("duration", &RisingLabel::duration);
  d.Op("Play", &RisingLabel::Play);
}

CW_REGISTER_COMPONENT(RisingLabel);

}  // namespace cw
