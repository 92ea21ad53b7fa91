/*
 * Turns steering values and taps into presses, moves and releases of one scripted pointer. Each
 * frame runs BeginFrame, then Steer or Tap, then EndFrame, which compares the thumb's state with
 * the one BeginFrame recorded.
 */
#include "game/autopilot/Thumb.h"

#include "engine/Engine.h"
#include "engine/core/Screen.h"
#include "engine/input/ScriptedInput.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Joystick.h"

namespace cw {

Vec2 Thumb::Anchor() { return {static_cast<float>(Screen::width()) * 0.5f, static_cast<float>(Screen::height()) * 0.2f}; }

Vec2 Thumb::ScreenCentre() {
  return {static_cast<float>(Screen::width()) * 0.5f, static_cast<float>(Screen::height()) * 0.5f};
}

void Thumb::BeginFrame(ScriptedInput& in) {
  wasDown_ = down_;
  releasedNow_ = false;
  if (!releaseDue_) return;
  in.Release(tapAt_);
  releaseDue_ = false;
  releasedNow_ = true;
}

void Thumb::Steer(ScriptedInput& in, Vec2 value, bool hold) {
  axis_ = value;
  if (glm::length(axis_) < 1e-6f) {
    axis_ = Vec2(0);
    if (!hold) {
      if (down_) in.Release(anchor_);
      // Also drops a move queued earlier this frame, so EndFrame won't move a lifted thumb.
      down_ = moveDue_ = false;
      return;
    }
  }
  if (!down_) {
    anchor_ = Anchor();
    in.Press(anchor_);
    down_ = true;
    const Scene* scene = Scene::Active();
    downSince_ = scene ? scene->engine().time().time : 0.0;
  }
  moveDue_ = true;
}

void Thumb::EndFrame(ScriptedInput& in, Engine& engine) {
  // moveDue_ stays set through the press frame, so the deflection is applied in the next one even
  // without another Steer.
  const bool justPressed = down_ && !wasDown_;
  if (!down_ || !moveDue_ || justPressed) return;
  if (stickScene_ != engine.scenesLoaded() || !stick_) {
    stickScene_ = engine.scenesLoaded();
    stick_ = engine.scene().FindObjectOfType<Joystick>(true);
  }
  // Fallback without a joystick: on a screen 1000 wide, an axis of (0.5, 0) moves the thumb 50
  // right of the anchor.
  float radius = 0.1f * static_cast<float>(Screen::width());
  if (Joystick* j = stick_.Get()) radius = j->ScreenRadius();
  in.Move(anchor_ + axis_ * radius);
  moveDue_ = false;
}

bool Thumb::Tap(ScriptedInput& in, Vec2 at) {
  if (releaseDue_ || down_) return false;
  in.Press(at);
  tapAt_ = at;
  releaseDue_ = true;
  return true;
}

}  // namespace cw
