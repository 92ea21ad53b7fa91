#include "game/hud/UICounter.h"

#include <climits>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/data/Describe.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "engine/ui/Text.h"
#include "game/hud/UIAnimationHelper.h"

namespace cw {

void UICounter::Awake() {
  if (!keyInStore.empty()) {
    Store& store = scene().engine().store();
    count_ = store.GetInt(keyInStore, 0);
    if (count_ < 0) {
      Log::Warn("UICounter '" + gameObject().name() + "': the store holds " + std::to_string(count_) + " under \"" +
                keyInStore + "\"; counting from 0");
      count_ = 0;
    }
    // The key is there from the start, so that a first count in play only changes a value.
    store.SetInt(keyInStore, count_);
  }
  if (UIAnimationHelper* h = animationHelper.Get()) h->Hide();
  if (Text* t = numberView.Get()) t->text = std::to_string(count_);
}

void UICounter::OnDestroy() { Persist(); }

Vec3 UICounter::CollectAnchor() const {
  if (UIAnimationHelper* h = animationHelper.Get()) return h->ShowPosition();
  return transform().position();
}

void UICounter::Show() {
  // Drops the pending hide so the delay restarts: with showDelay 2, calls at 0 s and 1 s hide the
  // panel at 3 s, not at 2 s.
  CancelInvoke("Hide");
  if (UIAnimationHelper* h = animationHelper.Get()) h->Show();
  Invoke("Hide", showDelay);
}

void UICounter::Hide() {
  if (UIAnimationHelper* h = animationHelper.Get()) h->Hide();
}

void UICounter::Add() {
  Show();
  // Counters stop at their bounds instead of wrapping.
  count_ = SaturatingAdd(count_, 1);
  added_ = SaturatingAdd(added_, 1);
  Changed();
  if (UIAnimationHelper* h = imageHelper.Get()) h->Pulse(true);
}

bool UICounter::Substract() {
  if (count_ == 0 || count_ == INT_MIN) return false;
  Show();
  --count_;
  Changed();
  if (UIAnimationHelper* h = imageHelper.Get()) h->Pulse(false);
  return true;
}

void UICounter::Changed() {
  if (Text* t = numberView.Get()) t->text = std::to_string(count_);
  Persist();
}

// The store keeps the value in memory and writes its file at the end of the frame.
void UICounter::Persist() {
  if (!keyInStore.empty()) scene().engine().store().SetInt(keyInStore, count_);
}

void UICounter::Describe(TypeBuilder<UICounter>& d) {
  d.Field("keyInStore", &UICounter::keyInStore)
      .Field("numberView", &UICounter::numberView)
      .Field("showDelay", &UICounter::showDelay)
      .Field("animationHelper", &UICounter::animationHelper)
      .Field("imageHelper", &UICounter::imageHelper);
  d.Op("Show", &UICounter::Show).Op("Add", &UICounter::Add).Op("Substract", &UICounter::Substract);
  d.Op("Hide", &UICounter::Hide);  // reached by the delayed call by name
}

CW_REGISTER_COMPONENT(UICounter);

}  // namespace cw
