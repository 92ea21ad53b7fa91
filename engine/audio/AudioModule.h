#pragma once
// The engine's sound: one OpenAL device and context, a bounded set of looped voices and a
// bounded pool of one-shot voices, and the master mute. Game code reaches it through Audio and
// LoopVoice (Audio.h).
//
// Outputs: None (headless runs, tests, screenshots) opens nothing and plays nothing; Device
// opens the system's default (or a named) device, and where there is none plays silently
// after one log line saying so; Loopback mixes into memory on demand (RenderMix), with no sound
// card, where OpenAL Soft offers it. With `openOnFirstInput` the device waits for the player's
// first press, touch or key (a browser starts audio only after one).
//
// A one-shot plays to its end; when every one-shot voice is busy the oldest is cut for the
// new one, and loops are never taken. Loops are kept by the module while no device is open
// (before the first input, or without one), so they sound as soon as one opens. Every voice
// but the music stops when the scene ends; sources, buffers and the device are released with
// the module.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"

namespace cw {

class AudioClip;

enum class AudioOutput { None, Device, Loopback };

struct AudioSettings {
  AudioOutput output = AudioOutput::None;
  std::string deviceName;   // Device: empty for the system's default
  int loopbackRate = 44100;  // Loopback: frames a second of the stereo mix Render writes
  int loopVoices = 8;
  int oneShotVoices = 12;
  bool openOnFirstInput = false;
};

// A looped voice: the module it belongs to, its slot, and which use of the slot.
struct VoiceId {
  uint32_t module = 0;
  uint32_t slot = 0;
  uint32_t generation = 0;
  explicit operator bool() const { return module != 0; }
};

class AudioModule : public EngineModule {
 public:
  explicit AudioModule(AudioSettings settings = {});
  ~AudioModule() override;
  AudioModule(const AudioModule&) = delete;
  AudioModule& operator=(const AudioModule&) = delete;

  // The running engine's module, or null.
  static AudioModule* Current();

  const AudioSettings& settings() const { return settings_; }
  // A device (or a loopback) is open and sounding.
  bool hasDevice() const;

  void PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float gain = 1, float pitch = 1);
  // An empty id when the clip is null or every loop voice is taken.
  VoiceId PlayLoop(const std::shared_ptr<const AudioClip>& clip, float gain = 1, float pitch = 1);
  // Gain 0 to 1, pitch 0.25 to 4 (a factor of the clip's rate). False for a stale id.
  bool SetLoop(VoiceId id, float gain, float pitch);
  void StopLoop(VoiceId id);
  bool LoopPlaying(VoiceId id) const;
  void StopAll();

  // The music: one loop that belongs to the module, not to a scene. Asked for again with the
  // same clip it goes on where it is (only its gain follows); a scene that does not ask for it
  // by its first frame's updates ends it.
  void PlayMusic(const std::shared_ptr<const AudioClip>& clip, float gain = 1);
  void StopMusic();
  bool musicPlaying() const { return LoopPlaying(music_); }
  VoiceId musicVoice() const { return music_; }

  void SetMuted(bool muted);
  bool muted() const { return muted_; }

  // Voices held now: loops, and one-shots that have not reached their end.
  int loopsPlaying() const;
  int oneShotsPlaying() const;

  // Loopback only: mixes the next `frames` stereo frames (two floats each) into `out`.
  bool RenderMix(float* out, int frames);

  // Told of every one-shot as it starts to sound (tests and tools).
  using OneShotObserver = std::function<void(const std::shared_ptr<const AudioClip>&, float gain, float pitch)>;
  void SetOneShotObserver(OneShotObserver observer) { observer_ = std::move(observer); }

  void BeginFrame() override;
  void AfterUpdates() override;
  void OnSceneUnload(Scene&) override;

 private:
  struct Device;
  struct Loop {
    uint32_t generation = 1;
    bool active = false;
    std::shared_ptr<const AudioClip> clip;
    float gain = 1, pitch = 1;
    unsigned source = 0;
  };
  struct OneShot {
    unsigned source = 0;
    uint64_t started = 0;
    std::shared_ptr<const AudioClip> clip;  // held while its buffer may still play
  };

  void Open();
  Loop* Find(VoiceId id);
  const Loop* Find(VoiceId id) const;
  void StartSource(Loop& loop);
  void StopOneShots();
  unsigned BufferOf(const std::shared_ptr<const AudioClip>& clip);
  void ApplyMute();

  AudioSettings settings_;
  uint32_t serial_;
  std::unique_ptr<Device> device_;
  bool opened_ = false;  // an open was tried (it may have failed)
  bool muted_ = false;
  std::vector<Loop> loops_;
  std::vector<OneShot> oneShots_;
  uint64_t oneShotCount_ = 0;
  VoiceId music_;
  bool musicAskedFor_ = true;  // false from a scene's end until the next scene asks for the music
  OneShotObserver observer_;
};

}  // namespace cw
