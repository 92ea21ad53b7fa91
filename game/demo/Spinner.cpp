/*
 * Turns its object by rate times frame time: 90 degrees per second gives 1.5 degrees in a 1/60 s
 * frame.
 */
#include "game/demo/Spinner.h"

#include "engine/data/Describe.h"
#include "engine/time/Time.h"

namespace cw {

void Spinner::Update() { transform().Rotate(axis, degreesPerSecond * Time::deltaTime()); }

void Spinner::Describe(TypeBuilder<Spinner>& d) {
  d.Field("axis", &Spinner::axis).Field("degreesPerSecond", &Spinner::degreesPerSecond).Op("Reverse", &Spinner::Reverse);
}

CW_REGISTER_COMPONENT(Spinner);

}  // namespace cw
