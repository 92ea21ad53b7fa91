#pragma once
// Sound of the running engine through static calls (as Input reads input): one-shots, the
// master mute, and LoopVoice for looped sounds. Without a running engine or an AudioModule
// every call does nothing and nothing is muted.
#include <memory>

#include "engine/audio/AudioModule.h"

namespace cw {

class AudioClip;

class Audio {
 public:
  // Fire and forget: plays to its end (or until the pool needs its voice for a newer one).
  static void PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float gain = 1, float pitch = 1);
  // The music goes on across scenes that ask for the same clip (AudioModule::PlayMusic).
  static void PlayMusic(const std::shared_ptr<const AudioClip>& clip, float gain = 1);
  static void SetMuted(bool muted);
  static bool muted();
};

// A looped sound owned by its holder (a component's field): it sounds from Play until Stop,
// the holder's end or the end of the scene, whichever comes first; gain and pitch may change
// every frame. A voice the scene's end has stopped is stale: calls on it do nothing.
class LoopVoice {
 public:
  LoopVoice() = default;
  ~LoopVoice() { Stop(); }
  LoopVoice(LoopVoice&& other) noexcept : id_(other.id_) { other.id_ = {}; }
  LoopVoice& operator=(LoopVoice&& other) noexcept;
  LoopVoice(const LoopVoice&) = delete;
  LoopVoice& operator=(const LoopVoice&) = delete;

  // Starts the clip from its beginning (stopping what this voice played before).
  void Play(const std::shared_ptr<const AudioClip>& clip, float gain = 1, float pitch = 1);
  void Set(float gain, float pitch);
  void Stop();
  bool playing() const;

 private:
  VoiceId id_;
};

}  // namespace cw
