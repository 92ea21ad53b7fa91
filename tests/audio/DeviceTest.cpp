// Where sound goes: nowhere in headless runs (no device opened, nothing said), silently after
// one log line where a device was wanted and there is none, and for a page only once the
// player has given the first input.
#include <gtest/gtest.h>

#include <algorithm>

#include "AudioTestSupport.h"
#include "TestSupport.h"
#include "engine/audio/Audio.h"
#include "engine/input/InputModule.h"
#include "engine/platform/Platform.h"

using namespace cw;

namespace {

// Runs the audio module with and without a device and checks what it says about it, what it
// reports as playing and what it renders. The outcome depends on how the module comes to be:
// installed by a headless platform, built with a device name that fails, or told to wait for input
// and then run frame by frame in an engine. Where log lines matter, the capture is created before
// the engine or module, so that lines written during construction count too.
constexpr const char* kSilent = "plays silently";

// Matches by substring, so the rest of a log line, such as a device name, may vary.
int Said(const cwtest::LogCapture& log, const char* what) {
  return static_cast<int>(std::count_if(log.lines.begin(), log.lines.end(),
                                        [&](const std::string& l) { return l.find(what) != std::string::npos; }));
}

// Asks for a device by a made-up name, so that opening fails even on a machine that has a sound
// card.
AudioSettings Missing() {
  AudioSettings s;
  s.output = AudioOutput::Device;
  s.deviceName = "no such sound card";
  return s;
}

// Every call of the game's sound on a module without a device: nothing breaks, nothing sounds.
void PlayEverything(AudioModule& audio) {
  const auto clip = cwtest::Sine(440, 0.2f);
  audio.PlayOneShot(clip);
  const VoiceId loop = audio.PlayLoop(clip, 0.5f);
  audio.SetLoop(loop, 1, 2);
  audio.SetMuted(true);
  audio.SetMuted(false);
  audio.StopLoop(loop);
  float buffer[64];
  // The buffer holds two floats for each of the 32 frames asked for.
  EXPECT_FALSE(audio.RenderMix(buffer, 32));
  EXPECT_EQ(audio.oneShotsPlaying(), 0);
}

TEST(AudioDevice, HeadlessRunsOpenNoDeviceAndSayNothing) {
  cwtest::LogCapture log;
  Engine engine(cwtest::TestConfig());
  PlatformOptions headless;
  headless.mode = PlatformMode::Headless;
  std::string error;
  ASSERT_TRUE(InstallPlatform(engine, headless, error)) << error;
  AudioModule* audio = engine.GetModule<AudioModule>();
  ASSERT_NE(audio, nullptr);
  EXPECT_EQ(audio->settings().output, AudioOutput::None);
  EXPECT_FALSE(audio->hasDevice());
  PlayEverything(*audio);
  engine.RunFrames(3);
  // The streamed front() is evaluated only when the check fails, which means there is a line to
  // show.
  EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

TEST(AudioDevice, WithoutADeviceTheGamePlaysSilentlyAfterOneLineSayingSo) {
  cwtest::LogCapture log;
  AudioModule audio(Missing());
  EXPECT_FALSE(audio.hasDevice());
  EXPECT_EQ(Said(log, kSilent), 1);
  EXPECT_EQ(log.lines.size(), 1u);
  PlayEverything(audio);
  // This engine only supplies a scene to unload; the module under test is not added to it.
  Engine engine(cwtest::TestConfig());
  audio.OnSceneUnload(engine.scene());
  EXPECT_EQ(log.lines.size(), 1u) << log.lines.back();
}

TEST(AudioDevice, APageOpensItsDeviceAtThePlayersFirstInputAndKeepsItsLoops) {
  cwtest::LogCapture log;
  Engine engine(cwtest::TestConfig());
  engine.AddModule(std::make_unique<InputModule>());
  AudioSettings page = Missing();
  page.openOnFirstInput = true;
  engine.AddModule(std::make_unique<AudioModule>(page));
  AudioModule& audio = *engine.GetModule<AudioModule>();
  LoopVoice music;
  music.Play(cwtest::Sine(440, 1), 0.3f);
  engine.RunFrames(5);
  EXPECT_EQ(Said(log, kSilent), 0) << "the device was tried before any input";
  // The loop counts as playing although no device exists yet.
  EXPECT_TRUE(music.playing());

  engine.GetModule<InputModule>()->script().Tap({10, 10});
  engine.RunFrames(2);
  EXPECT_EQ(Said(log, kSilent), 1);
  // A second tap must not lead to a second attempt, so the count stays at 1.
  engine.GetModule<InputModule>()->script().Tap({10, 10});
  engine.RunFrames(2);
  EXPECT_EQ(Said(log, kSilent), 1) << "the device was tried again";
  EXPECT_FALSE(audio.hasDevice());
  EXPECT_TRUE(music.playing()) << "the loop was lost when the device failed to open";
}

TEST(AudioDevice, ALoopStartedBeforeTheFirstInputSoundsOnceTheDeviceOpens) {
  Engine engine(cwtest::TestConfig());
  engine.AddModule(std::make_unique<InputModule>());
  // Loopback settings make the delayed opening succeed, unlike the page in the test above.
  AudioSettings page = cwtest::Loopback();
  page.openOnFirstInput = true;
  engine.AddModule(std::make_unique<AudioModule>(page));
  AudioModule& audio = *engine.GetModule<AudioModule>();
  LoopVoice music;
  music.Play(cwtest::Sine(440, 1), 0.5f);
  engine.RunFrames(3);
  EXPECT_FALSE(audio.hasDevice());
  EXPECT_TRUE(cwtest::Mix(audio, 0.1).empty());

  engine.GetModule<InputModule>()->script().Key(Key::Space);
  engine.RunFrames(1);
  ASSERT_TRUE(audio.hasDevice());
  EXPECT_GT(cwtest::Level(cwtest::Mix(audio, 0.2), 440), 0.03);
}

}  // namespace
