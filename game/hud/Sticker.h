#pragma once
// The reward for a throw: when a grabbed car comes down below the road, an effect is made at
// the landing point, a rating sticker pops up on the screen over it, and one to three nuts fly
// from it into the nut counter, more the farther from the road's centre line the car landed.
// The pop-up is an authored animation (trigger "play") whose events call OnReadyToCollect,
// one nut per call. Each sticker played raises `Played` with its rating; each nut that reaches
// the counter raises `onNutArrived`.
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/CallbackList.h"
#include "engine/scene/Component.h"
#include "engine/scene/EventList.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Registry.h"

namespace cw {

class Animator;
class Camera;
class Image;
class RectTransform;
class Sprite;
class Template;
class UICounter;

enum class StickerType { None = 0, Good = 1, Great = 2 };

class Sticker : public Component {
 public:
  std::vector<std::shared_ptr<const Sprite>> sprites;  // one picture per StickerType
  std::shared_ptr<const Template> particle;            // the landing effect
  Ref<Image> stickerImage;
  float normalizedBorder = 0.1f;  // margin kept from the screen's edges, a share of its width
  Ref<RectTransform> nut;          // the flying nut, a child resting at local (0, 0, 0)
  Ref<UICounter> nutCounter;
  EventList onNutArrived;
  CallbackList<StickerType> Played;

  static constexpr float transferTime = 0.3f;  // seconds of one nut's flight
  static inline Ref<Sticker> instance;

  static void PlaySticker(const Vec3& particlePos);
  static StickerType GetStickerType(float distance);
  // The nut counter of the scene's sticker, or null (for tools).
  static UICounter* NutCounter();
  // Sends one nut of the current sticker to the counter; nothing when none is left.
  void OnReadyToCollect();

  int currentStickerNutCount() const { return currentStickerNutCount_; }
  const Vec3& lastScorePosition() const { return lastScorePosition_; }

  void Awake() override;
  void LateUpdate() override { UpdatePos(); }
  static void Describe(TypeBuilder<Sticker>& d);

 private:
  Routine MovingNut();
  void UpdatePos();
  void NutArrived();

  Ref<Camera> cam;
  Ref<RectTransform> rectTransform_;
  Ref<Animator> stickerAnimator;
  Vec3 lastScorePosition_{0};
  int resolutionWidth_ = 0, resolutionHeight_ = 0;
  int currentStickerNutCount_ = 0;
};

}  // namespace cw

CW_ENUM_NAMES(cw::StickerType, "None", "Good", "Great");
