// The first minute of the real level: the steering lesson and the idle reminder, a failed level's
// banner before the mask closes, and how long the screen is black at a restart and a switch.
#include <gtest/gtest.h>

#include <algorithm>

#include "RealLevel.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/core/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "game/hud/RisingLabel.h"
#include "game/hud/UICounter.h"
#include "game/level/LevelManager.h"
#include "game/level/MainMenu.h"
#include "game/level/MaskController.h"
#include "game/level/SteerGuide.h"
#include "game/vehicle/PlayerController.h"

using namespace cw;

namespace {

struct FirstMinute : cwtest::RealLevelFixture {
  Vec2 Centre() const { return {Screen::width() * 0.5f, Screen::height() * 0.5f}; }
  using RealLevelFixture::Tap;
  void Tap() { Tap(Centre()); }
  // The steering lesson on screen (hint 2's piece), or null.
  SteerGuide* Guide(bool reminder, bool includeInactive) {
    std::vector<SteerGuide*> all;
    engine->scene().FindObjectsOfType(all, includeInactive);
    for (SteerGuide* g : all)
      if (g->reminder == reminder) return g;
    return nullptr;
  }
  SteerGuide* Lesson() { return Guide(false, false); }
  SteerGuide* Reminder() { return Guide(true, true); }
  // A thumb on the lower screen, pushed forward, then lifted after `frames`.
  void SteerFor(int frames) {
    Joystick* stick = engine->scene().FindObjectOfType<Joystick>(false);
    ASSERT_TRUE(stick) << "the joystick shows after the start-up drive";
    const Vec2 thumb(Screen::width() * 0.5f, Screen::height() * 0.2f);
    in().Press(thumb);
    engine->Frame();
    in().Move(thumb + Vec2(0, stick->ScreenRadius()));
    engine->RunFrames(frames);
    in().Release(thumb + Vec2(0, stick->ScreenRadius()));
    engine->Frame();
  }
  // Loads the level again as a later load of the run (after the first one's tap), with
  // `completed` levels done.
  void ReloadWithProgress(int completed) {
    engine->store().SetInt("level", completed);
    std::string error;
    ASSERT_TRUE(engine->LoadSceneNow(0, &error)) << error;
    engine->Frame();
  }
};

TEST_F(FirstMinute, TheFirstAttemptIsShownHowToSteerUntilThePlayerSteers) {
  engine->RunFrames(60);
  EXPECT_EQ(Lesson(), nullptr) << "the start screen shows no lesson";
  Tap();
  SteerGuide* lesson = Lesson();
  ASSERT_TRUE(lesson) << "the first attempt of a launch gets the steering lesson";
  ASSERT_TRUE(lesson->hand);
  const Vec2 rest = lesson->hand->anchoredPosition();
  engine->RunFrames(25);
  EXPECT_NE(lesson->hand->anchoredPosition(), rest) << "the hand drags";
  // Through the start-up drive it stays; the first steering input ends it.
  FramesUntil([&] { return engine->scene().FindObjectOfType<Joystick>(false) != nullptr; }, 5 * 60);
  EXPECT_EQ(Lesson(), lesson);
  SteerFor(5);
  EXPECT_EQ(Lesson(), nullptr) << "steered once: the lesson is learnt";
}

TEST_F(FirstMinute, TheHandRemindsAnEarlyPlayerWhoStandsStill) {
  struct Case {
    const char* name;
    int completed;
    bool reminded;
  };
  const Case cases[] = {{"a new player", 0, true}, {"three levels done", 3, true}, {"four levels done", 4, false}};
  Tap();  // the first load of the run; the cases are later loads
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReloadWithProgress(c.completed);
    ASSERT_TRUE(MainMenu::instance && MainMenu::instance->gameStarted());
    SteerGuide* reminder = Reminder();
    ASSERT_TRUE(reminder);
    FramesUntil([] { return MainMenu::instance->startupDone(); }, 5 * 60);
    if (Lesson()) SteerFor(3);  // the lesson goes with the first steering input
    // Standing still, no thumb: shown after 1.5 s, not before.
    FramesUntil([] { return glm::length(PlayerController::instance->Velocity()) < 0.3f; }, 5 * 60);
    engine->RunFrames(60);
    EXPECT_FALSE(reminder->shown()) << "too early";
    engine->RunFrames(60);
    EXPECT_EQ(reminder->shown(), c.reminded);
    if (c.reminded) {
      SteerFor(2);
      EXPECT_FALSE(reminder->shown()) << "a steering input puts it away";
    }
  }
}

TEST_F(FirstMinute, AFallThatSpendsANutShowsMinusOneAtTheCounter) {
  Tap();
  ReloadWithProgress(0);
  ASSERT_TRUE(PlayerController::instance && PlayerController::instance->nutCounter);
  PlayerController::instance->nutCounter->Add();  // a nut to spend
  RisingLabel* minus = engine->scene().FindObjectOfType<RisingLabel>(true);
  ASSERT_TRUE(minus);
  engine->Frame();
  EXPECT_FALSE(minus->gameObject().activeSelf());
  const int spent = cwtest::RunCounts().nutsSpent;
  FramesUntil([&] { return cwtest::RunCounts().nutsSpent > spent; }, 30 * 60);
  ASSERT_GT(cwtest::RunCounts().nutsSpent, spent) << "the idle vehicle fell";
  EXPECT_TRUE(minus->playing());
  EXPECT_TRUE(minus->gameObject().activeSelf());
  engine->RunFrames(2 * 60);
  EXPECT_FALSE(minus->gameObject().activeSelf()) << "it rises, fades and goes";
}

// The longest run of frames, in seconds, with the mask fully closed, until the next scene's
// mask has opened again.
TEST_F(FirstMinute, AFailedLevelSaysSoAndTheScreenIsBlackForUnderASecond) {
  struct Case {
    const char* name;
    bool fail;
  };
  Tap();
  for (const Case& c : {Case{"out of nuts", true}, Case{"the next level", false}}) {
    SCOPED_TRACE(c.name);
    ReloadWithProgress(0);
    engine->RunFrames(3);
    const int loads = engine->scenesLoaded();
    if (c.fail) {
      // Idle: the collapse catches the vehicle and there is no nut to spend.
      FramesUntil([] { return MainMenu::Switching(); }, 30 * 60);
      ASSERT_TRUE(MainMenu::instance->failing());
      ASSERT_TRUE(MainMenu::instance->failBanner);
      EXPECT_TRUE(MainMenu::instance->failBanner->activeInHierarchy()) << "the banner shows at once";
      const float open = MaskController::instance->scale();
      engine->RunFrames(50);
      EXPECT_TRUE(MainMenu::instance->failBanner->activeInHierarchy());
      EXPECT_EQ(MaskController::instance->scale(), open) << "the mask waits for the banner";
      EXPECT_GT(MaskController::instance->goalScale(), 0);
    } else {
      MainMenu::SwitchLevel();  // before the start-up list, which must not open it again
    }
    double black = 0, longest = 0;
    int frames = 0;
    for (; frames < 6 * 60; ++frames) {
      engine->Frame();
      MaskController* m = MaskController::instance.Get();
      black = m && m->scale() <= 0 ? black + 1.0 / 60 : 0;
      longest = std::max(longest, black);
      if (engine->scenesLoaded() > loads && m && m->scale() > 0) break;
    }
    ASSERT_GT(engine->scenesLoaded(), loads) << "the level was loaded again";
    EXPECT_GT(longest, 0.5) << "the mask did close";
    EXPECT_LE(longest, 1.0);
  }
}

}  // namespace
