// The grab on the real level scene, played headless through the input path.
#include <nlohmann/json.hpp>

#include "GameFixture.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Screen.h"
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
};

TEST_F(GrabOnLevel, Debug) {
  PlayerController* p = PlayerController::instance.Get();
  p->SetForcedMovement(true);
  ScriptedInput* in = Input::script();
  Vec2 c(Screen::width() * 0.5f, Screen::height() * 0.5f);
  for (int f = 0; f < 1000; ++f) {
    double t = engine->time().time;
    int k = static_cast<int>((t - 0.2) / 0.6 + 1e-9);
    double phase = t - 0.2 - k * 0.6;
    if (t >= 0.2 && phase < 1.0 / 60 - 1e-9) in->Press(c);
    if (t >= 0.25 && std::abs(phase - 0.05) < 0.5 / 60) in->Release(c);
    engine->Frame();
    p = PlayerController::instance.Get();
    Scanner* s = Scanner::instance.Get();
    GameObject* pk = engine->scene().Find("car_pickup1");
    if (f >= 640 && f < 700 && pk && p) printf("F%d veh z=%.3f y=%.3f v=(%.2f %.2f %.2f) pick=(%.2f %.2f %.2f) rot=(%.0f %.0f %.0f) grabbed=%d\n", f, p->transform().position().z, p->transform().position().y, p->Velocity().x, p->Velocity().y, p->Velocity().z, pk->transform().position().x, pk->transform().position().y, pk->transform().position().z, pk->transform().eulerAngles().x, pk->transform().eulerAngles().y, pk->transform().eulerAngles().z, pk->GetComponent<GrabObject>()->grabbed());
    if (f % 20 == 0 && p && s) {
      GrabObject* sel = s->Selected();
      printf("f%d z=%.2f hands=%d moving=%d sel=%s live=%d grab=%d in=%zu k=%.2f v=%.2f\n", f, p->transform().position().z, p->handsUp(), p->handsMoving(),
             sel ? sel->gameObject().name().c_str() : "-", GrabObject::IsLive(sel), s->grabNow(), s->inTrigger().size(), p->CurrentPushFactor(), p->Velocity().z);
    }
  }
}

}  // namespace
namespace {
TEST_F(GrabOnLevel, Debug2) {
  PlayerController* p = PlayerController::instance.Get();
  p->SetInputOverride(true, {0, 0.6f});
  for (int f = 0; f < 1200; ++f) {
    engine->Frame();
    p = PlayerController::instance.Get();
    if (f % 40 == 0 && p) printf("f%d z=%.2f y=%.2f v=%.2f\n", f, p->transform().position().z, p->transform().position().y, p->Velocity().z);
  }
}
}
