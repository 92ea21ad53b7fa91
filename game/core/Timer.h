#pragma once
// Raises an authored event list a fixed time after it starts. A pooled timer starts at every
// hand-out; one placed in the scene (`notCreatedFromPoolManager`) starts before its first
// frame. Switching it off cancels the countdown. ForceMovement and ShowJoystick let event lists
// steer the start of play.
#include "engine/scene/Component.h"
#include "engine/scene/EventList.h"
#include "game/core/IPool.h"

namespace cw {

class Timer : public Component, public IPool {
 public:
  bool notCreatedFromPoolManager = false;
  float delay = 0;  // seconds of scaled game time from start to OnTimeLeft
  EventList OnTimeLeft;
  EventList OnReset;  // at each start, before the countdown

  void OnTakeFromPool() override;
  // Back to the pool; a timer placed in the scene stays on and running.
  void ReturnToPool();
  void ForceMovement(bool b);
  // Switches the scene's on-screen joystick on or off (found also while off); none: nothing.
  void ShowJoystick(bool b);

  void Start() override;
  void OnDisable() override;
  static void Describe(TypeBuilder<Timer>& d);

 private:
  void Action();
};

}  // namespace cw
