#pragma once
// The game's interface button with a tactile press: a touch drops it onto its own drop shadow
// (by the shadow's distance), darkens it and raises `onPress`; releasing on it restores it and
// raises `actions`; sliding off, or the button being switched off, restores it without acting.
#include <cstdint>

#include "engine/core/AppStatic.h"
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
  EventList onPress;

  // Whether the primary pointer went down on a button this frame: that touch is the button's,
  // not a tap on the screen behind it.
  static bool PressedThisFrame();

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
  static inline AppStatic<uint64_t> pressFrame_{0};  // frame numbers count from 1
};

}  // namespace cw
