#pragma once
// The level scene's sound: the music and the engine's hum from the start, the collapse's rumble
// growing as the front nears the vehicle, and one-shots for what the game's events report
// (reached through the scene's event lists, and the sticker's ratings through its callback
// list). Also the master mute, kept in the store under "muted" and shown on the start screen's
// sound button (and any other); it silences the short vibrations of a landing, a fall and a
// rescue as well.
#include <memory>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace cw {

class AudioClip;
class Image;
class Sprite;
enum class StickerType;

class GameSounds : public Component {
 public:
  static constexpr const char* kMutedKey = "muted";

  std::shared_ptr<const AudioClip> music;
  float musicVolume = 0.3f;
  // The hum's gain and pitch run from the first value at rest to the second at the vehicle's
  // full speed, eased over `humEasing` seconds.
  std::shared_ptr<const AudioClip> engineHum;
  float humVolume = 0.2f, humVolumeFast = 0.35f;
  float humPitch = 1, humPitchFast = 1.8f;
  float humEasing = 0.15f;
  // Silent while the vehicle leads the collapse front by `rumbleDistance` or more, full at none.
  std::shared_ptr<const AudioClip> collapseRumble;
  float rumbleVolume = 0.6f;
  float rumbleDistance = 40;

  float effectsVolume = 1;
  std::shared_ptr<const AudioClip> lift, drop, fall, rescue, nut, button;
  std::vector<std::shared_ptr<const AudioClip>> stickers;  // by landing rating
  std::shared_ptr<const AudioClip> star;
  std::vector<float> starPitches;  // the chime of each star of the results, in turn

  // Vibration lengths in milliseconds (0: none), where the device vibrates.
  int landingVibration = 40, fallVibration = 200, rescueVibration = 60;

  Ref<Image> muteIcon;
  std::vector<Ref<Image>> otherMuteIcons;  // further sound buttons' icons (the pause panel's)
  std::shared_ptr<const Sprite> soundOnSprite, soundOffSprite;

  void PlayLift() { Shot(lift); }
  void PlayDrop() { Shot(drop); }
  void PlayFall();
  void PlayRescue();
  void PlayNut() { Shot(nut); }
  void PlayButton() { Shot(button); }
  void PlayStar(int index);
  void PlaySticker(StickerType rating);
  void ToggleMute();
  bool muted() const { return muted_; }

  // The hum's and the rumble's gain and pitch now (for tests and tools).
  float humGain() const { return humGain_; }
  float currentHumPitch() const { return humPitch_; }
  float rumbleGain() const { return rumbleGain_; }
  bool looping() const { return hum_.playing() || rumble_.playing(); }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnEnable() override;
  static void Describe(TypeBuilder<GameSounds>& d);

 private:
  void Shot(const std::shared_ptr<const AudioClip>& clip, float pitch = 1);
  void ShowMute();
  void Buzz(int milliseconds) const;
  void StartLoops();

  LoopVoice hum_, rumble_;
  float speedShare_ = 0;
  float humGain_ = 0, humPitch_ = 1, rumbleGain_ = 0;
  bool started_ = false;
  bool muted_ = false;
};

}  // namespace cw
