// The lifting hands and the grab scanner: quick taps, the hands' travel, the push
// factor of a carried car, and which car the scanner selects.
#include <map>
#include <string>
#include <vector>

#include "GrabFixture.h"

using namespace cw;

namespace {

// Presses, taps and direct HandsUp and HandsDown calls drive the vehicle frame by frame, and the
// height of the hands' joint shows how far they have travelled. The scanner links the parts: it
// selects a car standing in its volume, raising the hands takes that car through it, and the push
// factor then follows from the car's mass. A car therefore has to be in the volume, with a physics
// step run, before the hands can take it. The scan cases steer the scanner directly, without the
// hands, and find their cars by name in a map filled as the steps run.
struct Hands : cwtest::GrabFixture {
  std::shared_ptr<const Template> carTemplate;
  std::map<std::string, GrabObject*> cars;

  void SetUp() override {
    GrabFixture::SetUp();
    MakeOutline();
    MakeVehicle();
    carTemplate = CarTemplate("car");
  }
  // A car standing in the scanner's volume, its place found after one physics step.
  GrabObject& CarInside(float x = 0) {
    GrabObject& c = Car(carTemplate, {x, 0.5f, 4});
    engine->Frame();
    return c;
  }
  float JointY() const { return joint->transform().localPosition().y; }
  // Looks a car up by pointer in `cars`. No car gives "", which is how a ScanCase writes "none",
  // and a car outside the map gives "?", so an unexpected selection fails visibly instead of
  // passing for none.
  std::string NameOf(const GrabObject* car) const {
    if (!car) return "";
    for (auto& [name, c] : cars)
      if (c == car) return name;
    return "?";
  }
};

// Press at frame 0, release `releaseFrame` frames later (0.02 s each); frame 0 is
// press and release in one frame.
struct TapCase {
  const char* name;
  int releaseFrame;
  bool toggles;
};

class QuickTap : public Hands, public ::testing::WithParamInterface<TapCase> {};

TEST_P(QuickTap, TogglesTheHandsOnlyWhenQuick) {
  const TapCase& c = GetParam();
  GrabObject& car = CarInside();
  ASSERT_EQ(scanner->Selected(), &car);
  Press();
  if (c.releaseFrame == 0) Release();
  engine->Frame();
  // The release comes before its frame is run, so exactly `releaseFrame` frames lie between press
  // and release. With 0 the loop is skipped, as the release was already sent ahead of the first
  // frame.
  for (int f = 1; f <= c.releaseFrame; ++f) {
    if (f == c.releaseFrame) Release();
    engine->Frame();
  }
  EXPECT_EQ(vehicle->handsUp(), c.toggles);
  EXPECT_EQ(car.grabbed(), c.toggles);
}

const TapCase kTaps[] = {
    {"PressAndReleaseInOneFrame", 0, true},
    {"ReleasedAfterAFrame", 1, true},
    {"ReleasedAfter018s", 9, true},
    {"ReleasedAfter02s", 10, false},
    {"ReleasedAfter03s", 15, false},
};
INSTANTIATE_TEST_SUITE_P(Hands, QuickTap, ::testing::ValuesIn(kTaps), [](const auto& i) { return std::string(i.param.name); });

// Press and release in one frame is the quickest tap there is, so the empty selection is what
// keeps the hands down. The 30 frames, 0.6 s, outlast a full half-second raise that might have
// started.
TEST_F(Hands, ATapWithNothingSelectedLeavesTheHandsDown) {
  Press();
  Release();
  Frames(30);
  EXPECT_FALSE(vehicle->handsUp());
  EXPECT_FALSE(vehicle->handsMoving());
  EXPECT_FLOAT_EQ(JointY(), kBottom.y);
}

TEST_F(Hands, RaiseTravelsHalfASecondAndIgnoresTapsOnTheWay) {
  CarInside();
  vehicle->HandsUp(nullptr);
  ASSERT_TRUE(vehicle->handsUp());
  Frames(12);  // 0.24 s
  // 0.24 s of the 0.5 s travel is 0.48 of the way, and the joint moves linearly between the two
  // markers.
  EXPECT_NEAR(JointY(), kBottom.y + 0.48f * (kTop.y - kBottom.y), 1e-4f);
  input().Tap({10, 10});
  Frames(1);
  EXPECT_TRUE(vehicle->handsUp()) << "a tap while the hands move is ignored";
  // With the 12 + 1 frames before, this makes 26 frames or 0.52 s, just past the end of the
  // travel.
  Frames(13);
  EXPECT_FALSE(vehicle->handsMoving());
  EXPECT_FLOAT_EQ(JointY(), kTop.y);
  input().Tap({10, 10});
  Frames(1);
  EXPECT_FALSE(vehicle->handsUp()) << "a tap once they are up lowers them";
  Frames(30);
  EXPECT_FLOAT_EQ(JointY(), kBottom.y);
}

// `handsUp` and the grab change inside the HandsDown call, before a frame runs, while the joint
// needs its half second to follow. The raise had covered 0.2 s, or 40% of the way, so finding the
// joint at the top marker shows that the lowering sets its own starting point.
TEST_F(Hands, AForcedLoweringDuringARaiseWinsAndEndsLowered) {
  GrabObject& car = CarInside();
  vehicle->HandsUp(nullptr);
  Frames(10);
  vehicle->HandsDown(nullptr, true);
  EXPECT_FALSE(vehicle->handsUp());
  EXPECT_FALSE(car.grabbed());
  // The lowering starts from the top marker and only goes down from there.
  float y = JointY();
  EXPECT_FLOAT_EQ(y, kTop.y);
  for (int f = 0; f < 30; ++f) {
    engine->Frame();
    SCOPED_TRACE("frame " + std::to_string(f));
    EXPECT_LE(JointY(), y + 1e-6f) << "the raise no longer pulls the hands up";
    // Frame 23 ends at 0.48 s, still inside the travel. The frame that reaches 0.5 s is left out
    // because rounding decides whether the routine ends there or one frame later.
    if (f < 24) {
      EXPECT_TRUE(vehicle->handsMoving()) << "the lowering is the routine that counts";
    }
    y = JointY();
  }
  EXPECT_FLOAT_EQ(JointY(), kBottom.y);
  EXPECT_FALSE(vehicle->handsMoving());
  car.myRigidbody()->SetUseGravity(false);  // back in the volume, selected again
  car.transform().SetPosition({0, 0.5f, 4});
  Frames(2);
  vehicle->HandsUp(nullptr);
  EXPECT_TRUE(vehicle->handsUp()) << "the next raise is not blocked by a routine left behind";
}

// Unforced, the call leaves a raise in progress alone: 5 frames are 0.1 s of its 0.5 s. The state
// is read right after the call, before another frame runs.
TEST_F(Hands, AnUnforcedLoweringWaitsForTheRaise) {
  CarInside();
  vehicle->HandsUp(nullptr);
  Frames(5);
  vehicle->HandsDown(nullptr, false);
  EXPECT_TRUE(vehicle->handsUp());
}

struct PushCase {
  const char* name;
  float mass, minPush, maxPush, k;
};

class PushFactor : public ::testing::TestWithParam<PushCase> {};

// PushFactor is static and works on plain numbers, so these cases need no scene, vehicle or car.
TEST_P(PushFactor, FromTheCarriedMass) {
  const PushCase& c = GetParam();
  EXPECT_NEAR(PlayerController::PushFactor(c.mass, c.minPush, c.maxPush), c.k, 1e-6f);
}

// The factor is 1 up to the minimum, 0 from the maximum on and linear between: (30 - 25) / (30 -
// 10) = 0.25. When both limits are equal there is no range to divide by, and the result is 0 for a
// mass below, at or above them.
const PushCase kPush[] = {
    {"Light", 4, 10, 30, 1},      {"AtMin", 10, 10, 30, 1},        {"Between", 25, 10, 30, 0.25f},
    {"AtMax", 30, 10, 30, 0},     {"Heavier", 80, 10, 30, 0},      {"MinEqualsMaxLight", 1, 20, 20, 0},
    {"MinEqualsMaxAtIt", 20, 20, 20, 0}, {"MinEqualsMaxHeavy", 90, 20, 20, 0},
};
INSTANTIATE_TEST_SUITE_P(Hands, PushFactor, ::testing::ValuesIn(kPush), [](const auto& i) { return std::string(i.param.name); });

TEST_F(Hands, TheCarriedCarsMassSetsThePushFactor) {
  GrabObject& car = CarInside();
  EXPECT_FLOAT_EQ(car.Mass(), 1.25f * 2 * 1 * 4) << "density 1.25 over the colliders' volume";
  EXPECT_EQ(vehicle->CurrentPushFactor(), 1.0f) << "nothing carried";
  vehicle->HandsUp(nullptr);
  EXPECT_EQ(scanner->Grabbed(), &car);
  // The car's mass of 10 sits on the lower limit, which gives the full factor of 1.
  EXPECT_FLOAT_EQ(vehicle->CurrentPushFactor(), PlayerController::PushFactor(10, 10, 30));
  vehicle->minPushMass = 5;
  // The factor is worked out from the current limits when asked for, not kept from the grab: with
  // a minimum of 5 it becomes (30 - 10) / (30 - 5) = 0.8.
  EXPECT_FLOAT_EQ(vehicle->CurrentPushFactor(), 0.8f);
}

// The scanner's list and selection through a script of steps:
// "+A" a new car A comes in, "-A" it leaves, ">A" it comes back, "grab", "release",
// "off A" the pool switches A off.
struct ScanCase {
  const char* name;
  std::vector<std::string> steps;
  std::string selected;  // "" for none
  int listed;
  bool carried;
};

class Scanning : public Hands, public ::testing::WithParamInterface<ScanCase> {};

// Each step changes the world and then runs two frames, so the scanner has seen cars enter or
// leave before the next step. Depth decides who is inside: z = 4 lies in the volume, z = 20
// outside it.
TEST_P(Scanning, SelectsTheOldestCarInside) {
  const ScanCase& c = GetParam();
  float x = -1.2f;
  for (const std::string& s : c.steps) {
    SCOPED_TRACE(s);
    // The name follows the space in "off A" and "grab B", or the first character in "+A". For a
    // bare "grab" or "release" this yields a meaningless rest that those branches don't use.
    std::string name = s.find(' ') != std::string::npos ? s.substr(s.find(' ') + 1) : s.substr(1);
    if (s[0] == '+') {
      cars[name] = &Car(carTemplate, {x, 0.5f, 4});
      x += 1.2f;
    } else if (s[0] == '-') {
      cars[name]->transform().SetPosition({cars[name]->transform().position().x, 0.5f, 20});
    } else if (s[0] == '>') {
      cars[name]->transform().SetPosition({cars[name]->transform().position().x, 0.5f, 4});
    } else if (s == "grab") {
      EXPECT_TRUE(scanner->Grab(nullptr));
    } else if (s == "release") {
      EXPECT_TRUE(scanner->Release(nullptr));
    } else if (s.rfind("off ", 0) == 0) {
      // The map keeps its pointer to the switched-off car, because a later "grab A" step must
      // offer that same car to the scanner.
      PoolManager::Erase(&cars[name]->gameObject());
    } else if (s.rfind("grab ", 0) == 0) {
      EXPECT_FALSE(scanner->Grab(cars[name])) << "only the selected car is taken";
      continue;
    }
    Frames(2);
  }
  EXPECT_EQ(NameOf(scanner->Selected()), c.selected);
  EXPECT_EQ(static_cast<int>(scanner->inTrigger().size()), c.listed);
  EXPECT_EQ(scanner->Grabbed() != nullptr, c.carried);
}

// A grab clears the list but keeps the selection, and a release lists the carried car again. Cars
// that stood inside all along are not listed anew: after "+A +B grab release" the count is 1, and
// once A leaves nothing is selected although B still stands there. B has to leave and come back
// during the carry to be listed.
const ScanCase kScans[] = {
    {"FirstInIsSelected", {"+A", "+B"}, "A", 2, false},
    {"SelectionMovesOnWhenItLeaves", {"+A", "+B", "-A"}, "B", 1, false},
    {"NothingSelectedWhenAllLeft", {"+A", "+B", "-A", "-B"}, "", 0, false},
    {"AnotherLeavingKeepsTheSelection", {"+A", "+B", "-B"}, "A", 1, false},
    {"GrabEmptiesTheList", {"+A", "+B", "grab"}, "A", 0, true},
    {"OnlyTheSelectedCarIsGrabbed", {"+A", "+B", "grab B"}, "A", 2, false},
    {"ReleasedCarStaysSelected", {"+A", "+B", "grab", "release"}, "A", 1, false},
    {"AfterReleaseTheListLacksCarsFromBefore", {"+A", "+B", "grab", "release", "-A"}, "", 0, false},
    {"CarsComingBackAfterTheGrabAreListed", {"+A", "+B", "grab", "-B", ">B", "release", "-A"}, "B", 1, false},
    {"ASwitchedOffCarIsNotSelected", {"+A", "+B", "off A"}, "B", 1, false},
    {"ASwitchedOffSelectionIsNotGrabbed", {"+A", "off A", "grab A"}, "", 0, false},
};
INSTANTIATE_TEST_SUITE_P(Scanner, Scanning, ::testing::ValuesIn(kScans), [](const auto& i) { return std::string(i.param.name); });

// The list holds colliders, not cars, so one car with two boxes counts twice. The selection must
// last until its last collider has left, or a car partly inside would be dropped.
TEST_F(Hands, ACarWithTwoCollidersIsListedUntilBothLeft) {
  auto twoBoxes = CarTemplate("two", {2, 1, 4}, {0, 0.5f, 0}, true);
  GrabObject& car = Car(twoBoxes, {0, 0.5f, 4});
  Frames(2);
  ASSERT_EQ(scanner->inTrigger().size(), 2u);
  // Lowered so that only the roof box is still inside the volume.
  car.transform().SetPosition({0, -1.2f, 4});
  Frames(2);
  EXPECT_EQ(scanner->inTrigger().size(), 1u);
  EXPECT_EQ(scanner->Selected(), &car);
  car.transform().SetPosition({0, 0.5f, 20});
  Frames(2);
  EXPECT_TRUE(scanner->inTrigger().empty());
  EXPECT_EQ(scanner->Selected(), nullptr);
}

// The highlight and the outline change over time, so each check waits 20 frames, 0.4 s, after the
// car enters or leaves.
TEST_F(Hands, SelectionLightsTheCarUpAndLeavingDimsIt) {
  GrabObject& car = CarInside();
  GameObject* highlight = car.highlight.Get();
  Frames(20);
  EXPECT_TRUE(highlight->activeSelf()) << "shown at the swap point";
  EXPECT_EQ(outline->CurrentColor(), Color(1, 0, 0, 1)) << "the outline takes the car's colour";
  car.transform().SetPosition({0, 0.5f, 20});
  Frames(20);
  EXPECT_FALSE(highlight->activeSelf());
  EXPECT_EQ(outline->CurrentColor().a, 0.0f);
}

}  // namespace
