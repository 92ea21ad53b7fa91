// The level scene's sound, mixed by OpenAL Soft's loopback device while the game plays headless:
// its loops from the first frame, the hum following the vehicle's speed and the rumble the
// collapse, a sound for each of the game's events, and the start screen's sound button.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "AudioTestSupport.h"
#include "TestSupport.h"
#include "app/RunStats.h"
#include "engine/audio/Audio.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/PlatformCommon.h"
#include "engine/render/RenderDevice.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/autopilot/Autopilot.h"
#include "game/level/LevelManager.h"
#include "game/level/MainMenu.h"
#include "game/road/Road.h"
#include "game/sound/GameSounds.h"
#include "game/vehicle/PlayerController.h"
#include "game/widgets/UIButton.h"

using namespace cw;

namespace {

struct Played {
  std::shared_ptr<const AudioClip> clip;
  float pitch;
};

struct LevelSound : ::testing::Test {
  cwtest::TempDir data;
  std::unique_ptr<Engine> engine;
  AudioModule* audio = nullptr;
  std::vector<Played> played;
  double loudest = 0;  // the mix's highest level over a frame so far
  std::vector<int> buzzes;  // vibrations asked for, in milliseconds

  LevelSound() {
    Haptics::SetVibrator([this](int ms) { buzzes.push_back(ms); });
  }
  ~LevelSound() override { Haptics::SetVibrator(nullptr); }
  int Buzzed(int ms) const { return static_cast<int>(std::count(buzzes.begin(), buzzes.end(), ms)); }

  // A run of the application on the level scene, headless, its sound mixed into memory.
  void Launch() {
    engine.reset();
    EngineConfig c = cwtest::TestConfig();
    c.frameTime = 1.0f / 60.0f;
    c.dataDir = data.path();
    engine = std::make_unique<Engine>(c);
    Screen::SetSize(540, 960);
    AddPlatformModules(*engine, nullptr, {}, false, cwtest::Loopback());
    engine->AddModule(std::make_unique<RunStats>());
    audio = engine->GetModule<AudioModule>();
    ASSERT_TRUE(audio->hasDevice()) << "OpenAL Soft's loopback device is missing";
    audio->SetOneShotObserver([this](const std::shared_ptr<const AudioClip>& clip, float, float pitch) {
      played.push_back({clip, pitch});
    });
    std::string error;
    ASSERT_TRUE(engine->LoadSceneList(&error)) << error;
    ASSERT_TRUE(engine->LoadSceneNow(0, &error)) << error;
  }
  // Frames with the mix rendered alongside, as a sound card would take it.
  std::vector<float> Frames(int n) {
    std::vector<float> last;
    for (int i = 0; i < n; ++i) {
      engine->Frame();
      last = cwtest::Mix(*audio, 1.0 / 60.0);
      loudest = std::max(loudest, cwtest::Rms(last));
    }
    return last;
  }
  GameSounds& Sounds() {
    GameSounds* s = engine->scene().FindObjectOfType<GameSounds>();
    EXPECT_NE(s, nullptr);
    return *s;
  }
  ScriptedInput& In() { return *Input::script(); }
  int TimesPlayed(const std::shared_ptr<const AudioClip>& clip) const {
    return static_cast<int>(std::count_if(played.begin(), played.end(), [&](const Played& p) { return p.clip == clip; }));
  }
  Vec2 SoundButton() {
    GameObject* o = engine->scene().Find("Canvas/Logo/SoundButton", true);
    EXPECT_NE(o, nullptr);
    RectTransform* rt = o ? o->GetComponent<RectTransform>() : nullptr;
    if (!rt || !rt->canvas()) return {};
    const Vec3 p = rt->transform().position();
    return rt->canvas()->CanvasToScreen(Vec2(p.x, p.y) + rt->rect().center());
  }
  void Tap(Vec2 at) {
    In().Press(at);
    Frames(2);
    In().Release(at);
    Frames(2);
  }
};

// The jump from a loop's last sample to its first, against the steps beside the seam.
void ExpectSeamless(const AudioClip& clip, const char* name) {
  SCOPED_TRACE(name);
  const auto& s = clip.samples();
  ASSERT_GT(s.size(), 2000u);
  const size_t near = static_cast<size_t>(clip.sampleRate() / 50);  // 20 ms each side
  double steps = 0;
  for (size_t i = 1; i < near; ++i) steps += std::abs(s[i] - s[i - 1]) + std::abs(s[s.size() - i] - s[s.size() - i - 1]);
  const double usual = steps / (2.0 * static_cast<double>(near - 1));
  EXPECT_LE(std::abs(s.front() - s.back()), 3 * usual + 8);
}

TEST_F(LevelSound, MusicHumAndRumbleLoopSeamlesslyFromTheFirstFrame) {
  Launch();
  GameSounds& sounds = Sounds();
  for (const auto& [clip, name] : {std::pair{sounds.music, "music"}, std::pair{sounds.engineHum, "hum"},
                                   std::pair{sounds.collapseRumble, "rumble"}}) {
    ASSERT_TRUE(clip) << name;
    ExpectSeamless(*clip, name);
  }
  const auto mix = Frames(2);
  EXPECT_EQ(audio->loopsPlaying(), 3);
  EXPECT_TRUE(sounds.looping());
  EXPECT_GT(cwtest::Rms(mix), 0.005);
}

TEST_F(LevelSound, TheMusicGoesOnFromLevelToLevelAndEndsInASceneWithoutIt) {
  Launch();
  Frames(30);
  ASSERT_TRUE(audio->musicPlaying());
  const VoiceId music = audio->musicVoice();
  for (bool inFrame : {false, true}) {  // a load outside a frame starts the scene in the next one
    SCOPED_TRACE(inFrame ? "loaded at a frame's end" : "loaded at once");
    if (inFrame) {
      engine->LoadScene(0);
      Frames(1);
    } else {
      ASSERT_TRUE(engine->LoadSceneNow(0));
    }
    Frames(2);
    EXPECT_TRUE(audio->LoopPlaying(music)) << "the same voice, not the clip started again";
    EXPECT_EQ(audio->loopsPlaying(), 3) << "the new scene's hum and rumble, and the music";
  }
  ASSERT_TRUE(engine->LoadSceneNow(1));  // a demo scene: no music of its own
  Frames(2);
  EXPECT_FALSE(audio->musicPlaying());
  EXPECT_EQ(audio->loopsPlaying(), 0);
}

TEST_F(LevelSound, TheHumFollowsTheVehiclesSpeedAndTheRumbleTheCollapse) {
  Launch();
  GameSounds& sounds = Sounds();
  Frames(30);  // the start screen: the vehicle stands
  EXPECT_NEAR(sounds.currentHumPitch(), sounds.humPitch, 0.02);
  const float restGain = sounds.humGain();
  EXPECT_NEAR(restGain, sounds.effectsVolume * sounds.humVolume, 0.01);

  Tap({270, 300});  // play: the vehicle drives off, held at full speed as the runner holds it
  PlayerController* vehicle = PlayerController::instance.Get();
  ASSERT_NE(vehicle, nullptr);
  for (int i = 0; i < 120; ++i) {
    vehicle->SetForcedMovement(true);
    Frames(1);
  }
  EXPECT_GT(sounds.currentHumPitch(), sounds.humPitch + 0.7f * (sounds.humPitchFast - sounds.humPitch));
  EXPECT_GT(sounds.humGain(), restGain);

  // Standing still, the front comes on: the rumble grows as the shake's rule says.
  vehicle->SetForcedMovement(false);
  Frames(60);
  float before = -1;
  for (int i = 0; i < 4; ++i) {
    Frames(30);
    const float d = vehicle->transform().position().z - Road::instance->CollapseFrontZ();
    const float k = Road::ShakeFactor(d, sounds.rumbleDistance);
    EXPECT_NEAR(sounds.rumbleGain(), sounds.effectsVolume * sounds.rumbleVolume * k * k, 1e-3);
    if (k > 0 && k < 1) {
      EXPECT_GT(sounds.rumbleGain(), before);
    }
    before = sounds.rumbleGain();
  }
  EXPECT_GT(before, 0);
}

TEST_F(LevelSound, EachOfTheGamesEventsPlaysItsSound) {
  Launch();
  GameSounds& sounds = Sounds();
  Autopilot pilot;
  const int completions = cwtest::RunCounts().completions;
  for (int i = 0; i < 60 * 90 && !MainMenu::Switching(); ++i) {
    pilot.BeforeFrame(*engine, In());
    Frames(1);
  }
  ASSERT_GT(cwtest::RunCounts().completions, completions) << "the autopilot did not finish the level";
  ASSERT_GT(PlayerController::instance->humansAdded(), 0);
  EXPECT_GE(TimesPlayed(sounds.lift), 1);
  EXPECT_GE(TimesPlayed(sounds.drop), 1);
  EXPECT_GE(TimesPlayed(sounds.rescue), PlayerController::instance->humansAdded());
  const int stickers = TimesPlayed(sounds.stickers[0]) + TimesPlayed(sounds.stickers[1]) + TimesPlayed(sounds.stickers[2]);
  EXPECT_GE(stickers, 1);
  EXPECT_GE(TimesPlayed(sounds.nut), stickers);  // a sticker sends one nut or more
  EXPECT_GE(TimesPlayed(sounds.button), 1);     // the next-level button
  // One chime for each star filled, each higher than the one before.
  std::vector<float> chimes;
  for (const Played& p : played)
    if (p.clip == sounds.star) chimes.push_back(p.pitch);
  ASSERT_FALSE(chimes.empty());
  EXPECT_TRUE(std::is_sorted(chimes.begin(), chimes.end()));
  EXPECT_LT(chimes.front(), chimes.back());
  EXPECT_EQ(TimesPlayed(sounds.fall), 0);
  EXPECT_GT(loudest, 0.01);
  // Where the device vibrates: a short buzz for each rescue and each landing, none for a fall.
  EXPECT_GE(Buzzed(sounds.rescueVibration), PlayerController::instance->humansAdded());
  EXPECT_EQ(Buzzed(sounds.landingVibration), stickers);
  EXPECT_EQ(Buzzed(sounds.fallVibration), 0);

  // Caught by the collapse: the fall's whoosh and a longer buzz.
  Launch();
  Tap({270, 300});
  buzzes.clear();
  int falls = cwtest::RunCounts().falls;
  for (int i = 0; i < 60 * 60 && cwtest::RunCounts().falls == falls; ++i) Frames(1);
  ASSERT_GT(cwtest::RunCounts().falls, falls);
  EXPECT_EQ(TimesPlayed(Sounds().fall), 1);
  EXPECT_EQ(buzzes, std::vector<int>{Sounds().fallVibration});

  // The sound button's mute silences the vibrations too.
  Launch();
  Sounds().ToggleMute();
  Tap({270, 300});
  buzzes.clear();
  falls = cwtest::RunCounts().falls;
  for (int i = 0; i < 60 * 60 && cwtest::RunCounts().falls == falls; ++i) Frames(1);
  ASSERT_GT(cwtest::RunCounts().falls, falls);
  EXPECT_TRUE(buzzes.empty());
}

TEST_F(LevelSound, TheSoundButtonMutesWithoutStartingPlayAndTheChoiceOutlivesReloadsAndRestarts) {
  Launch();
  Frames(60);  // the logo and the button glide in
  const Vec2 button = SoundButton();
  ASSERT_TRUE(Screen::width() > 0 && button.x > 0 && button.y > 0);
  Tap(button);
  GameSounds* sounds = &Sounds();
  EXPECT_TRUE(sounds->muted());
  EXPECT_TRUE(Audio::muted());
  EXPECT_EQ(engine->store().GetInt(GameSounds::kMutedKey), 1);
  EXPECT_EQ(sounds->muteIcon->sprite, sounds->soundOffSprite);
  EXPECT_FALSE(MainMenu::instance->gameStarted()) << "the tap on the sound button started play";
  EXPECT_EQ(TimesPlayed(sounds->button), 1);  // its click, before the mute
  Frames(10);
  EXPECT_LT(cwtest::Rms(Frames(1)), 1e-4);

  Tap({270, 300});  // anywhere else: play
  EXPECT_TRUE(MainMenu::instance->gameStarted());
  std::string error;
  ASSERT_TRUE(engine->LoadSceneNow(0, &error)) << error;
  Frames(2);
  EXPECT_TRUE(Audio::muted()) << "the reload unmuted the game";
  EXPECT_EQ(Sounds().muteIcon->sprite, Sounds().soundOffSprite);

  Launch();  // the application again, on the same saves
  Frames(60);
  EXPECT_TRUE(Audio::muted()) << "the restart unmuted the game";
  EXPECT_LT(cwtest::Rms(Frames(1)), 1e-4);
  Tap(SoundButton());
  EXPECT_FALSE(Audio::muted());
  EXPECT_EQ(engine->store().GetInt(GameSounds::kMutedKey), 0);
  EXPECT_EQ(Sounds().muteIcon->sprite, Sounds().soundOnSprite);
  EXPECT_GT(cwtest::Rms(Frames(5)), 0.005);
  EXPECT_FALSE(MainMenu::instance->gameStarted());
}

}  // namespace
