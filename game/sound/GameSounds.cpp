/*
 * Turns the vehicle's motion and the collapse's progress into two looping voices, and plays
 * one-shots and vibrations on request. Awake restores the mute choice, Start subscribes to the
 * sticker's ratings and starts the loops, and Update then sets their gain and pitch. One-shots go
 * through Shot and vibrations through Buzz, which tests the mute flag itself. ToggleMute flips
 * that flag and passes it on to the store, the audio and the icons.
 */
#include "game/sound/GameSounds.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/audio/AudioClip.h"
#include "engine/data/Describe.h"
#include "engine/platform/Haptics.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "game/hud/Sticker.h"
#include "game/level/LevelInfo.h"
#include "game/road/Road.h"
#include "game/vehicle/PlayerController.h"

namespace cw {

void GameSounds::Awake() {
  muted_ = scene().engine().store().GetInt(kMutedKey, 0, 0, 1) != 0;
  Audio::SetMuted(muted_);
  ShowMute();
}

void GameSounds::Start() {
  if (Sticker* s = Sticker::instance.Get()) s->Played.Add(this, &GameSounds::PlaySticker);
  // Until this is set OnEnable starts nothing, so the loops are not started twice when the
  // component is enabled before Start.
  started_ = true;
  StartLoops();
}

// The loops begin with the scene's first frame, and again when the sound comes back on.
void GameSounds::OnEnable() {
  if (started_) StartLoops();
}

void GameSounds::StartLoops() {
  // The music carries on from the last level where it plays the same clip.
  if (music) Audio::PlayMusic(music, musicVolume);
  hum_.Play(engineHum, effectsVolume * humVolume, humPitch);
  rumble_.Play(collapseRumble, 0);
}

// Leaves the music alone. The eased speed share is kept too, so Update goes on from it after a
// restart.
void GameSounds::OnDisable() {
  hum_.Stop();
  rumble_.Stop();
}

void GameSounds::Update() {
  PlayerController* p = PlayerController::instance.Get();
  float share = 0;
  // Without a vehicle, or with a full speed of 0, which could not be divided by, the share stays 0
  // and the hum eases back to rest.
  if (p && p->speed > 0) {
    const Vec3 v = p->Velocity();
    // Vertical speed is left out, so a fall does not raise the hum.
    share = std::clamp(std::hypot(v.x, v.z) / p->speed, 0.0f, 1.0f);
  }
  // The part of the remaining gap closed this frame: an easing of 0.15 s and a frame of 0.03 s
  // give 0.2, so a share heading from 0 to 1 reads 0.2, then 0.36. The upper bound keeps a long
  // frame from overshooting.
  const float k = humEasing > 0 ? std::clamp(Time::deltaTime() / humEasing, 0.0f, 1.0f) : 1.0f;
  speedShare_ += (share - speedShare_) * k;
  humGain_ = effectsVolume * (humVolume + (humVolumeFast - humVolume) * speedShare_);
  humPitch_ = humPitch + (humPitchFast - humPitch) * speedShare_;
  hum_.Set(humGain_, humPitch_);

  // The rumble follows the shake's rule at its own distance, and ends with the last tile.
  float near = 0;
  if (Road* r = Road::instance.Get(); r && p) {
    const float front = r->CollapseFrontZ();
    // Once the front has passed the road's full length, tile count times tile size, the factor
    // stays 0.
    if (front < LevelInfo::roadTileSize * static_cast<float>(r->tiles().size()))
      near = Road::ShakeFactor(p->transform().position().z - front, rumbleDistance);
  }
  // Squared, so the rumble stays low until the front is close: a factor of 0.5 with the default
  // volumes gives 0.6 * 0.25 = 0.15.
  rumbleGain_ = effectsVolume * rumbleVolume * near * near;
  rumble_.Set(rumbleGain_, 1);
}

void GameSounds::Shot(const std::shared_ptr<const AudioClip>& clip, float pitch) {
  if (clip) Audio::PlayOneShot(clip, effectsVolume, pitch);
}

void GameSounds::Buzz(int milliseconds) const {
  if (!muted_) Haptics::Vibrate(milliseconds);
}

void GameSounds::PlayFall() {
  Shot(fall);
  Buzz(fallVibration);
}

void GameSounds::PlayRescue() {
  Shot(rescue);
  Buzz(rescueVibration);
}

// An index without a pitch of its own, negative ones included, still chimes, at pitch 1.
void GameSounds::PlayStar(int index) {
  const bool known = index >= 0 && static_cast<size_t>(index) < starPitches.size();
  Shot(star, known ? starPitches[static_cast<size_t>(index)] : 1.0f);
}

// A rating beyond the list plays no clip, but the vibration still comes.
void GameSounds::PlaySticker(StickerType rating) {
  const auto i = static_cast<size_t>(rating);
  if (i < stickers.size()) Shot(stickers[i]);
  Buzz(landingVibration);  // a thrown car has landed
}

void GameSounds::ToggleMute() {
  muted_ = !muted_;
  scene().engine().store().SetInt(kMutedKey, muted_ ? 1 : 0);
  Audio::SetMuted(muted_);
  ShowMute();
}

void GameSounds::ShowMute() {
  const auto& sprite = muted_ ? soundOffSprite : soundOnSprite;
  if (!sprite) return;
  if (Image* icon = muteIcon.Get()) icon->sprite = sprite;
  for (auto& other : otherMuteIcons)
    if (Image* icon = other.Get()) icon->sprite = sprite;
}

void GameSounds::Describe(TypeBuilder<GameSounds>& d) {
  d.Field("music", &GameSounds::music).Field("musicVolume", &GameSounds::musicVolume);
  d.Field("engineHum", &GameSounds::engineHum)
      .Field("humVolume", &GameSounds::humVolume)
      .Field("humVolumeFast", &GameSounds::humVolumeFast)
      .Field("humPitch", &GameSounds::humPitch)
      .Field("humPitchFast", &GameSounds::humPitchFast)
      .Field("humEasing", &GameSounds::humEasing);
  d.Field("collapseRumble", &GameSounds::collapseRumble)
      .Field("rumbleVolume", &GameSounds::rumbleVolume)
      .Field("rumbleDistance", &GameSounds::rumbleDistance);
  d.Field("effectsVolume", &GameSounds::effectsVolume)
      .Field("lift", &GameSounds::lift)
      .Field("drop", &GameSounds::drop)
      .Field("fall", &GameSounds::fall)
      .Field("rescue", &GameSounds::rescue)
      .Field("nut", &GameSounds::nut)
      .Field("button", &GameSounds::button)
      .Field("stickers", &GameSounds::stickers)
      .Count(3)
      .Field("star", &GameSounds::star)
      .Field("starPitches", &GameSounds::starPitches);
  d.Field("landingVibration", &GameSounds::landingVibration)
      .Field("fallVibration", &GameSounds::fallVibration)
      .Field("rescueVibration", &GameSounds::rescueVibration);
  d.Field("muteIcon", &GameSounds::muteIcon)
      .Field("otherMuteIcons", &GameSounds::otherMuteIcons)
      .Field("soundOnSprite", &GameSounds::soundOnSprite)
      .Field("soundOffSprite", &GameSounds::soundOffSprite);
  d.Op("PlayLift", &GameSounds::PlayLift)
      .Op("PlayDrop", &GameSounds::PlayDrop)
      .Op("PlayFall", &GameSounds::PlayFall)
      .Op("PlayRescue", &GameSounds::PlayRescue)
      .Op("PlayNut", &GameSounds::PlayNut)
      .Op("PlayButton", &GameSounds::PlayButton)
      .Op("PlayStar", &GameSounds::PlayStar)
      .Op("ToggleMute", &GameSounds::ToggleMute);
}

CW_REGISTER_COMPONENT(GameSounds);

}  // namespace cw
