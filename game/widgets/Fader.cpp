/*
 * Every fade ends up in Fade, which stores the start colour, target and rate and rewinds coef_;
 * Update then advances coef_ and blends until it reaches 1. That one number also carries the wait
 * before a delayed fade and tells DisableSafety when the fader is idle. Blocking stops new
 * requests only: a fade already running goes on.
 */
#include "game/widgets/Fader.h"

#include <algorithm>

#include "engine/data/Describe.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Graphic.h"
#include "game/core/SmartInvoke.h"

namespace cw {

namespace {
constexpr Color kWhite{1, 1, 1, 1};
// A frame this long is a hitch: the fade waits it out rather than jumping.
constexpr float kHitch = 0.25f;
}  // namespace

Graphic* Fader::image() {
  if (!_image) _image = GetComponent<Graphic>();
  return _image.Get();
}

void Fader::Fade(Color newColor, float time, bool newRealtimeFlag, bool resetCurrentColor) {
  Graphic* g = image();
  if (!g) return;
  if (_block) {
    // A later request overwrites this one. The start colour is not captured, so the fade begins
    // from whatever colour the graphic has when the block is lifted.
    fadeOffer = [this, newColor, time, newRealtimeFlag, resetCurrentColor] {
      Fade(newColor, time, newRealtimeFlag, resetCurrentColor);
    };
    return;
  }
  g->SetEnabled(true);
  realtime = newRealtimeFlag;
  targetColor_ = newColor;
  prevColor = g->color;
  if (resetCurrentColor) {
    // Only the alpha is reset, to the opposite end: a target alpha of 1 starts from 0, a target
    // alpha of 0 starts from 1.
    prevColor.a = newColor.a > 0 ? 0.0f : 1.0f;
    g->color = prevColor;
  }
  // Handled apart to avoid dividing by zero below; coef_ at 1 keeps Update from touching the
  // colour again.
  if (time <= 0) {
    coef_ = 1;
    g->color = newColor;
    return;
  }
  coef_ = 0;
  fadingSpeed = 1 / time;
}

void Fader::Update() {
  Graphic* g = coef_ < 1 ? image() : nullptr;
  if (!g) return;
  const float dt = realtime ? Time::unscaledDeltaTime() : Time::deltaTime();
  if (dt < kHitch) coef_ += dt * fadingSpeed;
  // The clamp holds the start colour while coef_ is negative. At the end the target is assigned
  // exactly, so the alpha test below can compare with 0.
  g->color = coef_ >= 1 ? targetColor_ : Color::Lerp(prevColor, targetColor_, std::clamp(coef_, 0.0f, 1.0f));
  if (coef_ >= 1 && g->color.a == 0) g->SetEnabled(false);
}

void Fader::FadeOn(float delay) {
  if (_block) {  // held back whole, wait included
    if (image()) fadeOffer = [this, delay] { FadeOn(delay); };
    return;
  }
  Fade(kWhite, 0.25f, true, false);
  // Must follow Fade, which sets coef_ to 0. The rate is 4 per second, so a delay of 2 starts at
  // -2 and waits half a second.
  if (image()) coef_ = -delay;
}

void Fader::FadeOn(Color color, float time) { Fade(color, time, true, false); }

void Fader::FadeOff(float time) {
  if (Graphic* g = image()) Fade({g->color.r, g->color.g, g->color.b, 0}, time, true, false);
}

void Fader::FadeOffNonRealtime(float time) {
  if (Graphic* g = image()) Fade({g->color.r, g->color.g, g->color.b, 0}, time, false, false);
}

void Fader::OnEnable() {
  // With both flags set, this one wins.
  if (fadeOffOnEnable) {
    Fade(kWhite, 0.25f, true, true);
  } else if (fadeOnOnEnable) {
    if (Graphic* g = image()) Fade({g->color.r, g->color.g, g->color.b, 0}, 1.0f, true, true);
  }
}

void Fader::SetBlock(bool block) {
  _block = block;
  // The request is moved out and the slot emptied before it runs. _block is already updated by
  // then, otherwise the call would only store itself again. Blocking anew discards a request still
  // held.
  std::function<void()> held = std::move(fadeOffer);
  fadeOffer = nullptr;
  if (!block && held) held();
}

void Fader::DisableSafety() {
  // By reference: the fader may be gone before its fade ends.
  Ref<Fader> self(this);
  // A destroyed fader also ends the wait, hence the second check before its object is used.
  SmartInvoke::WhenTrue([self] { return !self || self->coef_ >= 1; },
                        [self] {
                          if (Fader* f = self.Get()) f->gameObject().SetActive(false);
                        });
}

void Fader::Describe(TypeBuilder<Fader>& d) {
  d.Field("fadeOffOnEnable", &Fader::fadeOffOnEnable).Field("fadeOnOnEnable", &Fader::fadeOnOnEnable);
  d.Op("FadeOn", static_cast<void (Fader::*)(float)>(&Fader::FadeOn))
      .Op("FadeOff", &Fader::FadeOff)
      .Op("FadeOffNonRealtime", &Fader::FadeOffNonRealtime)
      .Op("DisableSafety", &Fader::DisableSafety)
      .Op("Block", &Fader::SetBlock);
}

CW_REGISTER_COMPONENT(Fader);

}  // namespace cw
