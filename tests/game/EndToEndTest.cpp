// The real level scene, played headless with forced movement.
#include <nlohmann/json.hpp>

#include "GameFixture.h"
#include "RealLevel.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "game/level/LevelInfo.h"
#include "game/level/LevelManager.h"
#include "game/level/MainMenu.h"
#include "game/road/Road.h"
#include "game/vehicle/PlayerController.h"

using namespace cw;

namespace {

using RealLevel = cwtest::RealLevelFixture;

// The loop ends on the first completion or after 3600 frames, so a vehicle that gets stuck fails
// the assertion instead of hanging the run.
TEST_F(RealLevel, ForcedMovementReachesTheEndOfLevelZeroBeforeTheCollapse) {
  ASSERT_TRUE(PlayerController::instance);
  PlayerController::instance->SetForcedMovement(true);
  float lowest = 1e9f;
  int frames = 0;
  while (cwtest::RunCounts().completions == 0 && frames < 60 * 60) {
    engine->Frame();
    ++frames;
    // The instance is fetched again each frame and skipped when empty, so lowest covers only the
    // frames in which a vehicle exists.
    if (PlayerController* p = PlayerController::instance.Get()) lowest = std::min(lowest, p->transform().position().y);
  }
  ASSERT_EQ(cwtest::RunCounts().completions, 1) << "the end tile was not reached";
  EXPECT_GT(lowest, -1.0f) << "the vehicle stayed on the road";
  // What the results panel's next-level button does; the scene loads again after the switch.
  MainMenu::SwitchLevel();
  // The first load already counts as one, so the wait is for a count of two, and it gives up after
  // 180 frames.
  for (int i = 0; engine->scenesLoaded() < 2 && i < 3 * 60; ++i) engine->Frame();

  EXPECT_EQ(engine->store().GetInt("level", -1), 1);
  std::vector<nlohmann::json> lines;
  std::ifstream in(data.path() / "analytics.jsonl");
  // Each line is one JSON object in the order written, so the indices below check the order of
  // events as well as their content.
  for (std::string l; std::getline(in, l);) lines.push_back(nlohmann::json::parse(l));
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0]["event"], "start");
  EXPECT_EQ(lines[0]["level"], 0);
  EXPECT_EQ(lines[1]["event"], "complete");
  EXPECT_EQ(lines[2]["event"], "stars");
  EXPECT_EQ(lines[3]["event"], "start");
  EXPECT_EQ(lines[3]["level"], 1) << "the scene was loaded again with level 1";

  EXPECT_EQ(engine->scenesLoaded(), 2);
  EXPECT_EQ(LevelManager::CurrentLevelID(), 1);
  ASSERT_TRUE(Road::instance);
  engine->Frame();
  EXPECT_EQ(Road::instance->tiles().size(), LevelManager::CurrentLevel().tiles.size() + 3);
}

TEST_F(RealLevel, AVehicleThatStopsIsCaughtByTheCollapse) {
  // Play begins with the tap (the collapse waits for it), then nothing more is touched.
  const Vec2 centre(Screen::width() * 0.5f, Screen::height() * 0.5f);
  Input::script()->Press(centre);
  engine->Frame();
  Input::script()->Release(centre);
  // Asserted before another frame runs, so the single frame with the press held has to be enough
  // to start play.
  ASSERT_TRUE(MainMenu::PlayStarted());
  int frames = 0;
  // The loop may run 1200 frames while the check below allows 600, so a late collapse fails with
  // its real frame count rather than with the cut-off.
  while (PlayerController::instance->transform().position().y > LevelInfo::groundOffset.y && frames < 60 * 20) {
    engine->Frame();
    ++frames;
  }
  EXPECT_LT(frames, 60 * 10) << "the collapse should catch an idle vehicle within seconds";
  EXPECT_EQ(cwtest::RunCounts().completions, 0);
}

}  // namespace
