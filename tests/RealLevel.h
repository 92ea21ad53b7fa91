#pragma once
// The real level scene (build index 0) on a headless engine with physics, as the game runs it,
// on fresh saves and 60 frames a second.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TestSupport.h"
#include "app/RunStats.h"
#include "engine/core/Math.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/platform/Platform.h"

namespace cwtest {

struct RealLevelFixture : ::testing::Test {
  TempDir data;
  std::unique_ptr<cw::Engine> engine;

  // Headless unless a test draws.
  virtual cw::PlatformOptions Platform() const { return cwtest::Headless(); }

  void SetUp() override {
    cw::EngineConfig c = TestConfig();
    c.frameTime = 1.0f / 60.0f;
    c.dataDir = data.path();
    engine = std::make_unique<cw::Engine>(c);
    std::string error;
    ASSERT_TRUE(cw::InstallPlatform(*engine, Platform(), error)) << error;
    engine->AddModule(std::make_unique<cw::RunStats>());
    ASSERT_TRUE(engine->LoadSceneList(&error)) << error;
    ASSERT_TRUE(engine->LoadSceneNow(0, &error)) << error;
  }

  // The player's input, as the window would give it.
  cw::ScriptedInput& in() { return *cw::Input::script(); }
  // A quick tap at a screen point: down for one frame, up the next.
  void Tap(cw::Vec2 at) {
    in().Press(at);
    engine->Frame();
    in().Release(at);
    engine->Frame();
  }
  // Frames until `done` holds, at most `limit`; the number run.
  template <class F>
  int FramesUntil(F done, int limit) {
    int n = 0;
    for (; !done() && n < limit; ++n) engine->Frame();
    return n;
  }
};

}  // namespace cwtest
