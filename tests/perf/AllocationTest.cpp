// Steady play allocates (almost) nothing per frame: the real levels played by the autopilot, with
// every heap allocation of this test program counted by its own malloc in front of the C library's.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "TestSupport.h"
#include "engine/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/platform/Platform.h"
#include "engine/store/Store.h"
#include "game/autopilot/Autopilot.h"

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {
std::atomic<long long> allocations{0};
}  // namespace

// Every allocation of the process goes through these (operator new calls malloc).
extern "C" void* malloc(size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(n);
}
extern "C" void* calloc(size_t a, size_t b) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(a, b);
}
extern "C" void* realloc(void* p, size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, n);
}
extern "C" int posix_memalign(void** p, size_t a, size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  *p = __libc_memalign(a, n);
  return *p ? 0 : 12;  // ENOMEM
}
extern "C" void* aligned_alloc(size_t a, size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_memalign(a, n);
}
extern "C" void free(void* p) { __libc_free(p); }

namespace {

struct Case {
  const char* name;
  int level;             // levels completed before it: the catalogue entry played
  double perFrameAtMost;  // allocations per steady frame
};

// The fullest level (every tile kind), and levels that between them hold each kind. The zero
// goal is not met yet: the ceilings hold what remains (pools still growing to their peak: new
// instances of props and effects, culling slabs filling) from coming back up. Measured 0.34, 0.16
// and 0.44.
const Case kCases[] = {
    {"fullest (last level)", 23, 0.5},
    {"chess, dance, conveyor", 16, 0.25},
    {"trampoline, reel, rotor, train", 17, 0.5},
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
  cw::PlatformOptions headless;
  headless.mode = cw::PlatformMode::Headless;
  std::string error;
  ASSERT_TRUE(cw::InstallPlatform(*engine, headless, error)) << error;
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
  const long long before = allocations.load();
  constexpr int kFrames = 300;
  play(kFrames);
  const double perFrame = static_cast<double>(allocations.load() - before) / kFrames;
  RecordProperty("allocationsPerFrame", std::to_string(perFrame));
  std::printf("%s: %.2f allocations per frame\n", c.name, perFrame);
  EXPECT_LE(perFrame, c.perFrameAtMost);
  EXPECT_EQ(engine->scenesLoaded(), 1) << "the level was played, not left";
}

INSTANTIATE_TEST_SUITE_P(RealLevels, Allocations, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::to_string(i.param.level); });

}  // namespace
