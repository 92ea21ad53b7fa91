/*
 * Finds the joystick once on waking, even a switched-off one, and moves by its deflection times
 * speed and frame time, vertical going to z. Without a joystick the object stays put.
 */
#include "game/demo/StickMover.h"

#include "engine/data/Describe.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "engine/ui/Joystick.h"

namespace cw {

void StickMover::Awake() { joystick_ = scene().FindObjectOfType<Joystick>(true); }

void StickMover::Update() {
  Joystick* j = joystick_.Get();
  if (!j) return;
  transform().Translate(Vec3(j->Horizontal(), 0, j->Vertical()) * (speed * Time::deltaTime()));
}

void StickMover::Describe(TypeBuilder<StickMover>& d) { d.Field("speed", &StickMover::speed); }

CW_REGISTER_COMPONENT(StickMover);

}  // namespace cw
