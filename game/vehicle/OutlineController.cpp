/*
 * Writes the shared outline material's colour every Update, scaling its opacity by the pulse
 * curve, while a swap routine changes the underlying colour across frames. Static calls reach the
 * controller through the instance that Awake sets, and do nothing or give 0 before then. Each swap
 * takes a new token, and a run holding an older one quits when it next compares them.
 */
#include "game/vehicle/OutlineController.h"

#include <algorithm>
#include <cmath>

#include "engine/data/Describe.h"
#include "engine/render/Material.h"
#include "engine/time/Time.h"

namespace cw {

void OutlineController::Awake() {
  instance = this;
  ColorSwapped.Reserve(16);  // the cars waiting on a swap at once, room taken before play
}

float OutlineController::ApplySpeed() {
  OutlineController* o = instance.Get();
  return o ? o->_applySpeed : 0.0f;
}

void OutlineController::Update() {
  double t = pulseLength > 0 ? (Time::timeAsDouble() - offset) / pulseLength : 0.0;
  // Keeps only the fraction of the pulse: 5 seconds after offset with pulseLength 2, t is 2.5 and
  // phase 0.5.
  float phase = static_cast<float>(t - std::floor(t));
  Color c(color.r * baseMultiplier.r, color.g * baseMultiplier.g, color.b * baseMultiplier.b);
  c.a = baseMultiplier.a * color.a * std::clamp(curve.empty() ? 1.0f : curve.Evaluate(phase), 0.0f, 1.0f);
  if (Material* m = pulseMaterial.get()) m->SetColor(c);
}

void OutlineController::SwapColor(const Color& newColor) {
  OutlineController* o = instance.Get();
  if (!o || !o->gameObject().activeInHierarchy()) return;
  if (o->swapRoutine != 0) o->StopRoutine(o->swapRoutine);
  o->swapRoutine = 0;
  uint64_t token = ++o->swapToken;
  RoutineHandle h = o->StartRoutine(o->SwappingColor(newColor, token));
  // The first step ran already; a swap that ended in it (or was replaced by a
  // callback's own swap) is not running any more.
  if (o->swapToken == token && o->swapRunning) o->swapRoutine = h;
}

Routine OutlineController::SwappingColor(Color newColor, uint64_t token) {
  swapRunning = true;
  auto step = [this](float dt) { return swapHalfTime > 0 ? dt / swapHalfTime : 2.0f; };
  // Picks up from the present opacity, so the outline never jumps: alpha 0.4 starts i at 0.6, and
  // an invisible outline skips the fade-out.
  float i = 1 - color.a;
  while (i < 1) {
    i += step(Time::deltaTime());
    color.a = std::clamp(1 - i, 0.0f, 1.0f);
    co_await NextFrame{};
    if (token != swapToken) co_return;
  }
  color = Color(newColor.r, newColor.g, newColor.b, 0);
  ColorSwapped.Raise();
  if (token != swapToken) co_return;  // a subscriber started another swap
  // The pulse restarts at phase 0 here, where alpha is 0 and the jump along the curve cannot show.
  offset = Time::timeAsDouble();
  i = 0;
  while (i < newColor.a) {
    i += step(Time::deltaTime());
    color.a = std::clamp(i, 0.0f, 1.0f);
    co_await NextFrame{};
    if (token != swapToken) co_return;
  }
  swapRoutine = 0;
  swapRunning = false;
  // The last step can carry alpha past newColor.a; this settles it exactly.
  color = newColor;
}

void OutlineController::Describe(TypeBuilder<OutlineController>& d) {
  d.Field("pulseMaterial", &OutlineController::pulseMaterial).Required().Field("curve", &OutlineController::curve);
  d.Field("pulseLength", &OutlineController::pulseLength).Field("_applySpeed", &OutlineController::_applySpeed);
  d.Field("baseMultiplier", &OutlineController::baseMultiplier).Field("swapHalfTime", &OutlineController::swapHalfTime);
}

CW_REGISTER_COMPONENT(OutlineController);

}  // namespace cw
