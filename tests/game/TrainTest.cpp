// The train crossing: how the train runs and starts over, and the shake it asks for.
#include "GameFixture.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsModule.h"
#include "game/road/Train.h"
#include "game/vehicle/CameraBehaviour.h"
#include "game/vehicle/PlayerController.h"

using namespace cw;

namespace {

// A train 10 long, 2 high and 2 wide on its tile: its largest half-size is 5, so with a margin
// of 5 it runs 10 either side of its tile.
struct TrainFixture : cwtest::GameFixture {
  // Null until Build has run.
  Train* train = nullptr;
  PlayerController* vehicle = nullptr;

  void SetUp() override {
    GameFixture::SetUp();
    Make<CameraBehaviour>("Camera", [](CameraBehaviour&) {});
    vehicle = &Make<PlayerController>("Vehicle", [](PlayerController&) {});
    // Far outside the shake margin of 5, so that the tests of the run are not about the shake.
    vehicle->transform().SetPosition({0, 1, -50});
  }
  // `trainYaw` turns only the moving part within its tile; the tile itself is never rotated.
  void Build(const Vec3& tile = Vec3(0), float trainYaw = 0) {
    assets.Write("crossing.json", R"({"name": "Crossing", "components": [{"type": "Train", "movingPart": "Crossing/Train",
        "speed": 10, "maxShakeRadius": 2, "shakeSpeed": 7, "falloutShakeDistance": 5}],
      "children": [{"name": "Train", "rotation": [0, )" + std::to_string(trainYaw) + R"(, 0],
        "components": [{"type": "BoxCollider", "size": [10, 2, 2], "center": [0, 1, 0]}]}]})");
    GameObject* o = Assets::Load<const Template>("crossing.json")->Instantiate(scene(), tile, Quat(1, 0, 0, 0));
    train = o->GetComponent<Train>();
  }
  // The pose of the moving child. The Train component sits on the tile, whose own transform does
  // not follow the run.
  Transform& trainPose() { return train->movingPart->transform(); }
};

TEST_F(TrainFixture, RunsOneWayAndStartsOverBeyondItsSizeAndMargin) {
  Build();
  EXPECT_FLOAT_EQ(train->WrapDistance(), 10);
  struct Case {
    const char* name;
    bool right;
    float startX;
    int frames;  // of 0.1 s: 1 unit each
    float endX;
  } cases[] = {
      {"right: moves along its right axis", true, 0, 5, 5},
      {"left: against it", false, 0, 5, -5},
      {"right, reaching the bound exactly: not yet", true, 9, 1, 10},
      {"right, past the bound: jumps back by twice the bound", true, 9.5f, 1, -9.5f},
      {"left, past the bound: jumps to the right side", false, -9.5f, 1, 9.5f},
      {"left beyond the right bound: runs in, no jump", false, 10.5f, 1, 9.5f},
      {"right beyond the left bound: runs in, no jump", true, -12, 1, -11},
      {"a whole period and a bit: in the same place as after the bit", true, 2, 23, 5},
  };
  // One train serves all cases, so each sets both direction and start. A jump is 20, twice the
  // bound, and needs the train past the bound it is heading for: from 9.5 a step to the right
  // reaches 10.5 and lands on -9.5. In the last case 2 + 23 = 25, less one period of 20, is 5.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    train->rightDirection = c.right;
    trainPose().SetLocalPosition({c.startX, 0, 0});
    for (int i = 0; i < c.frames; ++i) engine->Frame(0.1f);
    EXPECT_NEAR(trainPose().position().x, c.endX, 1e-3);
    EXPECT_NEAR(trainPose().position().y, 0, 1e-6);
    EXPECT_NEAR(trainPose().position().z, 0, 1e-6);
  }
}

TEST_F(TrainFixture, ATrainCrossingAtAnAngleOffTheCentreLineStillLoopsAboutItsTile) {
  // Its right axis along world -z, its tile 30 to the side: world x never passes a bound.
  Build({30, 0, 64}, 90);
  // A yaw of 90 turns the right axis from +x to -z, so the run changes only z and x must stay at
  // 30.
  ASSERT_NEAR(trainPose().right().z, -1, 1e-5);
  train->rightDirection = true;
  Vec3 start = trainPose().position();
  // Both start beyond any real offset, so the first frame replaces them.
  float lowest = 1e9f, highest = -1e9f;
  for (int i = 0; i < 100; ++i) {
    engine->Frame(0.1f);
    lowest = std::min(lowest, train->Offset());
    highest = std::max(highest, train->Offset());
    EXPECT_NEAR(trainPose().position().x, 30, 1e-3) << "frame " << i;
  }
  // The offset is measured from the tile along the train's own axis, so the bound of 10 holds
  // although the tile lies at z 64. The extra 0.001 allows for rounding.
  EXPECT_GE(lowest, -10.001f);
  EXPECT_LE(highest, 10.001f);
  EXPECT_LT(lowest, -8) << "it swept its whole run";
  EXPECT_GT(highest, 8);
  EXPECT_NEAR(glm::distance(trainPose().position(), start), 0, 1e-3) << "100 units are five whole periods";
}

// The radius is maxShakeRadius * (1 - distance / margin), with the distance taken to the box and
// not to its centre. At z 3.5 the side at z 1 is 2.5 away, so 2 * (1 - 2.5 / 5) = 1; at x 7.5 the
// end at x 5 is just as far.
TEST_F(TrainFixture, TheShakeGrowsAsTheVehicleNearsTheTrain) {
  Build();
  train->speed = 0;  // it stands across the road: x -5..5, y 0..2, z -1..1
  struct Case {
    const char* name;
    Vec3 vehicle;
    float margin;
    float radius;
  } cases[] = {
      {"inside the train", {0, 1, 0}, 5, 2},
      {"touching it", {0, 1, 1}, 5, 2},
      {"half the margin away", {0, 1, 3.5f}, 5, 1},
      {"beside its end, half the margin away", {7.5f, 1, 0}, 5, 1},
      {"at the margin", {0, 1, 6}, 5, 0},
      {"far away", {0, 1, 40}, 5, 0},
      {"no margin: never shakes", {0, 1, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    train->falloutShakeDistance = c.margin;
    vehicle->transform().SetPosition(c.vehicle);
    Frames(1);
    const CameraBehaviour::Request* r = CameraBehaviour::RequestOf(train);
    // Asserted, not expected, because the pointer is read right below.
    ASSERT_TRUE(r) << "a request every frame, also when it is 0";
    EXPECT_NEAR(r->radius, c.radius, 1e-4);
    EXPECT_FLOAT_EQ(r->speed, 7);
  }
  // The last case left a margin of 0 and so no shake. The vehicle is put inside the train with the
  // margin restored, so that there is a full radius of 2 for the switch-off to clear.
  vehicle->transform().SetPosition({0, 1, 0});
  train->falloutShakeDistance = 5;
  Frames(1);
  // No frame runs after this, so the request must drop to 0 in the deactivation itself; it stays
  // registered, with radius 0.
  train->gameObject().SetActive(false);
  ASSERT_TRUE(CameraBehaviour::RequestOf(train));
  EXPECT_EQ(CameraBehaviour::RequestOf(train)->radius, 0) << "a train put away stops shaking the camera";
}

}  // namespace
