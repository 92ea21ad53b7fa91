// The trampoline, reel, rotor and train tiles on their real templates in the real level scene,
// played headless: what a player meets on each.
#include <cmath>

#include "KindLevel.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/time/Time.h"
#include "game/road/ReelBridge.h"
#include "game/road/RotorBridge.h"
#include "game/road/TrampolineBridge.h"
#include "game/road/Train.h"
#include "game/vehicle/CameraBehaviour.h"

using namespace cw;

namespace {

// The vehicle is driven over, or parked on or near, a moving tile set between two plain ones, and
// its extremes are gathered frame by frame and judged after the loop. The tile under test is at
// road index 3, because the level's first tile has index 2. Frames last 1/60 s, so a loop bound of
// 60 * 12 means at most twelve seconds. The driving tests end early once the stored level counter
// shows a win.
struct MovingBridgesLevel : cwtest::KindLevel {
  // The override stays on with a zero stick, so the vehicle gets no steering; clearing the
  // velocity keeps motion from before the jump from carrying it off the new spot.
  void Idle(const Vec3& at) {
    vehicle().SetForcedMovement(false);
    vehicle().SetInputOverride(true, {0, 0});
    vehicle().transform().SetPositionAndRotation(at, Quat(1, 0, 0, 0));
    vehicle().GetComponent<Rigidbody>()->SetVelocity(Vec3(0));
  }
  // Load stores level 0, so a 1 here means that this level has been completed.
  bool Won() { return engine->store().GetInt("level") == 1; }
};

TEST_F(MovingBridgesLevel, TheTrampolineThrowsTheVehicleOverItsGapAndItsBedBounces) {
  Load({"tile_simple", "tile_trampoline", "tile_simple"});
  TrampolineBridge* tramp = Tile<TrampolineBridge>(3);
  ASSERT_TRUE(tramp);
  float z0 = tramp->transform().position().z;
  GameObject* bed = tramp->plane.Get();
  float restZ = bed->transform().localScale().z;
  vehicle().SetForcedMovement(true);
  // The seeds make a vehicle that never gets near the tile fail the test: highest would stay 0 and
  // miss the bound of 3.
  float highest = 0, deepestDip = restZ, lowestOverTile = 1;
  for (int i = 0; i < 60 * 12 && !Won(); ++i) {
    engine->Frame();
    // The winning frame is left out of the samples.
    if (Won()) break;
    Vec3 p = vehicle().transform().position();
    // Tiles are 16 apart, so 8 either side of the centre covers just this one.
    if (std::abs(p.z - z0) < 8) {
      highest = std::max(highest, p.y);
      lowestOverTile = std::min(lowestOverTile, p.y);
    }
    deepestDip = std::max(deepestDip, bed->transform().localScale().z);
  }
  EXPECT_GT(highest, 3) << "thrown high up";
  EXPECT_GT(lowestOverTile, -0.3f) << "over the gap, not into it";
  EXPECT_GT(deepestDip, 2.5f * restZ) << "the bed dips under the hit";
  EXPECT_TRUE(Won()) << "and drives on to the end";
}

TEST_F(MovingBridgesLevel, AnIdleVehicleOnTheReelCirclesItsCentre) {
  Load({"tile_simple", "tile_reel", "tile_simple"});
  ReelBridge* reel = Tile<ReelBridge>(3);
  ASSERT_TRUE(reel);
  Vec3 centre = reel->transform().position();
  Idle(centre + Vec3(3, 0.02f, 0));
  auto angle = [&] {
    Vec3 d = vehicle().transform().position() - centre;
    return glm::degrees(std::atan2(d.x, d.z));  // a positive yaw turns +z towards +x
  };
  float turned = 0, last = angle(), nearest = 1e9f, farthest = 0;
  for (int i = 0; i < 60 * 3; ++i) {
    engine->Frame();
    // Adding up small per-frame differences keeps the count going where atan2 jumps: from 179 to
    // -179 degrees adds 2, not -358.
    turned += DeltaAngle(last, angle());
    last = angle();
    // The factor (1, 0, 1) drops the height, leaving the distance on the ground plane.
    float r = glm::length(Vec3(1, 0, 1) * (vehicle().transform().position() - centre));
    nearest = std::min(nearest, r);
    farthest = std::max(farthest, r);
  }
  EXPECT_FLOAT_EQ(vehicle().friction(), ReelBridge::kGrip) << "grip while on the deck";
  // The sign makes a turn in the deck's own direction positive. At least 60% of the deck's turn
  // over three seconds is asked for: a speed of 30 would need more than 54 degrees.
  EXPECT_GT(turned * (reel->speed > 0 ? 1 : -1), 0.6f * std::abs(reel->speed) * 3) << "carried round with the deck";
  EXPECT_GT(nearest, 2.3f);
  EXPECT_LT(farthest, 3.7f) << "on a circle about the centre";
  EXPECT_GT(vehicle().transform().position().y, -0.2f);
}

TEST_F(MovingBridgesLevel, TheRotorsDrumRollsAndAVehicleDrivesAlongItsTop) {
  Load({"tile_simple", "tile_rotor", "tile_simple"});
  RotorBridge* rotor = Tile<RotorBridge>(3);
  ASSERT_TRUE(rotor);
  Rigidbody* drum = rotor->myRigidbody.Get();
  float z0 = rotor->transform().position().z;
  vehicle().SetForcedMovement(true);
  float lowest = 1;
  for (int i = 0; i < 60 * 12 && !Won(); ++i) {
    engine->Frame();
    if (Won()) break;
    Vec3 p = vehicle().transform().position();
    if (std::abs(p.z - z0) < 8) lowest = std::min(lowest, p.y);
    if (i == 60) {
      float turn = EulerFromQuat(drum->transform().rotation()).z;
      // The drum's angle is compared with the fixed-step clock, not with a count of frames.
      float expected = static_cast<float>(TurnDegrees(engine->time().fixedTime, rotor->speed));
      // The remainder folds whole turns away: 359.99 against 0.01 degrees differs by 0.02, not by
      // nearly 360.
      EXPECT_NEAR(std::remainder(turn - expected, 360.0f), 0, 0.05f) << "rolling about the road's axis";
    }
  }
  EXPECT_GT(lowest, -0.3f) << "stays on the drum's top";
  EXPECT_TRUE(Won());
}

TEST_F(MovingBridgesLevel, TheTrainCrossesAgainAndAgainAndShakesTheCameraAsItNears) {
  Load({"tile_simple", "tile_train", "tile_simple"});
  Train* train = Tile<Train>(3);
  ASSERT_TRUE(train);
  // The vehicle waits before the crossing; the collapse asks for no shake of its own for the
  // first three seconds.
  Idle(train->transform().position() + Vec3(0, 0.02f, -6));
  Transform& t = train->movingPart->transform();
  int passes = 0;
  // The huge start value of quietest makes the final check for 0 fail if the train is never
  // sampled near its ends.
  float side = t.position().x, quietest = 1e9f, strongest = 0, shaken = 0;
  for (int i = 0; i < 60 * 9 / 2; ++i) {
    engine->Frame();
    float x = t.position().x;
    if ((side < 0) != (x < 0) && std::abs(x) < 4) ++passes;  // through the road, not a jump at the ends
    side = x;
    ASSERT_LE(std::abs(train->Offset()), train->WrapDistance() + 0.5f);
    const CameraBehaviour::Request* r = CameraBehaviour::RequestOf(train);
    ASSERT_TRUE(r);
    if (std::abs(x) < 3) strongest = std::max(strongest, r->radius);
    // Only the minimum is kept, so the test shows that the radius reaches 0 near the ends, not
    // that it is 0 throughout that stretch.
    if (std::abs(x) > train->WrapDistance() - 2) quietest = std::min(quietest, r->radius);
    if (i < 60 * 3)
      shaken = std::max(shaken, glm::length(engine->scene().FindObjectOfType<CameraBehaviour>()->currentShake()));
  }
  EXPECT_GE(passes, 2) << "one pass every couple of seconds, always the same way";
  EXPECT_GT(strongest, 0.5f * train->maxShakeRadius) << "strong while it crosses in front of the vehicle";
  EXPECT_EQ(quietest, 0) << "none while it is beyond the margin";
  EXPECT_GT(shaken, 0.02f) << "the camera shakes";
}

}  // namespace
