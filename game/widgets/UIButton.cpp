/*
 * Press and Release change only the looks and focused_, while the pointer handlers decide which
 * events are raised. focused_ pairs each Press with one Release, so the offset is added once and
 * taken back once. The frame of the latest touch is shared by all buttons.
 */
#include "game/widgets/UIButton.h"

#include <vector>

#include "engine/data/Describe.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Outline.h"
#include "engine/ui/Shadow.h"

namespace cw {

void UIButton::Awake() {
  background = GetComponent<Graphic>();
  if (Graphic* g = background.Get()) color_ = g->color;
  std::vector<Shadow*> effects;
  gameObject().GetComponents(effects);
  // An Outline is also found as a Shadow and must not set the press distance. Among several plain
  // shadows the last one is used.
  for (Shadow* s : effects)
    if (!dynamic_cast<Outline*>(s)) shadow_ = s;
}

Shadow* UIButton::shadow() const { return shadow_.Get(); }

Vec3 UIButton::Offset() const {
  const Shadow* s = shadow_.Get();
  return s ? Vec3(s->effectDistance.x, s->effectDistance.y, 0) : Vec3(0);
}

void UIButton::Press() {
  focused_ = true;
  if (Shadow* s = shadow_.Get()) s->SetEnabled(false);
  // Stored for Release. From (10, 20), a distance of (2, -3) puts the button at (12, 17); without
  // a shadow it only darkens.
  pressOffset_ = Offset();
  transform().SetLocalPosition(transform().localPosition() + pressOffset_);
  if (Graphic* g = background.Get()) g->color = Color(color_.r * 0.5f, color_.g * 0.5f, color_.b * 0.5f, color_.a);
}

void UIButton::Release() {
  focused_ = false;
  if (Shadow* s = shadow_.Get()) s->SetEnabled(true);
  // Back by the way it went down, even if the shadow has changed meanwhile.
  transform().SetLocalPosition(transform().localPosition() - pressOffset_);
  if (Graphic* g = background.Get()) g->color = color_;
}

void UIButton::OnPointerDown(const PointerEventData&) {
  // Stamped before the focus check, so a second touch on a held button counts as well.
  pressFrame_ = Time::frameCount();
  if (focused_) return;
  Press();
  onPress.Raise();
}

bool UIButton::PressedThisFrame() { return *pressFrame_ != 0 && *pressFrame_ == Time::frameCount(); }

void UIButton::OnPointerExit(const PointerEventData&) {
  if (focused_) Release();
}

void UIButton::OnPointerUp(const PointerEventData&) {
  // Sliding off has already cleared focused_, so lifting the finger afterwards raises nothing.
  if (!focused_) return;
  // Restored before the actions run: if one of them hides the button, OnDisable finds nothing left
  // to undo.
  Release();
  actions.Raise();
}

// Switched off while held down (the panel hidden, the finger still on it): it comes back raised.
void UIButton::OnDisable() {
  if (focused_) Release();
}

void UIButton::Describe(TypeBuilder<UIButton>& d) {
  d.Field("actions", &UIButton::actions).Field("onPress", &UIButton::onPress);
}

CW_REGISTER_COMPONENT(UIButton);

}  // namespace cw
