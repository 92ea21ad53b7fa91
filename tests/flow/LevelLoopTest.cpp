// The real level scene played headless through the input path, as a player would: tap to play,
// steer to the end with the thumb, the results with their stars, the next-level button, and the
// next level opening behind the mask 1.75 s later.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "RealLevel.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "game/hud/UIAnimationHelper.h"
#include "game/hud/UICounter.h"
#include "game/level/LevelManager.h"
#include "game/level/MainMenu.h"
#include "game/level/MaskController.h"
#include "game/level/ResultsTab.h"
#include "game/vehicle/GrabObject.h"
#include "game/vehicle/Human.h"
#include "game/vehicle/PlayerController.h"
#include "game/vehicle/Scanner.h"
#include "game/widgets/UIButton.h"

using namespace cw;

namespace {

struct LevelLoop : cwtest::RealLevelFixture {
  ScriptedInput& in() { return *Input::script(); }
  void Tap(Vec2 p) {
    in().Press(p);
    engine->Frame();
    in().Release(p);
    engine->Frame();
  }
  template <class F>
  int FramesUntil(F done, int limit) {
    int n = 0;
    for (; !done() && n < limit; ++n) engine->Frame();
    return n;
  }
  static Vec2 OnScreen(const Component& c) {
    const RectTransform* r = c.GetComponent<RectTransform>();
    const Vec3 p = r->transform().position();
    return r->canvas()->CanvasToScreen(Vec2(p.x, p.y) + r->rect().center());
  }
};

TEST_F(LevelLoop, TapToPlayFinishWithARescueAndOnToTheNextLevel) {
  const Vec2 centre(Screen::width() * 0.5f, Screen::height() * 0.5f);
  ASSERT_TRUE(MainMenu::instance && PlayerController::instance && ResultsTab::instance);
  const float startZ = PlayerController::instance->transform().position().z;
  engine->RunFrames(30);
  EXPECT_FALSE(MainMenu::instance->gameStarted()) << "the start screen waits for a tap";
  EXPECT_NEAR(PlayerController::instance->transform().position().z, startZ, 0.05f);

  Tap(centre);
  EXPECT_TRUE(MainMenu::instance->gameStarted());
  EXPECT_TRUE(PlayerController::instance->forcedMovement()) << "it drives ahead by itself at first";
  ASSERT_TRUE(ResultsTab::instance->humanCounter);

  // After the start-up time the joystick shows; the thumb takes over and holds it forward.
  Joystick* stick = engine->scene().FindObjectOfType<Joystick>(true);
  ASSERT_TRUE(stick);
  EXPECT_FALSE(stick->gameObject().activeInHierarchy());
  FramesUntil([&] { return stick->gameObject().activeInHierarchy(); }, 5 * 60);
  ASSERT_TRUE(stick->gameObject().activeInHierarchy());
  EXPECT_FALSE(PlayerController::instance->forcedMovement());
  const Vec2 thumb(Screen::width() * 0.5f, Screen::height() * 0.2f);
  const Vec2 ahead = thumb + Vec2(0, stick->ScreenRadius());
  auto hold = [&] {
    in().Press(thumb);
    engine->Frame();
    in().Move(ahead);
  };
  hold();
  // The thumb steers for the car of the level's one stranded human; as soon as that car lights up
  // in front, the thumb lifts for a quick tap that raises it, and the human climbs on: the
  // level's one rescue. Then it drives on to the end.
  std::vector<Human*> humans;
  engine->scene().FindObjectsOfType(humans);
  ASSERT_EQ(humans.size(), 1u);
  GrabObject* host = humans.front()->Host();
  ASSERT_TRUE(host);
  for (int n = 0; n < 40 * 60 && !ResultsTab::LevelCompleted(); ++n) {
    if (Scanner::instance && Scanner::instance->Selected() == host) break;
    const Vec3 p = PlayerController::instance->transform().position(), c = host->transform().position();
    const float across = std::clamp((c.x - p.x) / std::max(c.z - p.z, 2.0f), -1.0f, 1.0f);
    in().Move(thumb + Vec2(across, 1) * (stick->ScreenRadius() / std::sqrt(1 + across * across)));
    engine->Frame();
  }
  ASSERT_FALSE(ResultsTab::LevelCompleted()) << "a car lights up on the way";
  in().Release(ahead);
  engine->Frame();
  Tap(centre);
  EXPECT_TRUE(PlayerController::instance->handsUp()) << "the quick tap lifts the car";
  hold();
  FramesUntil([] { return ResultsTab::LevelCompleted(); }, 40 * 60);
  ASSERT_TRUE(ResultsTab::LevelCompleted()) << "the end of level 0 was reached";
  in().Release(ahead);

  // The results: the one human of the level was rescued, so every star fills.
  ResultsTab& results = *ResultsTab::instance;
  EXPECT_EQ(results.collectedCount(), 1);
  EXPECT_EQ(results.totalCount(), 1);
  EXPECT_FLOAT_EQ(results.starValue(), 3);
  FramesUntil([&] { return results.finished(); }, 10 * 60);
  ASSERT_TRUE(results.finished());
  for (auto& s : results.stars) EXPECT_EQ(s->GetComponent<Image>()->fillAmount, 1.0f) << s->gameObject().name();
  EXPECT_EQ(engine->store().GetInt("level", -1), 1);

  UIAnimationHelper& next = *results.nextLevelButton;
  FramesUntil([&] { return glm::length(next.ShowPosition() - next.transform().position()) < 1; }, 5 * 60);
  UIButton* button = next.gameObject().GetComponentInChildren<UIButton>();
  ASSERT_TRUE(button);
  const Vec2 at = OnScreen(*button);
  in().Press(at);
  engine->Frame();
  EXPECT_TRUE(button->focused());
  in().Release(at);
  engine->Frame();
  ASSERT_TRUE(MainMenu::Switching()) << "the button switches the level";
  const double tapped = engine->time().realtime;
  EXPECT_EQ(MaskController::instance->goalScale(), 0) << "the mask closes";
  EXPECT_TRUE(MaskController::instance->shiftLock);

  const int loads = engine->scenesLoaded();
  FramesUntil([&] { return engine->scenesLoaded() > loads; }, 3 * 60);
  EXPECT_NEAR(engine->time().realtime - tapped, 1.75, 1.5 / 60) << "level 1 starts 1.75 s after the tap";
  EXPECT_EQ(LevelManager::CurrentLevelID(), 1);
  ASSERT_TRUE(MaskController::instance && MainMenu::instance);
  EXPECT_TRUE(MainMenu::instance->gameStarted()) << "no start screen the second time";
  MaskController& mask = *MaskController::instance;
  const float opening = mask.scale();
  EXPECT_LT(opening, mask.goalScale());
  EXPECT_FLOAT_EQ(mask.goalScale(), 0.05f * mask.multiplier()) << "opening a little around the vehicle";
  engine->Frame();
  EXPECT_GT(mask.scale(), opening);
}

}  // namespace
