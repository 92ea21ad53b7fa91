/*
 * Each start raises OnReset, then asks for a delayed call of Action, which raises OnTimeLeft. The
 * flag notCreatedFromPoolManager decides whether Start begins the countdown itself and whether
 * ReturnToPool does anything.
 */
#include "game/core/Timer.h"

#include "engine/data/Describe.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Joystick.h"
#include "game/core/PoolManager.h"
#include "game/core/Vehicle.h"

namespace cw {

void Timer::OnTakeFromPool() {
  OnReset.Raise();
  Invoke("Action", delay);
}

// The flag must stay off on pooled timers: the pool calls OnTakeFromPool regardless of it, so
// Start would ask for a second countdown.
void Timer::Start() {
  if (notCreatedFromPoolManager) OnTakeFromPool();
}

// Without this, a call pending from one hand-out could fire during the next.
void Timer::OnDisable() { CancelInvoke(); }

void Timer::Action() { OnTimeLeft.Raise(); }

void Timer::ReturnToPool() {
  if (!notCreatedFromPoolManager) PoolManager::Erase(&gameObject());
}

void Timer::ForceMovement(bool b) {
  if (Vehicle* v = Vehicle::instance.Get()) v->SetForcedMovement(b);
}

void Timer::ShowJoystick(bool b) {
  if (Joystick* j = scene().FindObjectOfType<Joystick>(true)) j->gameObject().SetActive(b);
}

void Timer::Describe(TypeBuilder<Timer>& d) {
  d.Field("notCreatedFromPoolManager", &Timer::notCreatedFromPoolManager)
      .Field("delay", &Timer::delay)
      .Field("OnTimeLeft", &Timer::OnTimeLeft)
      .Field("OnReset", &Timer::OnReset);
  d.Op("ReturnToPool", &Timer::ReturnToPool)
      .Op("ForceMovement", &Timer::ForceMovement)
      .Op("ShowJoystick", &Timer::ShowJoystick)
      .Op("Action", &Timer::Action);  // reached by the delayed call by name
}

CW_REGISTER_COMPONENT(Timer);

}  // namespace cw
