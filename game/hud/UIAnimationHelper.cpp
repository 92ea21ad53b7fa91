/*
 * Moves, scales and fills one interface element over time. Update polls the slide towards
 * whichever marker showing_ selects, while a pulse, a move and a fill each run as a routine that
 * steps once per frame. A start bumps the run number of its kind and hands it to its routine,
 * which compares it after each wait and ends without raising an event once a newer start has
 * changed it. Awake has to come first, since it caches the slide flag and the image that Fill
 * works on.
 */
#include "game/hud/UIAnimationHelper.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/data/Describe.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace cw {

namespace {
float Distance(const Vec3& a, const Vec3& b) { return glm::length(b - a); }
}  // namespace

void UIAnimationHelper::Awake() {
  // The slide needs both markers; with just one set, Update leaves the position alone.
  hideAndShowOption_ = showPos.WasSet() && hidePos.WasSet();
  image = GetComponent<Image>();
}

Vec3 UIAnimationHelper::ShowPosition() const {
  if (RectTransform* s = showPos.Get()) return s->transform().position();
  return transform().position();
}

// On false, out is left untouched, so a caller must test the result before reading it.
bool UIAnimationHelper::currentPosition(Vec3& out) const {
  RectTransform* marker = (showing_ ? showPos : hidePos).Get();
  if (!marker) return false;
  out = marker->transform().position();
  return true;
}

void UIAnimationHelper::Update() {
  Vec3 target;
  if (!hideAndShowOption_ || !currentPosition(target)) return;
  const Vec3 p = transform().position();
  // The length is compared squared, so the slide rests within about 0.32 units of the marker, the
  // root of 0.1.
  const Vec3 d = target - p;
  // Stops a little short rather than snapping: the ease-out never quite arrives.
  if (glm::dot(d, d) <= 0.1f) return;
  // A share of the remaining way, so the slide slows as it nears: showSpeed 5 and a frame of 0.02
  // s cover a tenth of the rest. The clamp keeps a long frame from overshooting.
  const float t = std::clamp(Time::deltaTime() * showSpeed, 0.0f, 1.0f);
  transform().SetPosition(p + d * t);
}

void UIAnimationHelper::Pulse(bool growing) {
  if (!gameObject().activeInHierarchy()) return;
  StartRoutine(Pulsing(growing, ++pulseRun_));
}

Routine UIAnimationHelper::Pulsing(bool growing, uint64_t run) {
  float i = 0;
  co_await NextFrame{};
  for (;;) {
    if (run != pulseRun_) co_return;
    // A pulse of no length ends at once on the curve's end.
    i = pulseDuration > 0 ? i + Time::deltaTime() / pulseDuration : 1.0f;
    const float c = pulseCurve.Evaluate(i);
    // The scale is set outright, not multiplied onto the current one, so a pulse that replaces
    // another does not build on its size. An offset of 0.2 gives 1.2 growing or 0.8 shrinking, and
    // the last offset stays in place when the pulse ends.
    const float s = growing ? 1 + c : 1 - c;
    transform().SetLocalScale({s, s, s});
    if (i >= 1) co_return;
    co_await NextFrame{};
  }
}

void UIAnimationHelper::Translate(GameObject* newPos) {
  Translate(newPos ? newPos->GetComponent<RectTransform>() : nullptr);
}

void UIAnimationHelper::Translate(RectTransform* newPos) {
  if (!newPos || !gameObject().activeInHierarchy()) return;
  StartRoutine(Translating(newPos, ++translateRun_));
}

Routine UIAnimationHelper::Translating(Ref<RectTransform> newPos, uint64_t run) {
  float d = Distance(transform().position(), newPos->transform().position());
  while (d > 0.1f) {
    const Vec3 p = transform().position(), q = newPos->transform().position();
    // This frame's step as a share of the distance, which keeps the speed constant: 500 units per
    // second over 0.02 s with 40 left gives 10 / 40 = 0.25. The loop condition keeps d above 0.1,
    // so the division is sound.
    const float t = std::clamp(Time::deltaTime() * translateSpeed / d, 0.0f, 1.0f);
    transform().SetPosition(p + (q - p) * t);
    d = Distance(transform().position(), q);
    co_await NextFrame{};
    // A target destroyed on the way leaves the element where it got to; it never arrived.
    if (run != translateRun_ || !newPos) co_return;
  }
  // Closes the last 0.1 units, so listeners find the element exactly on its target.
  transform().SetPosition(newPos->transform().position());
  OnTranslatingComplete.Raise();
}

void UIAnimationHelper::Fill(float value) {
  const float target = std::clamp(value, 0.0f, 1.0f);
  if (!image) {
    // Nothing to fill: end at once, so whoever waits for the fill is not left waiting.
    Log::Warn("UIAnimationHelper on '" + gameObject().name() + "': Fill needs an Image on the same object");
    ++fillRun_;
    FillComplete(target);
    return;
  }
  if (!gameObject().activeInHierarchy()) return;
  StartRoutine(Filling(target, ++fillRun_));
}

Routine UIAnimationHelper::Filling(float target, uint64_t run) {
  if (image->fillAmount != target) {
    for (;;) {
      co_await NextFrame{};
      Image* im = image.Get();
      if (run != fillRun_ || !im) co_return;
      const float f = im->fillAmount;
      if (f != target) {  // something else may have set it meanwhile
        // Testing f against target first avoids dividing by zero. From 0.4 to 0.6 at fillSpeed 0.5
        // and 0.02 s, t is 0.01 / 0.2 = 0.05 and the fill becomes 0.41.
        const float t = std::clamp(Time::deltaTime() * fillSpeed / std::abs(f - target), 0.0f, 1.0f);
        // The last step assigns target itself, because a rounded sum could miss the exact
        // comparison that ends the loop.
        im->fillAmount = t >= 1 ? target : f + (target - f) * t;
      }
      if (im->fillAmount == target) break;
    }
  }
  FillComplete(target);
}

void UIAnimationHelper::FillComplete(float target) {
  // A handler of the first event may destroy this component, so self is tested before FillEvent is
  // touched.
  Ref<UIAnimationHelper> self(this);
  if (target == 1) OnFillingComplete.Raise();
  if (self) FillEvent.Raise(target);
}

void UIAnimationHelper::Describe(TypeBuilder<UIAnimationHelper>& d) {
  d.Field("translateSpeed", &UIAnimationHelper::translateSpeed)
      .Field("showSpeed", &UIAnimationHelper::showSpeed)
      .Field("fillSpeed", &UIAnimationHelper::fillSpeed)
      .Field("pulseCurve", &UIAnimationHelper::pulseCurve)
      .Field("pulseDuration", &UIAnimationHelper::pulseDuration)
      .Field("OnFillingComplete", &UIAnimationHelper::OnFillingComplete)
      .Field("OnTranslatingComplete", &UIAnimationHelper::OnTranslatingComplete)
      .Field("showPos", &UIAnimationHelper::showPos)
      .Field("hidePos", &UIAnimationHelper::hidePos);
  d.Op("Show", &UIAnimationHelper::Show)
      .Op("Hide", &UIAnimationHelper::Hide)
      .Op("Pulse", &UIAnimationHelper::Pulse)
      .Op("Translate", static_cast<void (UIAnimationHelper::*)(GameObject*)>(&UIAnimationHelper::Translate))
      .Op("Fill", &UIAnimationHelper::Fill);
}

CW_REGISTER_COMPONENT(UIAnimationHelper);

}  // namespace cw
