// A grabbable car: the orientation it is carried in, its glide into place, the side
// limit, the landing and the erase depth, and its reset when the pool hands it out again.
#include <cmath>
#include <string>
#include <vector>

#include "GrabFixture.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

using namespace cw;

namespace {

// One row of the orientation table. In the rows below, each quarter turn of roll adds 1 to the
// index and each quarter turn of yaw adds 4, so a yaw of 180 with no roll gives 8.
struct NearestCase {
  const char* name;
  Vec3 car;    // Euler angles of the car, degrees
  Vec3 point;  // Euler angles of the grab point
  int index;
};

class Orientation : public ::testing::TestWithParam<NearestCase> {};

TEST_P(Orientation, NearestOfSixteenLowestIndexOnTies) {
  const NearestCase& c = GetParam();
  EXPECT_EQ(GrabObject::NearestOrientation(QuatFromEuler(c.car), QuatFromEuler(c.point)), c.index);
}

// What counts is the car's turn relative to the grab point: a yaw of 120 against a point at 30
// leaves 90, hence index 4. A yaw of 45 is equally far from indices 0 and 4, and the lower one
// wins.
const NearestCase kNearest[] = {
    {"UprightFacingThePointsWay", {0, 0, 0}, {0, 0, 0}, 0},
    {"LyingOnItsLeftSide", {0, 0, 90}, {0, 0, 0}, 1},
    {"UpsideDown", {0, 0, 180}, {0, 0, 0}, 2},
    {"LyingOnItsRightSide", {0, 0, 270}, {0, 0, 0}, 3},
    {"FacingRight", {0, 90, 0}, {0, 0, 0}, 4},
    {"FacingBack", {0, 180, 0}, {0, 0, 0}, 8},
    {"FacingLeft", {0, 270, 0}, {0, 0, 0}, 12},
    {"RelativeToAYawedPoint", {0, 120, 0}, {0, 30, 0}, 4},
    {"SlightlyTilted", {6, -8, 4}, {0, 0, 0}, 0},
    {"HalfWayBetweenAheadAndRightTakesAhead", {0, 45, 0}, {0, 0, 0}, 0},
    {"HalfWayBetweenRightAndBackTakesRight", {0, 135, 0}, {0, 0, 0}, 4},
    {"NoseDownIsCarriedUpright", {90, 0, 0}, {0, 0, 0}, 0},
};
// The row's name becomes part of the test's name, so names must be unique within the table and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(GrabObject, Orientation, ::testing::ValuesIn(kNearest), [](const auto& i) { return std::string(i.param.name); });

// Cars are tested here with a bare grab point that the test moves by hand. A test that calls
// MakeVehicle gets grabPoint replaced by the one on the vehicle's hands.
struct Cars : cwtest::GrabFixture {
  std::shared_ptr<const Template> carTemplate;
  void SetUp() override {
    // The base must run first: it starts the engine and writes red.json, which the car template
    // refers to.
    GrabFixture::SetUp();
    MakeOutline();
    carTemplate = CarTemplate("car");  // 2 wide, 1 high, 4 long, its pivot at the middle of its bottom
    grabPoint = scene().CreateObject("GrabPoint");
  }
  // The collider is disabled while the car is carried, yet its bounds are still read here to see
  // where the box lies.
  Bounds BoundsOf(GrabObject& car) {
    return car.gameObject().GetComponentInChildren<Collider>(true)->bounds();
  }
};

// Carried in place, the car's box rests on the grab point's height with its rear end
// at the point, centred on it.
struct PlacementCase {
  const char* name;
  Vec3 car;
  int index;
};

class Placement : public Cars, public ::testing::WithParamInterface<PlacementCase> {};

// With the point at (1, 2, 3), the upright 2 by 1 by 4 box ends up spanning x 0 to 2, y 2 to 3 and
// z 3 to 7. Turned right, its length lies across: x -1 to 3 and z 3 to 5.
TEST_P(Placement, TheBoxSitsOnThePoint) {
  const PlacementCase& c = GetParam();
  const Vec3 p(1, 2, 3);
  grabPoint->transform().SetPosition(p);
  GrabObject& car = Car(carTemplate, {5, 1, 9});
  car.transform().SetRotation(QuatFromEuler(c.car));
  car.Grab(grabPoint);
  EXPECT_EQ(car.orientationIndex(), c.index);
  // Twelve frames of 0.02 s are 0.24 s, just past the glide of 0.2 s.
  Frames(12);
  Bounds b = BoundsOf(car);
  EXPECT_NEAR(b.min().y, p.y, 1e-4f);
  EXPECT_NEAR(b.min().z, p.z, 1e-4f);
  EXPECT_NEAR(b.center.x, p.x, 1e-4f);
}

const PlacementCase kPlacement[] = {
    {"Upright", {0, 0, 0}, 0},
    {"OnItsLeftSide", {0, 0, 90}, 1},
    {"UpsideDown", {0, 0, 180}, 2},
    {"TurnedRight", {0, 90, 0}, 4},
};
INSTANTIATE_TEST_SUITE_P(GrabObject, Placement, ::testing::ValuesIn(kPlacement), [](const auto& i) { return std::string(i.param.name); });

TEST_F(Cars, GlidesIntoPlaceOverAFifthOfASecond) {
  grabPoint->transform().SetPosition({0, 2, 0});
  GrabObject& car = Car(carTemplate, {3, 0.5f, 10}, 20);
  const Vec3 start = car.transform().position();
  const Quat startRotation = car.transform().rotation();
  std::vector<Ref<Component>> seen;
  car.Grabbed.Add(&car, [&] { seen.emplace_back(&car); });
  car.Grab(grabPoint);
  EXPECT_EQ(seen.size(), 1u) << "Grabbed is raised at the end of the grab";
  EXPECT_FALSE(car.myRigidbody()->useGravity());
  EXPECT_FALSE(car.gameObject().GetComponentInChildren<Collider>(true)->enabled());
  // The target is read after the grab, which chooses the orientation the car is carried in. The
  // grab point stays still during the glide, so this value holds for the next checks.
  const Vec3 target = car.CarryPosition();
  Frames(5);  // 0.1 s
  // Half of the glide's time covers half of the distance, so the position moves in a straight line
  // at an even pace.
  EXPECT_NEAR(glm::distance(car.transform().position(), (start + target) * 0.5f), 0, 1e-4f);
  Frames(5);  // 0.2 s
  EXPECT_NEAR(glm::distance(car.transform().position(), target), 0, 1e-3f);
  Frames(1);
  EXPECT_NEAR(glm::distance(car.transform().position(), target), 0, 1e-6f);
  EXPECT_LT(std::abs(glm::dot(car.transform().rotation(), car.CarryRotation())) - 1, 1e-6f);
  // A quaternion and its negative are the same rotation, hence the absolute value. Going from a
  // yaw of 20 to 0 gives a dot product of cos 10, about 0.985, so the difference is about 0.015,
  // well above the limit.
  EXPECT_GT(1 - std::abs(glm::dot(startRotation, car.CarryRotation())), 1e-3f) << "it did turn";
  // The grab point moves on: the car follows it, with the velocity of the move.
  grabPoint->transform().SetPosition({0, 2, 0.2f});
  Frames(1);
  EXPECT_NEAR(glm::distance(car.transform().position(), car.CarryPosition()), 0, 1e-6f);
  // The velocity is the distance moved divided by the frame's time: 0.2 units in 0.02 s is 10
  // units a second.
  EXPECT_NEAR(car.myRigidbody()->velocity().z, 0.2f / 0.02f, 1e-3f);
  car.DestroyJoint();
  EXPECT_TRUE(car.myRigidbody()->useGravity());
  EXPECT_TRUE(car.gameObject().GetComponentInChildren<Collider>(true)->enabled());
  EXPECT_NEAR(car.myRigidbody()->velocity().z, 10, 1e-3f) << "it leaves with the motion the carrying gave it";
}

// The carried car's velocity comes from dividing its move by the frame's time, so a frame of zero
// length with the grab point moved must not produce infinity or NaN.
TEST_F(Cars, AFrameOfNoTimeLeavesTheCarriedCarsVelocityFinite) {
  grabPoint->transform().SetPosition({0, 2, 0});
  GrabObject& car = Car(carTemplate, {3, 0.5f, 10});
  car.Grab(grabPoint);
  Frames(3);
  grabPoint->transform().SetPosition({0, 3, 0});
  engine->Frame(0.0f);
  Vec3 v = car.myRigidbody()->velocity(), w = car.myRigidbody()->angularVelocity();
  EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << v.x << " " << v.y << " " << v.z;
  EXPECT_TRUE(std::isfinite(w.y));
  // glideLeft runs from 1 down to 0. Three frames are 0.06 s of 0.2 s, which is 0.3 of the glide,
  // and the zero-length frame takes nothing more.
  EXPECT_NEAR(car.glideLeft(), 0.7f, 1e-5f) << "no time, no glide";
  Frames(1);
  EXPECT_TRUE(std::isfinite(car.transform().position().y));
}

// A car out past |x| = 7.5 is pushed further out, gently; what counts is where its
// centre of mass is in the world.
struct SideCase {
  const char* name;
  float x;        // the pivot's x
  float yaw;
  float centreX;  // the collider's centre in the car's own frame
  float push;     // x velocity after one frame
};

class SideLimit : public Cars, public ::testing::WithParamInterface<SideCase> {};

TEST_P(SideLimit, PushesCarsOutThere) {
  const SideCase& c = GetParam();
  auto t = CarTemplate("offset", {2, 1, 4}, {c.centreX, 0.5f, 0});
  GrabObject& car = Car(t, {c.x, 5, 0}, c.yaw);
  Frames(1);
  EXPECT_NEAR(car.myRigidbody()->velocity().x, c.push, 1e-6f);
}

const SideCase kSide[] = {
    {"Inside", 7.0f, 0, 0, 0},
    {"PastOnTheRight", 8.0f, 0, 0, 0.002f},
    {"PastOnTheLeft", -8.0f, 0, 0, -0.002f},
    {"CentreOutPivotIn", 7.2f, 0, 0.6f, 0.002f},
    {"TurnedRoundCentreIn", 7.8f, 180, 0.6f, 0},
    {"TurnedRoundCentreOut", -7.2f, 180, 0.6f, -0.002f},
};
INSTANTIATE_TEST_SUITE_P(GrabObject, SideLimit, ::testing::ValuesIn(kSide), [](const auto& i) { return std::string(i.param.name); });

TEST_F(Cars, ACarriedCarPastTheSideIsDroppedOnceItsGlideEnds) {
  MakeVehicle();
  scene().Find("Vehicle")->transform().SetPosition({8.5f, 0, 0});
  // The car is placed 4 units ahead of the vehicle, inside the scanner's volume, and the two
  // frames that follow let the scanner find it before the hands go up.
  GrabObject& car = Car(carTemplate, {8.5f, 0.5f, 4});
  Frames(2);
  vehicle->HandsUp(nullptr);
  ASSERT_TRUE(car.grabbed());
  // Nine frames are 0.18 s, still inside the 0.2 s glide; two more make 0.22 s, by which time the
  // side limit has made the vehicle let go.
  Frames(9);
  EXPECT_TRUE(car.grabbed()) << "still gliding";
  Frames(2);
  EXPECT_FALSE(car.grabbed());
  EXPECT_FALSE(vehicle->handsUp());
  EXPECT_TRUE(vehicle->handsMoving()) << "the hands go down";
}

// Height, thrown-count and Erased, frame by frame, until the car has gone back to the pool.
struct Fall {
  // Landings is the rise in the thrown count and erased the number of times the event came. The
  // two heights bracket the erase: the last one seen while active and the one found once the car
  // is inactive.
  int landings = 0;
  int erased = 0;
  float yBeforeErase = 0, yAtErase = 0;
  float landingVy = 0;
};

struct Landing : Cars {
  // Runs frames until the car is inactive or the limit is reached, 400 frames being 8 s. The
  // Erased listener writes to a local variable through a reference, so it is only meant for events
  // raised while this method runs.
  Fall Follow(GrabObject& car, int limit = 400) {
    Fall f;
    int erased = 0;
    car.Erased.Add(&car, [&erased] { ++erased; });
    int before = cwtest::RunCounts().carsThrown;
    float y = car.transform().position().y;
    for (int i = 0; i < limit && car.gameObject().activeSelf(); ++i) {
      // The flag is sampled before the frame, so the velocity is taken at the end of the one frame
      // in which scored turns true.
      bool scored = car.scored();
      engine->Frame();
      if (!scored && car.scored()) f.landingVy = car.myRigidbody()->velocity().y;
      if (car.gameObject().activeSelf()) y = car.transform().position().y;
      else {
        f.yBeforeErase = y;
        f.yAtErase = car.transform().position().y;
      }
    }
    f.landings = cwtest::RunCounts().carsThrown - before;
    f.erased = erased;
    return f;
  }
};

TEST_F(Landing, ACarNeverCarriedFallsAwayWithoutALanding) {
  GrabObject& car = Car(carTemplate, {0, 1, 0}, 0, true);
  Fall f = Follow(car);
  EXPECT_EQ(f.landings, 0);
  EXPECT_FALSE(car.scored());
  EXPECT_EQ(f.erased, 1) << "given back to the pool, then Erased raised";
  EXPECT_FALSE(car.gameObject().activeSelf());
  EXPECT_GE(f.yBeforeErase, GrabObject::kEraseHeight);
  EXPECT_LT(f.yAtErase, GrabObject::kEraseHeight);
}

TEST_F(Landing, ACarCarriedAndLetGoLandsOnceAndIsThrownUp) {
  grabPoint->transform().SetPosition({0, 2, 0});
  GrabObject& car = Car(carTemplate, {0, 1, 0});
  car.Grab(grabPoint);
  Frames(12);
  car.DestroyJoint();
  Fall f = Follow(car);
  EXPECT_EQ(f.landings, 1);
  EXPECT_TRUE(car.scored());
  // The expected speed is 10 upward plus one 0.02 s step of three times gravity. With a gravity of
  // -10 that would be 10 - 0.6 = 9.4; the real value is read from Physics so the check follows the
  // setting.
  EXPECT_NEAR(f.landingVy, 10 + Physics::gravity().y * 3 * 0.02f, 1e-3f) << "thrown up, then the extra gravity";
  EXPECT_EQ(f.erased, 1);
  EXPECT_LT(f.yAtErase, GrabObject::kEraseHeight);
}

TEST_F(Landing, ACarLeftOnTheRoadScoresWhenItIsPushedOffLater) {
  Ground();
  grabPoint->transform().SetPosition({0, 2, 10});
  GrabObject& car = Car(carTemplate, {0, 1, 0});
  car.Grab(grabPoint);
  Frames(12);
  // Letting go turns gravity on, although the car was made without it, so it drops onto the ground
  // within the next 100 frames.
  car.DestroyJoint();
  Frames(100);
  ASSERT_GT(car.transform().position().y, -0.1f) << "it rests on the road";
  EXPECT_TRUE(car.readyToScore());
  // The ground is 9 wide, reaching x = 4.5, so at x = 20 nothing is below the car. Its readiness
  // to score must have outlasted the rest on the road.
  car.transform().SetPosition({20, 0.5f, 10});  // shoved off the side
  Fall f = Follow(car);
  EXPECT_EQ(f.landings, 1);
}

TEST_F(Landing, ACarCarriedDownWithTheVehicleEarnsNoLanding) {
  grabPoint->transform().SetPosition({0, 2, 0});
  GrabObject& car = Car(carTemplate, {0, 1, 0});
  car.Grab(grabPoint);
  for (int i = 0; i < 40; ++i) {  // the vehicle falls off the road, its hands full
    // The point sinks 0.25 a frame, from 2 to -7.75 on the last one, and takes the car below the
    // landing height while it is still held.
    grabPoint->transform().SetPosition({0, 2 - 0.25f * static_cast<float>(i), 0});
    engine->Frame();
  }
  ASSERT_LT(car.transform().position().y, GrabObject::kLandingHeight);
  car.DestroyJoint();
  Fall f = Follow(car);
  EXPECT_EQ(f.landings, 0);
  EXPECT_EQ(f.erased, 1);
}

TEST_F(Cars, APooledCarComesBackFresh) {
  OutlineController::SwapColor({0, 1, 0, 1});
  Frames(20);
  grabPoint->transform().SetPosition({0, 2, 0});
  GrabObject& car = Car(carTemplate, {0, 1, 0});
  int calls = 0;
  car.Grabbed.Add(&car, [&calls] { ++calls; });
  car.Erased.Add(&car, [&calls] { ++calls; });
  // The select, the grab and the unfinished glide each leave state behind on purpose, so that the
  // reset has something to clear when the car is erased in the middle of them.
  car.Select();  // its highlight waits for the outline's swap point
  car.Grab(grabPoint);
  Frames(3);
  PoolManager::Erase(&car.gameObject());
  // The first grab already raised Grabbed, so the count is cleared here; from now on any rise
  // would mean that a listener survived the pool.
  calls = 0;
  GrabObject& again = Car(carTemplate, {4, 1, 0}, 0, true);
  ASSERT_EQ(&again, &car) << "the pool hands the same car out again";
  EXPECT_FALSE(car.grabbed());
  EXPECT_FALSE(car.readyToScore());
  EXPECT_EQ(car.glideLeft(), 0.0f);
  EXPECT_TRUE(car.myRigidbody()->useGravity());
  EXPECT_EQ(car.myRigidbody()->velocity(), Vec3(0));
  EXPECT_TRUE(car.gameObject().GetComponentInChildren<Collider>(true)->enabled());
  EXPECT_TRUE(car.Grabbed.empty());
  EXPECT_TRUE(car.Erased.empty());
  Frames(30);  // the outline's swap point passes
  EXPECT_FALSE(car.highlight->activeSelf()) << "a highlight asked for in its last life stays hidden";
  // The template gives the highlight a scale of 1.1, so a pulse cut short in the last life must
  // not leave another size behind.
  EXPECT_EQ(car.highlight->transform().localScale(), Vec3(1.1f));
  EXPECT_LT(car.transform().position().y, 0.9f) << "it falls under gravity again";
  car.Grab(grabPoint);
  EXPECT_EQ(calls, 0) << "old listeners are gone";
}

}  // namespace
