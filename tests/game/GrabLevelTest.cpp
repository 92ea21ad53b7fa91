// The grab on the real level scene, played headless: taps go through the input path.
#include "GameFixture.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Screen.h"
#include "game/hud/Sticker.h"
#include "game/hud/UICounter.h"
#include "game/level/Hint.h"
#include "game/vehicle/GrabObject.h"
#include "game/vehicle/PlayerController.h"
#include "game/vehicle/Scanner.h"

using namespace cw;

namespace {

struct GrabOnLevel : ::testing::Test {
  cwtest::TempDir data;
  std::unique_ptr<Engine> engine;
  void SetUp() override {
    EngineConfig c = cwtest::TestConfig();
    c.frameTime = 1.0f / 60.0f;
    c.dataDir = data.path();
    engine = std::make_unique<Engine>(c);
    PlatformOptions headless;
    headless.mode = PlatformMode::Headless;
    std::string error;
    ASSERT_TRUE(InstallPlatform(*engine, headless, error)) << error;
    engine->AddModule(std::make_unique<PhysicsModule>());
    ASSERT_TRUE(engine->LoadSceneList(&error)) << error;
    ASSERT_TRUE(engine->LoadSceneNow(0, &error)) << error;
  }
  void Tap() {
    Vec2 centre(static_cast<float>(Screen::width()) * 0.5f, static_cast<float>(Screen::height()) * 0.5f);
    Input::script()->Tap(centre);
  }
  // Frames until `done` holds, at most `limit`; the number run, or -1.
  template <class F>
  int FramesUntil(F done, int limit) {
    for (int f = 1; f <= limit; ++f) {
      engine->Frame();
      if (done()) return f;
    }
    return -1;
  }
};

TEST_F(GrabOnLevel, TapLiftsTheCarInFrontAndASecondTapOffTheRoadThrowsIt) {
  PlayerController* vehicle = PlayerController::instance.Get();
  ASSERT_TRUE(vehicle);
  vehicle->SetForcedMovement(true);
  for (int f = 0; f < 20; ++f) engine->Frame();
  Scanner* scanner = Scanner::instance.Get();
  ASSERT_TRUE(scanner);
  ASSERT_GT(FramesUntil([&] { return GrabObject::IsLive(scanner->Selected()); }, 300), 0) << "no car came in front";
  GrabObject* car = scanner->Selected();
  int thrownBefore = GrabObject::carsThrownThisRun();
  ASSERT_TRUE(Hint::Current());
  EXPECT_TRUE(Hint::Current()->showedHints().at(1)) << "the first selected car asks for its hint";
  UICounter* nuts = Sticker::NutCounter();
  ASSERT_TRUE(nuts);
  int nutsBefore = nuts->Count();

  Tap();
  engine->Frame();
  ASSERT_TRUE(car->grabbed()) << "the tap lifted the selected car";
  EXPECT_TRUE(vehicle->handsUp());
  int glide = FramesUntil([&] { return glm::distance(car->transform().position(), car->CarryPosition()) < 1e-3f; }, 30);
  EXPECT_GT(glide, 0);
  EXPECT_LE(glide, 12) << "at the grab point within 0.2 s";
  for (int f = 0; f < 30; ++f) engine->Frame();
  EXPECT_TRUE(car->grabbed());
  EXPECT_LT(glm::distance(car->transform().position(), car->CarryPosition()), 1e-3f) << "carried along";
  EXPECT_LT(vehicle->CurrentPushFactor(), 1.0f) << "its mass slows the vehicle";

  // Off the road's right side, carrying it over the edge.
  vehicle->SetForcedMovement(false);
  vehicle->SetInputOverride(true, {1, 0});
  ASSERT_GT(FramesUntil([&] { return car->transform().position().x > 5.5f; }, 300), 0);
  vehicle->SetInputOverride(true, {0, 0});
  Tap();
  engine->Frame();
  EXPECT_FALSE(car->grabbed()) << "the second tap let it go";
  EXPECT_GT(FramesUntil([&] { return car->scored(); }, 120), 0) << "it fell off the road and landed";
  EXPECT_EQ(GrabObject::carsThrownThisRun(), thrownBefore + 1);
  EXPECT_GT(FramesUntil([&] { return nuts->Count() > nutsBefore; }, 240), 0) << "the landing's nuts reach the counter";
  EXPECT_GT(vehicle->transform().position().y, -1.0f) << "the vehicle stayed on the road";
}

}  // namespace
