// Each bridge kind on its real template in the real level scene, played headless: what a
// player meets on it.
#include "KindLevel.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/time/Time.h"
#include "game/level/LevelInfo.h"
#include "game/road/ChessBridge.h"
#include "game/road/ConveyorBridge.h"
#include "game/road/DanceBridge.h"

using namespace cw;

namespace {

using BridgeKindsLevel = cwtest::KindLevel;

TEST_F(BridgeKindsLevel, DanceShowsItsWayAndDropsUnderAVehicleThatLeavesIt) {
  Load({"tile_simple", "tile_dance", "tile_dance", "tile_simple"});
  DanceBridge* dance = Tile<DanceBridge>(3);
  DanceBridge* next = Tile<DanceBridge>(4);
  ASSERT_TRUE(dance && next && dance->gridValid());
  // A pad off the way in the middle rows: the target of a driver who ignores the way, well
  // inside the tile so that nothing holds the vehicle up once the tile drops.
  Vec3 target(0);
  for (int k = 4; k < 12 && target.z == 0; ++k) {
    Vec3 p = dance->dancePads[static_cast<size_t>(k)]->transform().position();
    if (!dance->CheckPosition(p)) target = p;
  }
  ASSERT_NE(target.z, 0) << "every pad of this way is within reach of a safe pad";
  bool sawWay = false;
  int frames = 0;
  while (!dance->playerMistaked && frames < 60 * 8) {
    SteerTowards(target);
    ++frames;
    // Between 2 s and 3 s of each cycle the safe pads are green, all others dark.
    double t = std::fmod(Time::timeAsDouble(), 3.0);
    if (!sawWay && t > 2.05 && t < 2.95) {
      auto right = dance->RightPads();
      for (const auto& pad : dance->dancePads) {
        bool safe = std::find(right.begin(), right.end(), pad) != right.end();
        EXPECT_EQ(pad->sharedMaterial, safe ? dance->rightMaterial : dance->wrongMaterial);
      }
      sawWay = true;
    }
  }
  EXPECT_TRUE(sawWay);
  ASSERT_TRUE(dance->playerMistaked) << "the vehicle never left the way";
  EXPECT_FALSE(dance->isBroken) << "the vehicle's mistake, not the collapse of the road, dropped the tile";
  float z = vehicle().transform().position().z;
  EXPECT_LT(std::abs(z - dance->transform().position().z), 8.0f) << "it dropped under the vehicle";
  EXPECT_FALSE(dance->groundCollider->activeSelf());
  EXPECT_FALSE(next->playerMistaked) << "only the tile it left drops";
  for (int i = 0; i < 90 && vehicle().transform().position().y > -2; ++i) SteerTowards(target);
  EXPECT_LT(vehicle().transform().position().y, -2.0f) << "the vehicle falls through";
}

TEST_F(BridgeKindsLevel, AnIdleVehicleOnAConveyorDriftsAlongTheElementUnderIt) {
  Load({"tile_simple", "tile_conveyor", "tile_conveyor", "tile_simple"});
  ConveyorBridge* conveyor = Tile<ConveyorBridge>(3);
  ASSERT_TRUE(conveyor && conveyor->gridValid());
  int carried = 0;
  // Each element of the middle rows, the idle vehicle set down on it facing the same way.
  for (int cell = 4; cell < 12; ++cell) {
    GameObject* element = conveyor->elements[static_cast<size_t>(cell)].Get();
    Vec3 facing = element->transform().forward();
    SCOPED_TRACE("cell " + std::to_string(cell) + " facing " + std::to_string(facing.x) + ", " + std::to_string(facing.z));
    Vec3 start = element->transform().position();
    vehicle().transform().SetPositionAndRotation(start, element->transform().rotation());
    vehicle().GetComponent<Rigidbody>()->SetVelocity(Vec3(0));
    vehicle().GetComponent<Rigidbody>()->SetAngularVelocity(Vec3(0));
    Frames(2);
    EXPECT_FLOAT_EQ(vehicle().friction(), ConveyorBridge::kGrip) << "grip on the field";
    Frames(12);
    Vec3 moved = vehicle().transform().position() - start;
    moved.y = 0;
    if (glm::length(moved) > 0.8f && glm::dot(glm::normalize(moved), facing) > 0.8f) ++carried;
  }
  EXPECT_GE(carried, 6) << "nearly always carried the way the element under it faces";
}

TEST_F(BridgeKindsLevel, ChessPlatesSwapEverySecondAndAVehicleOnTheOpeningSetFalls) {
  Load({"tile_simple", "tile_chess", "tile_chess", "tile_simple"});
  ChessBridge* chess = Tile<ChessBridge>(3);
  ChessBridge* next = Tile<ChessBridge>(4);
  ASSERT_TRUE(chess && next);
  auto solidOdd = [](ChessBridge* b) { return b->oddColliders.front()->activeSelf(); };
  // The vehicle waits on the plain tile after them, out of the collapse's way.
  vehicle().transform().SetPosition({0, 0.02f, 80});
  // Over three seconds the odd set's ground switches three times, at whole seconds of game
  // time, and the neighbour is always the other way round.
  std::vector<double> swaps;
  bool was = solidOdd(chess);
  while (Time::timeAsDouble() < 3.02) {
    engine->Frame();
    EXPECT_NE(solidOdd(chess), solidOdd(next));
    EXPECT_NE(solidOdd(chess), chess->evenColliders.front()->activeSelf());
    if (solidOdd(chess) != was) swaps.push_back(Time::timeAsDouble());
    was = solidOdd(chess);
  }
  ASSERT_EQ(swaps.size(), 3u);
  for (size_t i = 0; i < swaps.size(); ++i) EXPECT_NEAR(swaps[i], double(i + 1), 1.0 / 60 + 1e-6);

  // A vehicle set down in the middle of a cell that has just shut stands for the second, and
  // falls once its set opens again.
  std::vector<Ref<GameObject>>& ground = solidOdd(chess) ? chess->oddColliders : chess->evenColliders;
  Vec3 cell = ground.front()->GetComponent<Collider>()->bounds().center;
  vehicle().transform().SetPosition({cell.x, 0.02f, cell.z});
  vehicle().GetComponent<Rigidbody>()->SetVelocity(Vec3(0));
  while (Time::timeAsDouble() < 3.9) engine->Frame();
  EXPECT_GT(vehicle().transform().position().y, -0.5f) << "standing while its set is shut";
  while (Time::timeAsDouble() < 4.5) engine->Frame();
  EXPECT_LT(vehicle().transform().position().y, -1.0f) << "falls through the opened plates";
}

}  // namespace
