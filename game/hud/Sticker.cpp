/*
 * Turns a landing point into a rating, an effect, a picture and a number of nuts to send.
 * PlaySticker sets this up and enables the component, whose LateUpdate keeps the sticker over the
 * landing point on the screen. OnReadyToCollect takes one nut off the count and starts the
 * MovingNut routine, which ends in NutArrived. That credits the counter and, when no nut is left
 * to send, hides the nut and disables the component until the next PlaySticker.
 */
#include "game/hud/Sticker.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/data/Describe.h"
#include "engine/data/Template.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "game/core/PoolManager.h"
#include "game/core/WorldGrid.h"
#include "game/hud/UICounter.h"

namespace cw {

void Sticker::Awake() {
  stickerAnimator = gameObject().GetComponentInChildren<Animator>(true);
  rectTransform_ = GetComponent<RectTransform>();
  cam = Camera::main();
  instance = this;
  resolutionWidth_ = Screen::width();
  resolutionHeight_ = Screen::height();
  // Missing references are reported together; the code that uses them tests for them and does
  // without.
  std::string missing;
  if (sprites.size() < 3) missing += " three sprites,";
  if (!nut) missing += " nut,";
  if (!nutCounter) missing += " nutCounter,";
  if (!stickerImage) missing += " stickerImage,";
  if (!particle) missing += " particle,";
  if (!missing.empty()) {
    missing.pop_back();
    Log::Error("Sticker on '" + gameObject().name() + "' lacks" + missing);
  }
  // Two cars can land in the same moment.
  if (particle) PoolManager::Reserve(*particle, 2);
}

// Measured in road tiles of 16 units: 20 gives 1.25 and None, 32 gives 2 and Good, 48 gives 3 and
// Great. The limits fall at 24 and 40.
StickerType Sticker::GetStickerType(float distance) {
  const float d = distance * (1.0f / WorldGrid::roadTileSize);
  if (d < 1.5f) return StickerType::None;
  if (d < 2.5f) return StickerType::Good;
  return StickerType::Great;
}

UICounter* Sticker::NutCounter() {
  Sticker* s = instance.Get();
  return s ? s->nutCounter.Get() : nullptr;
}

void Sticker::PlaySticker(const Vec3& particlePos) {
  Sticker* s = instance.Get();
  if (!s) return;
  s->SetEnabled(true);
  if (s->particle) PoolManager::Create(*s->particle, particlePos);
  s->lastScorePosition_ = particlePos;
  if (RectTransform* n = s->nut.Get()) n->gameObject().SetActive(true);
  const StickerType t = GetStickerType(std::abs(particlePos.x));
  // The rating's number picks the picture and, plus one, sets the nuts: None pays 1, Good 2, Great
  // 3.
  const auto index = static_cast<size_t>(t);
  if (Image* im = s->stickerImage.Get(); im && index < s->sprites.size()) im->sprite = s->sprites[index];
  // Nuts the previous sticker has not sent yet are dropped; those already flying still arrive.
  s->currentStickerNutCount_ = static_cast<int>(t) + 1;
  if (Animator* a = s->stickerAnimator.Get()) a->SetTrigger("play");
  s->Played.Raise(t);
}

void Sticker::OnReadyToCollect() {
  if (currentStickerNutCount_ <= 0) return;
  // Taken off before the flight, so that the last nut finds the count at zero on arrival and
  // closes the sticker.
  --currentStickerNutCount_;
  if (UICounter* counter = nutCounter.Get()) counter->Show();
  // A nut that cannot fly (the sticker is switched off) arrives at once rather than never.
  if (!StartRoutine(MovingNut())) NutArrived();
}

Routine Sticker::MovingNut() {
  float u = 1;  // share of the flight's time still to go
  for (;;) {
    if (u <= 0) break;
    RectTransform* n = nut.Get();
    UICounter* counter = nutCounter.Get();
    if (n && counter) {
      const Vec3 p = n->transform().position(), a = counter->CollectAnchor();
      // This frame's share of the time left, applied to the distance left, keeps the pace even and
      // still meets a counter that moves. With 0.03 s frames the first step covers 0.1 of the way,
      // the next 0.1 / 0.9 of the remaining 0.9, again 0.1.
      const float f = std::clamp(Time::deltaTime() / u / transferTime, 0.0f, 1.0f);
      n->transform().SetPosition(p + (a - p) * f);
    }
    co_await NextFrame{};
    u -= Time::deltaTime() / transferTime;
  }
  NutArrived();
}

void Sticker::NutArrived() {
  if (UICounter* counter = nutCounter.Get()) counter->Add();
  onNutArrived.Raise();
  RectTransform* n = nut.Get();
  if (n) n->transform().SetLocalPosition({0, 0, 0});
  if (currentStickerNutCount_ <= 0) {
    if (n) n->gameObject().SetActive(false);
    SetEnabled(false);
  }
}

void Sticker::UpdatePos() {
  Camera* c = cam.Get();
  if (!c) cam = c = Camera::main();
  RectTransform* rt = rectTransform_.Get();
  if (!c || !rt) return;
  const Vec3 camPos = c->transform().position();
  const Vec3 forward = c->forward();
  // With forward (0, 0, 1), an offset of (2, 0, -5) becomes (20, 0, 1) in the branch below.
  Vec3 r = lastScorePosition_ - camPos;
  // Behind the camera: bring the point in front of it on the same side, so that it projects
  // towards the matching edge of the screen.
  if (glm::dot(r, forward) < 0) r = (r - forward * glm::dot(r, forward)) * 10.0f + forward;
  const Vec3 s = c->WorldToScreenPoint(camPos + r);
  const float b = normalizedBorder, w = static_cast<float>(resolutionWidth_), h = static_cast<float>(resolutionHeight_);
  const float aspect = c->aspect();
  // The aspect makes the vertical margin a share of the width too: at 1000 by 2000 pixels and
  // border 0.1, both margins are 100. The max keeps the upper limit from falling below the lower,
  // which std::clamp does not allow.
  const float x = std::clamp(s.x, b * w, std::max(b * w, (1 - b) * w));
  const float y = std::clamp(s.y, b * h * aspect, std::max(b * h * aspect, (1 - b * aspect) * h));
  // The interface is laid out in canvas pixels; the margin is kept in screen pixels.
  Vec2 p(x, y);
  if (const Canvas* canvas = rt->canvas()) p = canvas->ScreenToCanvas(p);
  transform().SetPosition({p.x, p.y, 0});
}

void Sticker::Describe(TypeBuilder<Sticker>& d) {
  d.Field("sprites", &Sticker::sprites)
      .Field("particle", &Sticker::particle)
      .Field("stickerImage", &Sticker::stickerImage)
      .Field("normalizedBorder", &Sticker::normalizedBorder)
      .Field("nut", &Sticker::nut)
      .Field("nutCounter", &Sticker::nutCounter)
      .Field("onNutArrived", &Sticker::onNutArrived);
  d.Op("OnReadyToCollect", &Sticker::OnReadyToCollect);
}

CW_REGISTER_COMPONENT(Sticker);

}  // namespace cw
