/*
 * Keeps looped and one-shot voices as records and drives OpenAL sources from them while a device
 * is open. A loop is recorded even with no device, and opening one later starts the loops still
 * active; a one-shot asked for without a device is dropped. Callers hold ids rather than pointers,
 * and the loop calls look an id up first, so a stale one does nothing. Samples are uploaded once
 * per clip and shared by the voices playing it. Across a scene change the order matters: the
 * unload stops the voices and then frees buffers, and the next updates decide whether the music
 * lives on.
 */
#include "engine/audio/AudioModule.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <unordered_map>

#ifndef __EMSCRIPTEN__
#define AL_ALEXT_PROTOTYPES
#include <AL/alext.h>
#include <fcntl.h>
#include <unistd.h>
#endif

#include "engine/Engine.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"

namespace cw {

namespace {

// Starts at 1 because a default VoiceId carries module 0, which must match no module.
std::atomic<uint32_t> nextSerial{1};

constexpr float kMinPitch = 0.25f, kMaxPitch = 4.0f;
// Smaller changes than these are not passed on: a browser's OpenAL reschedules a voice's audio
// at every pitch change, and a frame's worth of drift is inaudible.
constexpr float kGainStep = 0.002f, kPitchStep = 0.002f;

#ifndef __EMSCRIPTEN__
// The sound libraries under OpenAL report a missing card on stderr, several lines of it; the
// module says it once, in its own words, so the open runs with stderr set aside.
class QuietStderr {
 public:
  QuietStderr() {
    // Text buffered before the switch still belongs on the real stderr.
    std::fflush(stderr);
    saved_ = dup(2);
    const int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Redirects only if the old descriptor was saved, since otherwise it could not be put back.
    if (saved_ >= 0 && sink >= 0) dup2(sink, 2);
    if (sink >= 0) close(sink);
  }
  ~QuietStderr() {
    // Flushes while descriptor 2 still points at the sink, so text buffered during the open does
    // not surface after the restore.
    std::fflush(stderr);
    if (saved_ < 0) return;
    dup2(saved_, 2);
    close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};
#endif

}  // namespace

struct AudioModule::Device {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool loopback = false;
  struct Buffer {
    std::weak_ptr<const AudioClip> clip;
    ALuint id = 0;
  };
  // Keyed by address without keeping the clip alive; the weak pointer tells whether the entry
  // still belongs to a living clip.
  std::unordered_map<const AudioClip*, Buffer> buffers;

  // OpenAL's current context is the process's: each call into the module makes its own current.
  void Use() const {
    if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
  }
  // Needs this module's context to be current. OpenAL refuses to delete a buffer attached to a
  // source, but voices hold their clip while its buffer is attached, so an expired clip's buffer
  // is free.
  void DropExpiredBuffers() {
    for (auto it = buffers.begin(); it != buffers.end();) {
      if (it->second.clip.expired()) {
        alDeleteBuffers(1, &it->second.id);
        it = buffers.erase(it);
      } else {
        ++it;
      }
    }
  }
};

AudioModule::AudioModule(AudioSettings settings) : settings_(std::move(settings)), serial_(nextSerial++) {
  settings_.loopVoices = std::max(settings_.loopVoices, 1);
  settings_.oneShotVoices = std::max(settings_.oneShotVoices, 1);
  if (!settings_.openOnFirstInput) Open();
}

AudioModule::~AudioModule() {
  if (!device_) return;
  // Teardown runs from users to owners: sources before the buffers attached to them, then the
  // context, which must not be current when destroyed, and the device last.
  device_->Use();
  for (Loop& l : loops_)
    if (l.source) alDeleteSources(1, &l.source);
  for (OneShot& s : oneShots_)
    if (s.source) alDeleteSources(1, &s.source);
  for (auto& [clip, buffer] : device_->buffers) alDeleteBuffers(1, &buffer.id);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(device_->context);
  alcCloseDevice(device_->device);
}

AudioModule* AudioModule::Current() {
  const Scene* scene = Scene::Active();
  return scene ? scene->engine().GetModule<AudioModule>() : nullptr;
}

bool AudioModule::hasDevice() const { return device_ != nullptr; }

void AudioModule::Open() {
  if (opened_ || settings_.output == AudioOutput::None) return;
  // Set before the attempt, so a failure is logged once and not retried at each later input.
  opened_ = true;
  auto d = std::make_unique<Device>();
  std::string problem;
  if (settings_.output == AudioOutput::Loopback) {
#ifndef __EMSCRIPTEN__
    d->loopback = true;
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") == ALC_TRUE) d->device = alcLoopbackOpenDeviceSOFT(nullptr);
    // Pairs of attribute and value, ended by a zero.
    const ALCint attributes[] = {ALC_FREQUENCY,       settings_.loopbackRate, ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,         0};
    if (d->device) d->context = alcCreateContext(d->device, attributes);
#endif
    if (!d->context) problem = "this OpenAL has no loopback device";
  } else {
    // A null name makes OpenAL choose the default device.
    const char* name = settings_.deviceName.empty() ? nullptr : settings_.deviceName.c_str();
    {
#ifndef __EMSCRIPTEN__
      // Lives only in this inner block, so stderr is back before the warning below is logged.
      QuietStderr quiet;
#endif
      d->device = alcOpenDevice(name);
      if (d->device) d->context = alcCreateContext(d->device, nullptr);
    }
    if (!d->device)
      problem = name ? "the audio device \"" + settings_.deviceName + "\" cannot be opened" : "no audio device";
    else if (!d->context)
      problem = "the audio device takes no sound";
  }
  if (!d->context) {
    // Device has no destructor to do this, so a device that opened without a context is closed by
    // hand.
    if (d->device) alcCloseDevice(d->device);
    Log::Warn(problem + ": the game plays silently");
    return;
  }
  device_ = std::move(d);
  device_->Use();
  // The mute may have been set before there was a device to apply it to.
  ApplyMute();
  for (Loop& l : loops_)
    if (l.active) StartSource(l);
}

void AudioModule::BeginFrame() {
  // After the first attempt, successful or not, input is no longer scanned.
  if (opened_ || settings_.output == AudioOutput::None) return;
  bool input = Input::GetMouseButtonDown(0) || Input::touchCount() > 0;
  for (int k = 1; !input && k < static_cast<int>(Key::Count); ++k) input = Input::GetKeyDown(static_cast<Key>(k));
  if (input) Open();
}

void AudioModule::AfterUpdates() {
  // By now the new scene's objects have started: one that wants the music has asked for it.
  if (!musicAskedFor_) StopMusic();
  // Set back so that the check acts once after a scene's end; otherwise music that was asked for
  // only once would stop on the next frame.
  musicAskedFor_ = true;
}

void AudioModule::OnSceneUnload(Scene&) {
  // Each id is built from the slot's current generation, so it is valid if the slot is active and
  // ignored if not. The LoopPlaying test matters because an empty music id also names slot 0:
  // without it, an ordinary loop there would survive the scene.
  for (size_t i = 0; i < loops_.size(); ++i)
    if (i != music_.slot || !LoopPlaying(music_)) StopLoop({serial_, static_cast<uint32_t>(i), loops_[i].generation});
  StopOneShots();
  musicAskedFor_ = false;
  // Comes after the stops, which release the voices' hold on their clips; StopOneShots has also
  // just made the context current.
  if (device_) device_->DropExpiredBuffers();
}

void AudioModule::PlayMusic(const std::shared_ptr<const AudioClip>& clip, float gain) {
  musicAskedFor_ = true;
  // A null clip fails this test, so it ends the current music and leaves the music id empty.
  if (Loop* l = Find(music_); l && clip && l->clip == clip) {
    SetLoop(music_, gain, 1);
    return;
  }
  // Stopping first frees a slot, so the new music finds a voice even when the pool was full.
  StopMusic();
  music_ = PlayLoop(clip, gain);
}

void AudioModule::StopMusic() {
  StopLoop(music_);
  music_ = {};
}

// Expects an open device, its context made current and a non-null clip.
unsigned AudioModule::BufferOf(const std::shared_ptr<const AudioClip>& clip) {
  auto& buffers = device_->buffers;
  if (auto it = buffers.find(clip.get()); it != buffers.end()) {
    // An address can be reused by a later clip, so a match on the key alone is not enough; an
    // expired entry locks to null and fails the comparison.
    if (it->second.clip.lock() == clip) return it->second.id;
    alDeleteBuffers(1, &it->second.id);  // a clip gone before, at the same address: no voice holds it
    buffers.erase(it);
  }
  ALuint id = 0;
  alGenBuffers(1, &id);
  const ALenum format = clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  // The size is in bytes: one second of stereo at 44100 Hz is 88200 samples, or 176400 bytes.
  // OpenAL copies the data.
  alBufferData(id, format, clip->samples().data(), static_cast<ALsizei>(clip->samples().size() * sizeof(int16_t)),
               clip->sampleRate());
  buffers[clip.get()] = {clip, id};
  return id;
}

namespace {
ALuint MakeSource() {
  ALuint s = 0;
  alGenSources(1, &s);
  // Every voice sounds at the listener: the game's sounds are not placed in the world.
  alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(s, AL_POSITION, 0, 0, 0);
  alSourcef(s, AL_ROLLOFF_FACTOR, 0);
  return s;
}

// A source that has never played counts as free, as does one that reached its end.
bool Sounding(ALuint source) {
  ALint state = AL_STOPPED;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING || state == AL_PAUSED;
}
}  // namespace

// The source is made on the slot's first use and kept for later loops. It is stopped first because
// OpenAL does not allow the buffer of a playing source to be changed.
void AudioModule::StartSource(Loop& loop) {
  if (!loop.source) loop.source = MakeSource();
  alSourceStop(loop.source);
  alSourcei(loop.source, AL_BUFFER, static_cast<ALint>(BufferOf(loop.clip)));
  alSourcei(loop.source, AL_LOOPING, AL_TRUE);
  alSourcef(loop.source, AL_GAIN, loop.gain);
  alSourcef(loop.source, AL_PITCH, loop.pitch);
  alSourcePlay(loop.source);
}

void AudioModule::PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float gain, float pitch) {
  // While muted a shot is dropped, not delayed, so unmuting does not bring it back.
  if (!clip || !device_ || muted_) return;
  gain = std::clamp(gain, 0.0f, 1.0f);
  pitch = std::clamp(pitch, kMinPitch, kMaxPitch);
  device_->Use();
  OneShot* voice = nullptr;
  for (OneShot& s : oneShots_)
    if (!Sounding(s.source)) {
      voice = &s;
      break;
    }
  if (!voice && static_cast<int>(oneShots_.size()) < settings_.oneShotVoices) {
    // The pool grows only when all existing voices are busy, up to the configured limit.
    oneShots_.push_back({MakeSource(), 0, nullptr});
    voice = &oneShots_.back();
  }
  if (!voice)  // every voice busy: the one playing longest makes way
    voice = &*std::min_element(oneShots_.begin(), oneShots_.end(),
                               [](const OneShot& a, const OneShot& b) { return a.started < b.started; });
  alSourceStop(voice->source);
  alSourcei(voice->source, AL_BUFFER, static_cast<ALint>(BufferOf(clip)));
  alSourcei(voice->source, AL_LOOPING, AL_FALSE);
  alSourcef(voice->source, AL_GAIN, gain);
  alSourcef(voice->source, AL_PITCH, pitch);
  alSourcePlay(voice->source);
  // A rising number stands for the start time: among busy voices numbered 5, 9 and 7, the one with
  // 5 is cut.
  voice->started = ++oneShotCount_;
  // Replaced only after the new buffer is attached, so the old clip is held for as long as its
  // buffer is on the source.
  voice->clip = clip;
  if (observer_) observer_(clip, gain, pitch);
}

// Takes the lowest inactive slot before adding a new one. The id returned is valid without a
// device too, so the holder can change or stop the loop before it is ever heard.
VoiceId AudioModule::PlayLoop(const std::shared_ptr<const AudioClip>& clip, float gain, float pitch) {
  if (!clip) return {};
  size_t slot = 0;
  while (slot < loops_.size() && loops_[slot].active) ++slot;
  if (slot == loops_.size()) {
    if (static_cast<int>(loops_.size()) >= settings_.loopVoices) return {};
    loops_.emplace_back();
  }
  Loop& l = loops_[slot];
  l.active = true;
  l.clip = clip;
  l.gain = std::clamp(gain, 0.0f, 1.0f);
  l.pitch = std::clamp(pitch, kMinPitch, kMaxPitch);
  if (device_) {
    device_->Use();
    StartSource(l);
  }
  return {serial_, static_cast<uint32_t>(slot), l.generation};
}

// A slot is reused, so its number alone proves nothing. If slot 2 was started at generation 1 and
// then stopped, it is now at generation 2, and the old id finds null even when another loop plays
// there.
AudioModule::Loop* AudioModule::Find(VoiceId id) {
  if (id.module != serial_ || id.slot >= loops_.size()) return nullptr;
  Loop& l = loops_[id.slot];
  return l.active && l.generation == id.generation ? &l : nullptr;
}

const AudioModule::Loop* AudioModule::Find(VoiceId id) const { return const_cast<AudioModule*>(this)->Find(id); }

bool AudioModule::SetLoop(VoiceId id, float gain, float pitch) {
  Loop* l = Find(id);
  if (!l) return false;
  gain = std::clamp(gain, 0.0f, 1.0f);
  pitch = std::clamp(pitch, kMinPitch, kMaxPitch);
  // Compares with the last value passed on, so slow drift adds up until it counts: from 0.5, a
  // gain of 0.501 is skipped and 0.503 is applied. Reaching or leaving exact zero always passes,
  // or a fade could stay faintly audible at 0.001.
  const bool gainMoved = std::abs(gain - l->gain) > kGainStep || (gain == 0) != (l->gain == 0);
  // The step is relative to the current pitch: at pitch 2 a change must exceed 0.004.
  const bool pitchMoved = std::abs(pitch - l->pitch) > kPitchStep * l->pitch;
  if (gainMoved) l->gain = gain;
  if (pitchMoved) l->pitch = pitch;
  // Without a source the stored values are enough, as StartSource applies them later.
  if (device_ && l->source && (gainMoved || pitchMoved)) {
    device_->Use();
    if (gainMoved) alSourcef(l->source, AL_GAIN, l->gain);
    if (pitchMoved) alSourcef(l->source, AL_PITCH, l->pitch);
  }
  return true;
}

void AudioModule::StopLoop(VoiceId id) {
  Loop* l = Find(id);
  if (!l) return;
  l->active = false;
  // Makes every id handed out for this use of the slot stale.
  ++l->generation;
  l->clip.reset();
  if (device_ && l->source) {
    device_->Use();
    alSourceStop(l->source);
    // Detaching lets the buffer be deleted once its clip is gone; the source stays with the slot.
    alSourcei(l->source, AL_BUFFER, 0);
  }
}

bool AudioModule::LoopPlaying(VoiceId id) const { return Find(id) != nullptr; }

void AudioModule::StopAll() {
  for (size_t i = 0; i < loops_.size(); ++i) StopLoop({serial_, static_cast<uint32_t>(i), loops_[i].generation});
  music_ = {};
  StopOneShots();
}

void AudioModule::StopOneShots() {
  if (!device_) return;
  device_->Use();
  for (OneShot& s : oneShots_) {
    alSourceStop(s.source);
    alSourcei(s.source, AL_BUFFER, 0);
    s.clip.reset();
  }
}

void AudioModule::SetMuted(bool muted) {
  muted_ = muted;
  ApplyMute();
}

void AudioModule::ApplyMute() {
  if (!device_) return;
  device_->Use();
  // Muting acts on the listener, so loops keep running silently and are heard further on when
  // unmuted.
  alListenerf(AL_GAIN, muted_ ? 0.0f : 1.0f);
  if (!muted_) return;
  for (OneShot& s : oneShots_) alSourceStop(s.source);  // a muted shot would only wait out its length
}

// Counts records, so loops waiting for a device are included.
int AudioModule::loopsPlaying() const {
  return static_cast<int>(std::count_if(loops_.begin(), loops_.end(), [](const Loop& l) { return l.active; }));
}

// Asks OpenAL for each source's state, because a shot that ends by itself leaves its record
// unchanged.
int AudioModule::oneShotsPlaying() const {
  if (!device_) return 0;
  device_->Use();
  return static_cast<int>(
      std::count_if(oneShots_.begin(), oneShots_.end(), [](const OneShot& s) { return Sounding(s.source); }));
}

bool AudioModule::RenderMix(float* out, int frames) {
  // On false, `out` is left untouched.
  if (!device_ || !device_->loopback || frames <= 0) return false;
#ifndef __EMSCRIPTEN__
  alcRenderSamplesSOFT(device_->device, out, frames);
  return true;
#else
  (void)out;
  return false;
#endif
}

}  // namespace cw
