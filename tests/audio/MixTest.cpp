// The mix of looped and one-shot voices as OpenAL Soft renders it into memory (its loopback
// device): what sounds, what ends, what is cut for what, and what gain, pitch and mute do.
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "TestSupport.h"
#include "engine/audio/Audio.h"
#include "engine/scene/Scene.h"

using namespace cw;
using cwtest::Level;
using cwtest::Mix;
using cwtest::Rms;
using cwtest::Sine;

namespace {

struct MixFixture : ::testing::Test {
  std::unique_ptr<AudioModule> audio;
  void Open(int loops = 8, int oneShots = 12) {
    audio = std::make_unique<AudioModule>(cwtest::Loopback(loops, oneShots));
    ASSERT_TRUE(audio->hasDevice()) << "OpenAL Soft's loopback device is missing";
  }
};

TEST_F(MixFixture, ALoopAndAOneShotSoundTogetherAndTheOneShotEndsWhileTheLoopGoesOn) {
  Open();
  const auto hum = Sine(440, 1), blip = Sine(1000, 0.2f);
  const VoiceId loop = audio->PlayLoop(hum, 0.5f);
  audio->PlayOneShot(blip, 0.5f);
  EXPECT_EQ(audio->oneShotsPlaying(), 1);
  const auto both = Mix(*audio, 0.1);
  EXPECT_GT(Level(both, 440), 0.03);
  EXPECT_GT(Level(both, 1000), 0.03);

  Mix(*audio, 0.3);  // past the one-shot's end
  EXPECT_EQ(audio->oneShotsPlaying(), 0) << "the ended one-shot still holds its voice";
  EXPECT_TRUE(audio->LoopPlaying(loop));
  // Three times the loop's length: it goes round and on.
  Mix(*audio, 2.6);
  const auto after = Mix(*audio, 0.1);
  EXPECT_NEAR(Level(after, 440), Level(both, 440), 0.2 * Level(both, 440));
  EXPECT_LT(Level(after, 1000), 0.02 * Level(after, 440));
}

TEST_F(MixFixture, AFullPoolCutsItsOldestOneShotAndNeverALoop) {
  Open(/*loops*/ 1, /*oneShots*/ 2);
  const VoiceId loop = audio->PlayLoop(Sine(300, 0.5f), 0.3f);
  for (float hz : {500.0f, 700.0f, 900.0f}) {
    audio->PlayOneShot(Sine(hz, 2), 0.3f);
    Mix(*audio, 0.02);
  }
  EXPECT_EQ(audio->oneShotsPlaying(), 2);
  const auto mix = Mix(*audio, 0.2);
  const double loud = Level(mix, 700);
  EXPECT_GT(loud, 0.02);
  EXPECT_NEAR(Level(mix, 900), loud, 0.3 * loud);
  EXPECT_GT(Level(mix, 300), 0.02) << "the loop was cut for a one-shot";
  EXPECT_LT(Level(mix, 500), 0.05 * loud) << "the oldest one-shot still sounds";
  EXPECT_TRUE(audio->LoopPlaying(loop));

  // Loops are bounded too: a second one is refused, the first kept.
  EXPECT_FALSE(audio->PlayLoop(Sine(200, 0.5f)));
  EXPECT_TRUE(audio->LoopPlaying(loop));
}

TEST_F(MixFixture, GainAndPitchOfALoopChangeWhatIsHeard) {
  Open();
  const VoiceId loop = audio->PlayLoop(Sine(440, 1), 0.8f, 1);
  Mix(*audio, 0.05);
  const double full = Rms(Mix(*audio, 0.2));
  ASSERT_GT(full, 0.02);

  ASSERT_TRUE(audio->SetLoop(loop, 0.4f, 1));
  Mix(*audio, 0.05);  // the change settles
  EXPECT_NEAR(Rms(Mix(*audio, 0.2)) / full, 0.5, 0.05);

  ASSERT_TRUE(audio->SetLoop(loop, 0.4f, 2));
  Mix(*audio, 0.05);
  const auto up = Mix(*audio, 0.2);
  EXPECT_GT(Level(up, 880), 10 * Level(up, 440)) << "the loop's pitch did not double";
}

TEST_F(MixFixture, MuteSilencesEverythingAndUnmutingBringsTheLoopsBack) {
  Open();
  audio->PlayLoop(Sine(440, 1), 0.6f);
  audio->PlayOneShot(Sine(1000, 2), 0.6f);
  Mix(*audio, 0.05);
  audio->SetMuted(true);
  audio->PlayOneShot(Sine(1200, 2), 0.6f);  // nothing starts while muted
  EXPECT_EQ(audio->oneShotsPlaying(), 0);
  Mix(*audio, 0.05);
  EXPECT_LT(Rms(Mix(*audio, 0.2)), 1e-4);

  audio->SetMuted(false);
  Mix(*audio, 0.05);
  const auto back = Mix(*audio, 0.2);
  EXPECT_GT(Level(back, 440), 0.03);
  EXPECT_LT(Level(back, 1000), 0.01) << "a one-shot cut by the mute came back";
}

TEST_F(MixFixture, TheEndOfASceneStopsEveryVoiceAndItsLoopIdsGoStale) {
  Open();
  const VoiceId old = audio->PlayLoop(Sine(440, 1), 0.6f);
  audio->PlayOneShot(Sine(1000, 2), 0.6f);
  Mix(*audio, 0.05);
  Engine engine(cwtest::TestConfig());
  audio->OnSceneUnload(engine.scene());
  Mix(*audio, 0.05);
  EXPECT_LT(Rms(Mix(*audio, 0.2)), 1e-4);
  EXPECT_EQ(audio->loopsPlaying(), 0);
  EXPECT_EQ(audio->oneShotsPlaying(), 0);

  // The next scene's loop takes the slot; the stale id reaches nothing.
  const VoiceId next = audio->PlayLoop(Sine(660, 1), 0.6f);
  EXPECT_EQ(next.slot, old.slot);
  EXPECT_FALSE(audio->SetLoop(old, 0, 1));
  audio->StopLoop(old);
  EXPECT_TRUE(audio->LoopPlaying(next));
  EXPECT_GT(Level(Mix(*audio, 0.2), 660), 0.03);
}

// A LoopVoice held by a component's field: it ends with its holder, with the scene, and
// outliving its engine it does nothing.
TEST(LoopVoice, EndsWithItsHolderAndItsSceneAndOutlivesItsEngineSafely) {
  LoopVoice outliving;
  {
    Engine engine(cwtest::TestConfig());
    engine.AddModule(std::make_unique<AudioModule>(cwtest::Loopback()));
    AudioModule& audio = *engine.GetModule<AudioModule>();
    ASSERT_TRUE(audio.hasDevice());
    {
      LoopVoice held;
      held.Play(Sine(440, 1), 0.5f);
      EXPECT_TRUE(held.playing());
      LoopVoice moved = std::move(held);
      EXPECT_FALSE(held.playing());
      EXPECT_TRUE(moved.playing());
      EXPECT_EQ(audio.loopsPlaying(), 1);
    }
    EXPECT_EQ(audio.loopsPlaying(), 0) << "a voice outlived its holder";

    outliving.Play(Sine(440, 1), 0.5f);
    EXPECT_TRUE(outliving.playing());
    engine.NewScene();
    EXPECT_FALSE(outliving.playing()) << "a voice outlived its scene";
    outliving.Set(1, 2);  // stale: nothing happens
    EXPECT_EQ(audio.loopsPlaying(), 0);
    outliving.Play(Sine(440, 1), 0.5f);
  }
  EXPECT_FALSE(outliving.playing());
  outliving.Stop();
}

}  // namespace
