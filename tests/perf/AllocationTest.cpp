// Steady play allocates nothing: the real levels played by the autopilot, with
// every heap allocation of this test program counted by its own malloc in front of the C library's.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <memory>

#include "AllocationCounter.h"
#include "TestSupport.h"
#include "engine/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/platform/Platform.h"
#include "engine/store/Store.h"
#include "game/autopilot/Autopilot.h"

namespace {

struct Case {
  const char* name;
  int level;  // levels completed before it: the catalogue entry played
};

// The fullest level (every tile kind), levels that between them hold each kind, and a lake, whose
// waves rewrite its ground every frame. Played on a fresh profile, so the tutorial's hints show
// and the first nuts are saved.
const Case kCases[] = {
    {"fullest (last level)", 99},
    {"chess, dance, conveyor", 16},
    {"trampoline, reel, rotor, train", 17},
    {"water", 1},
};

class Allocations : public ::testing::TestWithParam<Case> {};

TEST_P(Allocations, SteadyFramesWithTheAutopilotAllocateNothing) {
  const Case& c = GetParam();
  SCOPED_TRACE(c.name);
  cwtest::TempDir data;
  cw::EngineConfig config = cwtest::TestConfig();
  config.frameTime = 1.0f / 60.0f;
  config.dataDir = data.path();
  config.seed = 0;
  auto engine = std::make_unique<cw::Engine>(config);
  std::string error;
  ASSERT_TRUE(cw::InstallPlatform(*engine, cwtest::Headless(), error)) << error;
  engine->AddModule(std::make_unique<cw::PhysicsModule>());
  ASSERT_TRUE(engine->LoadSceneList(&error)) << error;
  engine->store().SetInt("level", c.level);
  ASSERT_TRUE(engine->LoadSceneNow(0, &error)) << error;
  cw::ScriptedInput* input = cw::Input::script();
  ASSERT_NE(input, nullptr);
  cw::Autopilot pilot;
  auto play = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      pilot.BeforeFrame(*engine, *input);
      engine->Frame();
    }
  };
  play(120);  // start-up: the level's first drive
  const long long before = cwtest::allocationCount.load();
  constexpr int kFrames = 300;
  play(kFrames);
  const long long made = cwtest::allocationCount.load() - before;
  RecordProperty("allocations", std::to_string(made));
  EXPECT_EQ(made, 0) << "allocations in " << kFrames << " steady frames";
  EXPECT_EQ(engine->scenesLoaded(), 1) << "the level was played, not left";
}

INSTANTIATE_TEST_SUITE_P(RealLevels, Allocations, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::to_string(i.param.level); });

}  // namespace
