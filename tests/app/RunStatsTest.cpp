// The run's statistics record, filled from the game's reports: a fall with no nut left counts
// in the run and in the level; the reload it brings starts the level's counts anew and keeps
// the run's.
#include <gtest/gtest.h>

#include "RealLevel.h"
#include "app/RunStats.h"
#include "game/level/LevelInfo.h"
#include "game/vehicle/PlayerController.h"

using namespace cw;

namespace {

struct RunStatsLevel : cwtest::RealLevelFixture {
  RunStats& stats() { return *engine->GetModule<RunStats>(); }
  // Drops the vehicle below the ground and plays until `done` holds (or ten seconds pass).
  template <class F>
  void FallUntil(F done) {
    for (int i = 0; i < 600 && !done(); ++i) {
      if (PlayerController* p = PlayerController::instance.Get())
        if (p->transform().position().y > LevelInfo::groundOffset.y - 1)
          p->transform().SetPosition({0, LevelInfo::groundOffset.y - 2, p->transform().position().z});
      engine->Frame();
    }
  }
};

TEST_F(RunStatsLevel, AFailedLevelCountsInTheRunAndTheReloadStartsTheLevelAnew) {
  ASSERT_NE(engine->GetModule<RunStats>(), nullptr);
  const int scenes = engine->scenesLoaded();
  FallUntil([&] { return stats().run().failures > 0; });
  ASSERT_EQ(stats().run().failures, 1) << "fresh saves hold no nut: the first fall fails the level";
  EXPECT_EQ(stats().run().falls, 1);
  EXPECT_EQ(stats().run().nutsSpent, 0);
  EXPECT_EQ(stats().level().failures, 1);
  for (int i = 0; i < 60 * 5 && engine->scenesLoaded() == scenes; ++i) engine->Frame();
  ASSERT_GT(engine->scenesLoaded(), scenes) << "a failed level is played again";
  EXPECT_EQ(stats().level().failures, 0);
  EXPECT_EQ(stats().level().falls, 0);
  EXPECT_EQ(stats().run().failures, 1);
  EXPECT_EQ(stats().run().falls, 1);
}

}  // namespace
