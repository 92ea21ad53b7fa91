#pragma once
// The game's interface button with a tactile press: a touch drops it onto its own drop shadow
// (by the shadow's distance) and darkens it; releasing on it restores it and raises `actions`;
// sliding off, or the button being switched off, restores it without acting.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/EventList.h"
#include "engine/scene/Ref.h"

namespace cw {

class Graphic;
class Shadow;

class UIButton : public Component {
 public:
  EventList actions;

  bool focused() const { return focused_; }
  Shadow* shadow() const;
  const Color& color() const { return color_; }

  void Awake() override;
  void OnDisable() override;
  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void OnPointerExit(const PointerEventData& e) override;
  static void Describe(TypeBuilder<UIButton>& d);

 private:
  void Press();
  void Release();
  Vec3 Offset() const;

  bool focused_ = false;
  Ref<Shadow> shadow_;
  Ref<Graphic> background;
  Color color_{1, 1, 1, 1};
  Vec3 pressOffset_{0};
};

}  // namespace cw
