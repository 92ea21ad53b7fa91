// Stranded humans: the rescue by grab, removal and distance, the seat a rescued human walks to,
// its walk and where it ends, the rescue icon's queue, and a pooled human handed out again.
#include <cmath>
#include <string>
#include <vector>

#include "GrabFixture.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/vehicle/Human.h"
#include "game/vehicle/HumanAnchor.h"
#include "game/widgets/TextPulser.h"

using namespace cw;

namespace {

// A car box 2 wide, 1 high and 4 long at the origin.
constexpr Vec3 kBoxMin{-1, 0, -2}, kBoxMax{1, 1, 2};

// `human` is a point in the same space as the fixed car box, and `rescued` tells whether it is far
// enough from that box to count as freed.
struct BoxCase {
  const char* name;
  Vec3 human;
  bool rescued;
};

class RescueDistance : public ::testing::TestWithParam<BoxCase> {};

TEST_P(RescueDistance, AUnitFromTheCarsBoxOrMore) {
  EXPECT_EQ(Human::FarFromBox(GetParam().human, kBoxMin, kBoxMax), GetParam().rescued);
}

// The distance runs to the nearest point of the box in all three axes, and exactly 1 is enough.
// Off a corner the axes combine: 0.7 and 0.7 give √0.98 ≈ 0.99, while 0.71 and 0.71 give about
// 1.004, a rescue although neither axis alone reaches 1.
const BoxCase kBoxCases[] = {
    {"Inside", {0, 0.5f, 0}, false},
    {"OnItsSide", {1, 0, 0}, false},
    {"JustShortOfAUnit", {1.99f, 0, 0}, false},
    {"AUnitFromItsSide", {2, 0, 0}, true},
    {"AUnitBehindIt", {0, 0, -3}, true},
    {"AUnitAboveItsRoof", {0, 2, 0}, true},
    {"OffACornerJustShort", {1.7f, 0, 2.7f}, false},  // 0.99 from the corner
    {"OffACornerAUnitAway", {1.71f, 0, 2.71f}, true},
};
INSTANTIATE_TEST_SUITE_P(Human, RescueDistance, ::testing::ValuesIn(kBoxCases),
                         [](const auto& i) { return std::string(i.param.name); });

// One step of length `step` from `from` towards `goal`, expected to end at `to`.
struct StepCase {
  const char* name;
  Vec3 from, goal;
  float step;
  Vec3 to;
};

class WalkStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(WalkStep, TowardsTheGoalNeverPastIt) {
  const StepCase& c = GetParam();
  const Vec3 p = Human::StepTowards(c.from, c.goal, c.step);
  EXPECT_NEAR(glm::distance(p, c.to), 0.0f, 1e-5f) << p.x << " " << p.y << " " << p.z;
}

const StepCase kSteps[] = {
    {"AStepAlongTheWay", {0, 0, 0}, {0, 0, 10}, 2, {0, 0, 2}},
    {"Diagonally", {1, 0, 1}, {4, 0, 5}, 2.5f, {2.5f, 0, 3}},
    {"TheLastStepStopsOnTheGoal", {0, 0, 0}, {0, 0, 1}, 5, {0, 0, 1}},
    {"StandingOnTheGoal", {3, 0, 3}, {3, 0, 3}, 1, {3, 0, 3}},
    {"NoTimeNoStep", {0, 0, 0}, {0, 0, 4}, 0, {0, 0, 0}},
};
INSTANTIATE_TEST_SUITE_P(Human, WalkStep, ::testing::ValuesIn(kSteps), [](const auto& i) { return std::string(i.param.name); });

// A vehicle with one seat, a camera over it and the rescue icon on a canvas; cars without
// gravity from the grab fixture, and humans from a small template with a call for help.
struct Humans : cwtest::GrabFixture {
  std::shared_ptr<const Template> carTemplate, humanTemplate;
  Camera* camera = nullptr;
  Canvas* canvas = nullptr;
  RectTransform* icon = nullptr;
  GameObject* seat = nullptr;

  void SetUp() override {
    GrabFixture::SetUp();
    MakeOutline();
    GameObject* cam = scene().CreateObject("Camera");
    cam->transform().SetPositionAndRotation({0, 12, -10}, QuatFromEuler({40, 0, 0}));
    camera = &cam->AddComponent<Camera>();
    GameObject* c = scene().CreateObject("Canvas");
    canvas = &c->AddComponent<Canvas>();
    GameObject* i = scene().CreateObject("Icon", &c->transform());
    i->SetActive(false);  // free, as authored: it is laid out when first switched on
    icon = &i->AddComponent<RectTransform>();
    // Both anchors at zero tie the icon to one corner of the canvas, so that its position can be
    // compared with the canvas pixels from IconSpot.
    icon->anchorMin = icon->anchorMax = Vec2(0);
    MakeVehicle();
    vehicle->soulIcon = icon;
    // The seat is a child of the vehicle and moves with it. With the vehicle at the origin, the
    // point on the road below it is (0, 0, -1), the goal that the walking tests measure against.
    seat = scene().CreateObject("Seat", &vehicle->transform());
    seat->transform().SetLocalPosition({0, 1, -1});
    seat->AddComponent<HumanAnchor>();
    carTemplate = CarTemplate("car");
    humanTemplate = Prefab("human.json", R"({"name": "Human", "components": [{"type": "Human", "speed": 2}],
      "children": [{"name": "Call", "components": [{"type": "TextPulser", "duration": 1}]}]})");
    engine->Frame();
  }
  // Takes a human from the pool and gives it its speed and its car before another frame runs, so
  // it doesn't spend a frame without a host. The speed replaces the 2 from the template.
  Human& Place(GrabObject& car, Vec3 at, float speed = 2) {
    Human& h = *PoolManager::Create(*humanTemplate, at)->GetComponent<Human>();
    h.speed = speed;
    h.ApplyHost(&car);
    return h;
  }
  // The icon's place for a human at `world`, in canvas pixels.
  Vec2 IconSpot(Vec3 world) {
    const Vec3 s = camera->WorldToScreenPoint(world);
    return canvas->ScreenToCanvas({s.x, s.y});
  }
  Vec2 IconAt() { return Vec2(icon->transform().position()); }
  // Below the erase depth a car goes back to the pool and raises its Erased list.
  static void FallAway(GrabObject& car) {
    // This only moves the car. The car notices its height in a later frame, so callers run one
    // before they check for the rescue or the pool.
    const Vec3 p = car.transform().position();
    car.transform().SetPosition({p.x, GrabObject::kEraseHeight - 1, p.z});
  }
  TextPulser* CallOf(Human& h) { return h.gameObject().GetComponentInChildren<TextPulser>(true); }
};

// `chosen` is an index into `seats`, whose order is also the order in which the seats are created.
struct SeatCase {
  const char* name;
  std::vector<Vec3> seats;
  int switchedOff;  // the index of a seat whose object is off, or -1
  int chosen;
};

struct SeatChoice : Humans, ::testing::WithParamInterface<SeatCase> {};

TEST_P(SeatChoice, TheNearestSeatEvenSwitchedOffTheFirstFoundOnTies) {
  const SeatCase& c = GetParam();
  // The fixture's own seat lies about 1.41 from the human at the origin, nearer than the seats of
  // any case, and would win every choice.
  GameObject::Destroy(seat);
  std::vector<GameObject*> seats;
  for (const Vec3& p : c.seats) {
    seats.push_back(scene().CreateObject("Seat" + std::to_string(seats.size())));
    seats.back()->transform().SetPosition(p);
    seats.back()->AddComponent<HumanAnchor>();
  }
  if (c.switchedOff >= 0) seats[static_cast<size_t>(c.switchedOff)]->SetActive(false);
  // The car stands 40 units away, so the human is far enough from its box to be rescued by
  // distance in the first frame.
  GrabObject& car = Car(carTemplate, {0, 0, -40});
  Human& h = Place(car, {0, 0, 0});
  engine->Frame();
  h.Wake();
  h.Climb();
  engine->Frame();
  const Vec3 s = c.seats[static_cast<size_t>(c.chosen)];
  // The human starts at the origin, so its position after one step is also its walking direction.
  // The seat is projected onto the road first, since its height counts for the choice but not for
  // the walk. A dot product above 0.999 allows less than 3 degrees of deviation.
  EXPECT_GT(glm::dot(glm::normalize(h.transform().position()), glm::normalize(Vec3(s.x, 0, s.z))), 0.999f)
      << "walks towards the point below seat " << c.chosen;
}

// Distances are measured in space: in the height case the first seat is 0.5 away on the ground but
// √36.25 ≈ 6.02 in all, so the second at √17 ≈ 4.12 is chosen. In the tie both seats are √17 away
// and the earlier one is kept.
const SeatCase kSeats[] = {
    {"TheNearest", {{0, 1, 10}, {2, 1, 3}, {0, 1, 20}}, -1, 1},
    {"TiesGoToTheFirstFound", {{4, 1, 0}, {-4, 1, 0}}, -1, 0},
    {"HeightCountsInTheDistance", {{0.5f, 6, 0}, {4, 1, 0}}, -1, 1},
    {"SwitchedOffSeatsCount", {{0, 1, 2}, {0, 1, 8}}, 0, 0},
};
INSTANTIATE_TEST_SUITE_P(Human, SeatChoice, ::testing::ValuesIn(kSeats), [](const auto& i) { return std::string(i.param.name); });

TEST_F(Humans, RescuedAtOnceWhenItsCarIsGrabbedOrRemovedAndByDistanceAtAUnit) {
  struct Case {
    const char* name;
    std::function<void(GrabObject&)> act;
    bool rescued;
  };
  const Case cases[] = {
      {"Grabbed", [&](GrabObject& car) { car.Grab(grabPoint); }, true},
      {"FallenAway", [](GrabObject& car) { FallAway(car); }, true},
      // The human stands 0.5 beside the car's box; the car moves away along x.
      {"PushedToAUnit", [](GrabObject& car) { car.transform().SetPosition(car.transform().position() - Vec3(0.5f, 0, 0)); },
       true},
      {"PushedTo0.99", [](GrabObject& car) { car.transform().SetPosition(car.transform().position() - Vec3(0.49f, 0, 0)); },
       false},
  };
  // Each case gets its own car and human 10 units further on, so those left over from earlier
  // cases stay out of reach.
  float z = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GrabObject& car = Car(carTemplate, {0, 0, z});
    Human& h = Place(car, {1.5f, 0, z});
    z += 10;
    engine->Frame();
    ASSERT_FALSE(h.Saved()) << "standing beside its car";
    // The vehicle's count runs on through all the cases, so only the change in this case is
    // compared.
    const int before = vehicle->humansAdded();
    c.act(car);
    engine->Frame();
    EXPECT_EQ(h.Saved(), c.rescued);
    EXPECT_EQ(vehicle->humansAdded(), before + (c.rescued ? 1 : 0));
    EXPECT_FALSE(h.Waked()) << "it walks only once its wake-up hands over";
  }
}

// A car can rescue its human through its Grabbed list and again through its Erased list. The
// second signal, and the Wake call after it, must not add to the count again.
TEST_F(Humans, ACarGrabbedAndLaterRemovedRescuesItsHumanOnce) {
  GrabObject& car = Car(carTemplate, {0, 0, 20});
  Human& h = Place(car, {1.5f, 0, 20});
  car.Grab(grabPoint);
  engine->Frame();
  // The car has to be let go first, so that it is no longer held by the grab point when it is
  // moved below the erase depth.
  car.DestroyJoint();
  FallAway(car);
  engine->Frame();
  ASSERT_FALSE(car.gameObject().activeSelf()) << "back in the pool";
  h.Wake();
  EXPECT_TRUE(h.Saved());
  EXPECT_EQ(vehicle->humansAdded(), 1);
  EXPECT_TRUE(CallOf(h)->stop) << "its call for help winds down";
}

// The second seat, at z = 30, is 24 units ahead of the human while the near one is about 7 away,
// so the human has to turn back to reach the right one.
TEST_F(Humans, StandsUntilClimbThenWalksAtItsSpeedAndSitsOnTheNearestSeat) {
  GameObject* far = scene().CreateObject("FarSeat", &vehicle->transform());
  far->transform().SetLocalPosition({0, 1, 30});
  far->AddComponent<HumanAnchor>();
  GrabObject& car = Car(carTemplate, {0, 0, 6});
  Human& h = Place(car, {1.5f, 0, 6});
  engine->Frame();  // the new seat is found when the human starts
  car.Grab(grabPoint);
  const Vec3 start = h.transform().position();
  for (int f = 0; f < 10; ++f) engine->Frame();
  EXPECT_EQ(h.transform().position(), start) << "rescued, but not walking before Climb";

  h.Climb();
  engine->Frame();
  const Vec3 goal(0, 0, -1);  // on the road below the near seat
  EXPECT_NEAR(glm::distance(start, h.transform().position()), 0.02f * 2, 1e-4f) << "speed x dt per frame";
  EXPECT_LT(glm::distance(h.transform().position(), goal), glm::distance(start, goal));
  // Starts at 1 because the step checked above is already part of the walk. The cap of 1000 ends
  // the loop if the human never arrives.
  int frames = 1;
  while (!h.DestinationReached() && frames < 1000) {
    engine->Frame();
    ++frames;
  }
  ASSERT_TRUE(h.DestinationReached());
  // 7.16 units at 0.04 a frame; the last step ends within 0.1 of the goal.
  EXPECT_NEAR(frames, std::ceil((glm::distance(start, goal) - 0.1f) / 0.04f), 1);
  // Arriving makes the human a child of the seat with no offset or rotation of its own, so from
  // then on the vehicle carries it along.
  EXPECT_EQ(h.transform().parent(), &seat->transform());
  EXPECT_EQ(h.transform().localPosition(), Vec3(0));
  EXPECT_EQ(h.transform().localRotation(), Quat(1, 0, 0, 0));
}

TEST_F(Humans, TurnsTowardsItsWayByTheTurnFactorEachFrame) {
  // The car's side lies at x = -5, exactly where the human stands, so distance doesn't rescue it.
  // Wake and Climb alone set it walking.
  GrabObject& car = Car(carTemplate, {-6, 0, -1});
  Human& h = Place(car, {-5, 0, -1}, 10);  // the goal lies along +x, the human faces +z
  engine->Frame();
  h.Wake();
  h.Climb();
  engine->Frame();
  // slerp from facing +z to facing +x by dt · speed = 0.2: a fifth of the right angle.
  EXPECT_NEAR(Angle(h.transform().forward(), {0, 0, 1}), 18.0f, 0.1f);
  EXPECT_NEAR(Angle(h.transform().forward(), {1, 0, 0}), 72.0f, 0.1f);
}

// After a step that lands on the seat's point, the seat moves 0.15 away before the next frame,
// more than the reach of 0.1. A check of the distance before each step could therefore miss the
// arrival every time.
TEST_F(Humans, CatchesUpWithASeatMovingMoreThanTheReachDistanceEachFrame) {
  GrabObject& car = Car(carTemplate, {-3, 0, -6});
  Human& h = Place(car, {-2, 0, -6}, 20);  // 0.4 a frame
  engine->Frame();
  h.Wake();
  h.Climb();
  int frames = 0;
  for (; frames < 500 && !h.DestinationReached(); ++frames) {
    vehicle->transform().SetPosition(vehicle->transform().position() + Vec3(0, 0, 0.15f));  // 7.5 units a second
    engine->Frame();
  }
  EXPECT_TRUE(h.DestinationReached()) << "a step onto the seat's point counts as arriving";
  // The human covers 0.4 a frame against the seat's 0.15 and starts about 5.4 away, so it needs a
  // little over twenty frames; 100 leaves ample room.
  EXPECT_LT(frames, 100);
}

TEST_F(Humans, WithoutSeatsARescuedHumanStaysWhereItIsAndStillCounts) {
  GameObject::Destroy(seat);
  // Lets the destroyed seat disappear before the human is created and looks for one.
  engine->Frame();
  GrabObject& car = Car(carTemplate, {0, 0, 20});
  Human& h = Place(car, {1.5f, 0, 20});
  engine->Frame();
  car.Grab(grabPoint);
  // Climb has no seat to lead to here, so it must leave the human standing. The count comes from
  // the rescue itself and doesn't depend on reaching a seat.
  h.Climb();
  for (int f = 0; f < 30; ++f) engine->Frame();
  EXPECT_TRUE(h.Saved());
  EXPECT_EQ(vehicle->humansAdded(), 1);
  EXPECT_EQ(h.transform().position(), Vec3(1.5f, 0, 20));
  EXPECT_FALSE(h.DestinationReached());
}

// A seat isn't reserved or marked as taken, so both humans choose the same one and end up as its
// children. At 0.1 a frame the longer way, about 7.4 units, takes some 75 of the 200 frames
// allowed.
TEST_F(Humans, TwoHumansMaySitOnTheSameSeat) {
  GrabObject& a = Car(carTemplate, {-4, 0, 4});
  GrabObject& b = Car(carTemplate, {4, 0, 4});
  Human& ha = Place(a, {-2.5f, 0, 4}, 5);
  Human& hb = Place(b, {5.5f, 0, 4}, 5);
  engine->Frame();
  for (Human* h : {&ha, &hb}) {
    h->Wake();
    h->Climb();
  }
  for (int f = 0; f < 200 && !(ha.DestinationReached() && hb.DestinationReached()); ++f) engine->Frame();
  EXPECT_EQ(ha.transform().parent(), &seat->transform());
  EXPECT_EQ(hb.transform().parent(), &seat->transform());
}

TEST_F(Humans, TheIconShowsEachRescueInTurnWhereTheHumanWasAndEveryRescueCountsAtOnce) {
  GrabObject& a = Car(carTemplate, {-3, 0, 12});
  GrabObject& b = Car(carTemplate, {3, 0, 14});
  Human& ha = Place(a, {-1.5f, 0, 12});
  Human& hb = Place(b, {4.5f, 0, 14});
  engine->Frame();
  // A grab rescues within the call, while the fallen car is noticed only in the frame after. This
  // puts the first human ahead of the second in the icon's queue.
  a.Grab(grabPoint);
  FallAway(b);
  engine->Frame();
  const Vec3 whereB = hb.transform().position();
  EXPECT_EQ(vehicle->humansAdded(), 2) << "the waiting rescue counts as well";
  EXPECT_TRUE(icon->gameObject().activeSelf());
  EXPECT_NEAR(glm::distance(IconAt(), IconSpot(ha.transform().position())), 0.0f, 0.01f);
  // Moves the second human while its rescue waits for the icon. If the place were read only when
  // the icon comes free, the icon would appear 5 units off from `whereB`.
  hb.transform().SetPosition(whereB + Vec3(0, 0, 5));  // where it was at its rescue is what counts
  for (int f = 0; f < 5; ++f) engine->Frame();
  EXPECT_NEAR(glm::distance(IconAt(), IconSpot(ha.transform().position())), 0.0f, 0.01f) << "busy: the second waits";

  icon->gameObject().SetActive(false);  // its animation ends
  engine->Frame();
  EXPECT_TRUE(icon->gameObject().activeSelf());
  EXPECT_NEAR(glm::distance(IconAt(), IconSpot(whereB)), 0.0f, 0.01f);
  // The queue is empty after the second showing, so the icon has to stay off through the frames
  // that follow.
  icon->gameObject().SetActive(false);
  for (int f = 0; f < 5; ++f) engine->Frame();
  EXPECT_FALSE(icon->gameObject().activeSelf()) << "each rescue showed once";
}

TEST_F(Humans, AHumanHandedOutAgainForgetsItsLastCarAndCallsForHelpAgain) {
  GrabObject& first = Car(carTemplate, {0, 0, 20});
  Human& h = Place(first, {1.5f, 0, 20}, 20);
  engine->Frame();
  first.Grab(grabPoint);
  h.Climb();
  for (int f = 0; f < 400 && !h.DestinationReached(); ++f) engine->Frame();
  ASSERT_TRUE(h.DestinationReached());
  TextPulser* call = CallOf(h);
  // 60 frames are 1.2 s, longer than the pulser's cycle of 1 s, so a call that was told to stop
  // has come to its end.
  for (int f = 0; f < 60; ++f) engine->Frame();
  ASSERT_FALSE(call->isActiveAndEnabled()) << "its call ended with the cycle";
  h.Destroy();
  engine->Frame();

  // The human is created here without Place, because the checks below need its state as the pool
  // hands it out, before a new car is set.
  GrabObject& second = Car(carTemplate, {0, 0, 40});
  GameObject* again = PoolManager::Create(*humanTemplate, {1.5f, 0, 40});
  ASSERT_EQ(again, &h.gameObject()) << "the pool hands out the same human";
  // The human was last a child of the seat. It must be detached, or the vehicle would drag it
  // along in its next use.
  EXPECT_EQ(h.transform().parent(), nullptr);
  EXPECT_FALSE(h.Saved());
  EXPECT_FALSE(h.Waked());
  EXPECT_FALSE(h.DestinationReached());
  EXPECT_TRUE(call->isActiveAndEnabled());
  EXPECT_FALSE(call->stop);
  // The first car's lists are empty before the new host is set, so the human has already withdrawn
  // from both by the time it is handed out.
  EXPECT_EQ(first.Grabbed.size(), 0u);
  EXPECT_EQ(first.Erased.size(), 0u);
  h.ApplyHost(&second);
  engine->Frame();
  // Raises the Erased signal of the former host while the human waits beside its new one. A
  // leftover entry in that list would rescue it here.
  first.DestroyJoint();
  FallAway(first);
  engine->Frame();
  ASSERT_FALSE(first.gameObject().activeSelf());
  EXPECT_FALSE(h.Saved()) << "its last car no longer rescues it";
  second.Grab(grabPoint);
  EXPECT_TRUE(h.Saved());
  // One rescue for each use of the same pooled human: the first car's and now the second car's.
  EXPECT_EQ(vehicle->humansAdded(), 2);
}

}  // namespace
