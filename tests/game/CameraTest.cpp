// Follow camera: shake merging, following with its floor, and the single-instance rule.
#include "GameFixture.h"
#include "game/vehicle/CameraBehaviour.h"
#include "game/vehicle/PlayerController.h"

using namespace cw;

namespace {

// Checks the follow camera in two ways. The merging of shake requests is a static function, fed
// here with plain lists. Everything else runs in a scene with one vehicle and one camera fast
// enough to reach its goal in a frame, so a test can place the vehicle, run a few frames and
// compare positions directly. The fixture's SetUp creates the vehicle before the camera.
TEST(CameraShake, MergeTakesTheLargestRadiusAndTheSpeedRule) {
  struct Case {
    const char* name;
    std::vector<std::pair<float, float>> requests;
    float radius, speed;
  } cases[] = {
      {"no request: no shake", {}, 0, 0},
      {"a request of no radius leaves the speed to the one that shakes", {{0.5f, 3}, {0, 8}}, 0.5f, 3},
      {"the same in the other order", {{0, 8}, {0.5f, 3}}, 0.5f, 3},
      {"the largest radius, the fastest speed of those that shake", {{0.5f, 3}, {0.2f, 8}}, 0.5f, 8},
      {"none shakes: the fastest speed of all", {{0, 2}, {0, 5}}, 0, 5},
      {"one request of no radius keeps its speed", {{0, 4}}, 0, 4},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CameraBehaviour::Request> list;
    for (auto& [r, s] : c.requests) list.push_back({nullptr, r, s});
    auto m = CameraBehaviour::Merge(list);
    EXPECT_FLOAT_EQ(m.radius, c.radius);
    EXPECT_FLOAT_EQ(m.speed, c.speed);
  }
}

struct CameraFixture : cwtest::GameFixture {
  PlayerController* vehicle = nullptr;
  CameraBehaviour* cam = nullptr;
  void SetUp() override {
    GameFixture::SetUp();
    vehicle = &Make<PlayerController>("vehicle", [](PlayerController&) {});
    cam = &Make<CameraBehaviour>("cam", [](CameraBehaviour& c) {
      c.speed = 1000;  // reaches its goal within one frame
      c.offset = {0, 3, -6};
    });
  }
};

// The goal is the vehicle's position plus the offset: (2, 1, 20) + (0, 3, -6) = (2, 4, 14).
TEST_F(CameraFixture, FollowsAtItsOffsetWithoutShakeWhenNothingIsRequested) {
  vehicle->transform().SetPosition({2, 1, 20});
  Frames(3);
  EXPECT_EQ(cam->currentShake(), Vec3(0));
  EXPECT_NEAR(glm::distance(cam->transform().position(), Vec3(2, 4, 14)), 0, 1e-4);
}

// The unclamped goal would be (-3, -2, -16); y and z are each raised to 0 while x stays at -3.
TEST_F(CameraFixture, GoalBelowGroundOrBehindTheStartIsClamped) {
  vehicle->transform().SetPosition({-3, -5, -10});
  Frames(2);
  EXPECT_NEAR(glm::distance(cam->transform().position(), Vec3(-3, 0, 0)), 0, 1e-4) << "x is not limited";
}

// If both requests of the sender counted, the merge would take the larger radius of 5 and the
// shake could leave the 0.5 checked here. The requests are repeated before every frame.
TEST_F(CameraFixture, LastRequestOfASenderCountsAndTheShakeStaysWithinItsRadius) {
  for (int i = 0; i < 50; ++i) {
    CameraBehaviour::SetShakeScreen(5, 10, vehicle);
    CameraBehaviour::SetShakeScreen(0.5f, 10, vehicle);  // replaces the first
    engine->Frame();
    EXPECT_LE(glm::length(cam->currentShake()), 0.5f + 1e-4f);
  }
  EXPECT_GT(glm::length(cam->currentShake()), 0.0f);
}

TEST_F(CameraFixture, ASecondCameraBehaviourIsAnErrorAndTheFirstStaysRegistered) {
  cwtest::LogCapture log;
  Make<CameraBehaviour>("cam2", [](CameraBehaviour&) {});
  EXPECT_TRUE(log.Contains("Second camera behaviour found!"));
  vehicle->transform().SetPosition({0, 0, 50});
  Frames(2);
  // The first camera's goal is z = 50 - 6 = 44, so passing 40 shows that it still follows.
  EXPECT_GT(cam->transform().position().z, 40.0f);
}

TEST_F(CameraFixture, ACameraLeftOverFromAnUnloadedSceneDoesNotCount) {
  // The vehicle and camera of SetUp belong to the scene left here, so the rest of the test does
  // not touch them.
  engine->NewScene("next");
  cwtest::LogCapture log;
  Make<CameraBehaviour>("cam", [](CameraBehaviour&) {});
  EXPECT_FALSE(log.Contains("Second camera"));
}

}  // namespace
