// The real level scene played headless through the input path, as a player would: tap to play,
// steer to the end with the thumb, the results with their stars, the next-level button, and the
// next level opening behind the mask 1.75 s later.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "RealLevel.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/hud/UIAnimationHelper.h"
#include "game/hud/UICounter.h"
#include "game/level/LevelManager.h"
#include "game/level/MainMenu.h"
#include "game/level/PauseMenu.h"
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
  EXPECT_FALSE(Screen::keepAwake()) << "the start screen may let the phone's screen dim";
  EXPECT_NEAR(PlayerController::instance->transform().position().z, startZ, 0.05f);

  Tap(centre);
  EXPECT_TRUE(MainMenu::instance->gameStarted());
  EXPECT_TRUE(Screen::keepAwake()) << "play keeps the screen on";
  ASSERT_TRUE(PauseMenu::instance);
  PauseMenu::instance->Pause();
  engine->Frame();
  EXPECT_FALSE(Screen::keepAwake()) << "a paused game lets the screen dim";
  PauseMenu::instance->Resume();
  engine->Frame();
  EXPECT_TRUE(Screen::keepAwake()) << "resumed play keeps the screen on again";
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
  ASSERT_TRUE(results.summary);
  EXPECT_EQ(results.summary->text.rfind("Level 1\nrescued 1 / 1", 0), 0u) << results.summary->text;
  FramesUntil([&] { return results.finished(); }, 10 * 60);
  ASSERT_TRUE(results.finished());
  for (auto& s : results.stars) EXPECT_EQ(s->GetComponent<Image>()->fillAmount, 1.0f) << s->gameObject().name();
  EXPECT_EQ(engine->store().GetInt("level", -1), 1);
  EXPECT_FALSE(Screen::keepAwake()) << "the results let the screen dim";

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
  EXPECT_TRUE(Screen::keepAwake()) << "the next level's play keeps the screen on";
}

// Every interface piece that hangs from the canvas, and every picture or text in it, lies inside
// the safe area once it has glided into view, on the axes where it does not span the screen.
void ExpectInsideSafeArea(const char* moment) {
  SCOPED_TRACE(moment);
  const Canvas* canvas = Canvas::main();
  ASSERT_TRUE(canvas);
  const ScreenRect safe = Screen::safeArea();
  const Vec2 lo = canvas->ScreenToCanvas(Vec2(static_cast<float>(safe.x), static_cast<float>(safe.y)));
  const Vec2 hi = canvas->ScreenToCanvas(Vec2(static_cast<float>(safe.x + safe.width), static_cast<float>(safe.y + safe.height)));
  int checked = 0;
  for (Transform* t : canvas->transform().children()) {
    const RectTransform* piece = t->gameObject().GetComponent<RectTransform>();
    if (!piece || !t->gameObject().activeInHierarchy()) continue;
    const bool spans[2] = {piece->anchorMin.x <= 0 && piece->anchorMax.x >= 1, piece->anchorMin.y <= 0 && piece->anchorMax.y >= 1};
    if (spans[0] && spans[1]) continue;  // a backdrop or a flash: the whole screen
    std::vector<Graphic*> graphics;
    t->gameObject().GetComponentsInChildren(graphics);
    for (const Graphic* g : graphics) {
      const RectTransform* r = g->GetComponent<RectTransform>();
      if (!r || !g->gameObject().activeInHierarchy() || g->color.a <= 0) continue;
      Vec3 c[4];
      r->GetWorldCorners(c);
      const Vec2 mn(std::min(c[0].x, c[2].x), std::min(c[0].y, c[2].y)), mx(std::max(c[0].x, c[2].x), std::max(c[0].y, c[2].y));
      if (mx.x <= 0 || mx.y <= 0 || mn.x >= canvas->size().x || mn.y >= canvas->size().y) continue;  // off screen
      ++checked;
      for (int axis = 0; axis < 2; ++axis) {
        if (spans[axis]) continue;
        EXPECT_GE(mn[axis], lo[axis] - 0.5f) << g->gameObject().name() << " in " << t->gameObject().name() << ", axis " << axis;
        EXPECT_LE(mx[axis], hi[axis] + 0.5f) << g->gameObject().name() << " in " << t->gameObject().name() << ", axis " << axis;
      }
    }
  }
  EXPECT_GT(checked, 0);
}

TEST_F(LevelLoop, OnAPhoneWithANotchTheInterfaceKeepsInsideTheSafeAreaAndTheSceneFillsTheScreen) {
  // 47 px covered at the top and 34 at the bottom of a 360 x 640 page, at 1.5 pixels a point.
  Screen::SetSafeInsets(0, 71, 0, 51);
  struct Reset {
    ~Reset() { Screen::SetSafeInsets(0, 0, 0, 0); }
  } reset;
  engine->RunFrames(120);  // the logo and its sound button glide in
  ExpectInsideSafeArea("the start screen");
  Tap(Vec2(Screen::width() * 0.5f, Screen::height() * 0.5f));
  engine->RunFrames(180);  // the counters glide in
  ExpectInsideSafeArea("play");
  ResultsTab::instance->CompleteLevel();
  FramesUntil([&] { return ResultsTab::instance->finished(); }, 10 * 60);
  engine->RunFrames(120);
  ExpectInsideSafeArea("the results");
  // The 3D view still draws to the whole screen.
  ASSERT_TRUE(Camera::main());
  EXPECT_EQ(Camera::main()->pixelWidth(), Screen::width());
  EXPECT_EQ(Camera::main()->pixelHeight(), Screen::height());
}

}  // namespace
