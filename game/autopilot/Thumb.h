#pragma once
// One finger on the screen as scripted input, for the runner and the autopilot: held on the
// lower screen as the joystick's thumb, or tapping at a screen point. A thumb goes down in one
// frame and is moved from the next on (a press reads where the pointer is at the end of its
// frame); a tap goes down in one frame and up in the next.
#include "engine/core/Math.h"
#include "engine/scene/Ref.h"

namespace cw {

class Engine;
class Joystick;
class ScriptedInput;

class Thumb {
 public:
  // First thing each frame: lifts a tap that went down in the frame before.
  void BeginFrame(ScriptedInput& in);
  // Deflects the stick by `value` (length at most 1): a thumb that is up goes down at the
  // stick's anchor first. A zero value lifts it, unless `hold` keeps it down at the anchor.
  void Steer(ScriptedInput& in, Vec2 value, bool hold = false);
  // After the frame's Steer calls: moves the thumb to where the deflection puts it, from
  // the frame after it went down.
  void EndFrame(ScriptedInput& in, Engine& engine);
  // A quick tap at `at`; false (nothing done) while the thumb is down or a tap is under way.
  bool Tap(ScriptedInput& in, Vec2 at);

  bool stickDown() const { return down_; }
  // A tap is under way, or its release is this frame's: the pointer is not free for a press.
  bool tapping() const { return releaseDue_ || releasedNow_; }
  // Game time at which the stick's thumb last went down.
  double stickDownSince() const { return downSince_; }

  // Where the stick's thumb goes down: the middle of the lower screen.
  static Vec2 Anchor();
  static Vec2 ScreenCentre();

 private:
  bool down_ = false;
  bool wasDown_ = false;
  bool moveDue_ = false;
  double downSince_ = 0;
  Vec2 anchor_{0};
  Vec2 axis_{0};
  bool releaseDue_ = false;
  bool releasedNow_ = false;
  Vec2 tapAt_{0};
  // The scene's stick, looked up once per scene load.
  Ref<Joystick> stick_;
  int stickScene_ = -1;
};

}  // namespace cw
