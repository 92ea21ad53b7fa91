/*
 * Forwards static sound calls to the current AudioModule, looked up on each call, so without one
 * they do nothing. LoopVoice keeps only an id and asks ModuleOf whether that voice still plays
 * before using it, so a stale id reaches neither SetLoop nor StopLoop.
 */
#include "engine/audio/Audio.h"

namespace cw {

namespace {
// The module a voice was started on, while it still runs in the current engine.
AudioModule* ModuleOf(VoiceId id) {
  AudioModule* m = id ? AudioModule::Current() : nullptr;
  return m && m->LoopPlaying(id) ? m : nullptr;
}
}  // namespace

void Audio::PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float gain, float pitch) {
  if (AudioModule* m = AudioModule::Current()) m->PlayOneShot(clip, gain, pitch);
}

void Audio::PlayMusic(const std::shared_ptr<const AudioClip>& clip, float gain) {
  if (AudioModule* m = AudioModule::Current()) m->PlayMusic(clip, gain);
}

void Audio::SetMuted(bool muted) {
  if (AudioModule* m = AudioModule::Current()) m->SetMuted(muted);
}

bool Audio::muted() {
  const AudioModule* m = AudioModule::Current();
  return m && m->muted();
}

LoopVoice& LoopVoice::operator=(LoopVoice&& other) noexcept {
  if (this != &other) {
    // Ends the voice held so far, which would otherwise loop on with no owner. Clearing other.id_
    // below keeps its destructor from stopping the voice moved here.
    Stop();
    id_ = other.id_;
    other.id_ = {};
  }
  return *this;
}

void LoopVoice::Play(const std::shared_ptr<const AudioClip>& clip, float gain, float pitch) {
  Stop();
  if (AudioModule* m = AudioModule::Current()) id_ = m->PlayLoop(clip, gain, pitch);
}

void LoopVoice::Set(float gain, float pitch) {
  if (AudioModule* m = ModuleOf(id_)) m->SetLoop(id_, gain, pitch);
}

void LoopVoice::Stop() {
  if (AudioModule* m = ModuleOf(id_)) m->StopLoop(id_);
  id_ = {};
}

bool LoopVoice::playing() const { return ModuleOf(id_) != nullptr; }

}  // namespace cw
