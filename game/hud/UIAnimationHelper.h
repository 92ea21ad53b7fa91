#pragma once
// Four independent animations of one interface element: a show/hide slide between two marker
// elements driven every frame by `showing`, a one-shot scale pulse along an authored curve, a
// move at constant speed onto another element, and a fill of the element's image towards a
// target amount. Starting a pulse, a move or a fill replaces one of the same kind still under
// way: the newer one wins.
#include <cstdint>

#include "engine/anim/Curve.h"
#include "engine/core/Math.h"
#include "engine/scene/CallbackList.h"
#include "engine/scene/Component.h"
#include "engine/scene/EventList.h"
#include "engine/scene/Ref.h"

namespace cw {

class Image;
class RectTransform;

class UIAnimationHelper : public Component {
 public:
  float translateSpeed = 0;  // canvas units per second
  float showSpeed = 0;       // share of the remaining way per second of the slide
  float fillSpeed = 0;       // fill amount per second
  AnimationCurve pulseCurve;  // scale offset over the pulse's normalized time
  float pulseDuration = 0;   // seconds
  CallbackList<float> FillEvent;  // at the end of every fill, with its target
  EventList OnFillingComplete;    // at the end of a fill to exactly 1
  EventList OnTranslatingComplete;
  Ref<RectTransform> showPos;  // markers of the shown and the hidden place
  Ref<RectTransform> hidePos;

  void Show() { showing_ = true; }
  void Hide() { showing_ = false; }
  void Pulse(bool growing);
  void Translate(RectTransform* newPos);
  void Translate(GameObject* newPos);  // the element on that object, for event lists
  void Fill(float value);
  // The world position of the shown place.
  Vec3 ShowPosition() const;

  bool showing() const { return showing_; }
  bool hideAndShowOption() const { return hideAndShowOption_; }

  void Awake() override;
  void Update() override;
  static void Describe(TypeBuilder<UIAnimationHelper>& d);

 private:
  Routine Pulsing(bool growing, uint64_t run);
  Routine Translating(Ref<RectTransform> newPos, uint64_t run);
  Routine Filling(float target, uint64_t run);
  void FillComplete(float target);
  bool currentPosition(Vec3& out) const;

  Ref<Image> image;
  bool showing_ = false;
  bool hideAndShowOption_ = false;
  // Each start bumps its kind's number; an older routine that sees another number ends.
  uint64_t pulseRun_ = 0, translateRun_ = 0, fillRun_ = 0;
};

}  // namespace cw
