// Steady play allocates (almost) nothing per frame: the real levels played by the autopilot, with
// every heap allocation of this test program counted by its own malloc in front of the C library's.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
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
  int level;             // levels completed before it: the catalogue entry played
  double perFrameAtMost;  // allocations per steady frame
};

// The fullest level (every tile kind), levels that between them hold each kind, and a lake, whose
// waves rewrite its ground every frame. The zero goal is not met yet: the ceilings hold what
// remains from coming back up. It is what new things coming into play make as they first come:
// pools growing to their peak (dust and splashes), primitive meshes of a size not met before, the
// crowd set up again on a changed navigation mesh, the ground cleaners' look-ups as ground is laid,
// and on the second level the tutorial's hints, built as they first show. Measured 0.22, 0.09, 0.42
// and 0.69; the autopilot's lane search made 0.35 more and the waves about 4.
const Case kCases[] = {
    {"fullest (last level)", 99, 0.5},
    {"chess, dance, conveyor", 16, 0.25},
    {"trampoline, reel, rotor, train", 17, 0.5},
    {"water", 1, 1.0},
};

class Allocations : public ::testing::TestWithParam<Case> {};

TEST_P(Allocations, SteadyFramesWithTheAutopilotAllocateNoMoreThanTheirCeiling) {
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
  play(120);  // start-up: the level's first drive, pools filling
  const long long before = cwtest::allocationCount.load();
  constexpr int kFrames = 300;
  play(kFrames);
  const double perFrame = static_cast<double>(cwtest::allocationCount.load() - before) / kFrames;
  RecordProperty("allocationsPerFrame", std::to_string(perFrame));
  std::printf("%s: %.2f allocations per frame\n", c.name, perFrame);
  EXPECT_LE(perFrame, c.perFrameAtMost);
  EXPECT_EQ(engine->scenesLoaded(), 1) << "the level was played, not left";
}

INSTANTIATE_TEST_SUITE_P(RealLevels, Allocations, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::to_string(i.param.level); });

}  // namespace
