// The grab and the rescue on the real level scene, played headless: taps go through the input path.
#include <set>

#include "GameFixture.h"
#include "RealLevel.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Platform.h"
#include "engine/ui/RectTransform.h"
#include "game/hud/Sticker.h"
#include "game/hud/UICounter.h"
#include "game/level/Hint.h"
#include "game/level/LevelManager.h"
#include "game/road/Road.h"
#include "game/road/SimpleBridge.h"
#include "game/vehicle/GrabObject.h"
#include "game/vehicle/Human.h"
#include "game/vehicle/HumanAnchor.h"
#include "game/vehicle/PlayerController.h"
#include "game/vehicle/Scanner.h"

using namespace cw;

namespace {

struct GrabOnLevel : cwtest::RealLevelFixture {
  void Tap() {
    Vec2 centre(static_cast<float>(Screen::width()) * 0.5f, static_cast<float>(Screen::height()) * 0.5f);
    Input::script()->Tap(centre);
  }
  // Plays the level after `completed` levels from its start.
  void LoadLevel(int completed) {
    // The level number goes into the store before the scene is loaded, because the load is what
    // picks it up. Pointers into the previous scene must not be used after this; the tests fetch
    // instances again.
    engine->store().SetInt("level", completed);
    std::string error;
    ASSERT_TRUE(engine->LoadSceneNow(0, &error)) << error;
    engine->Frame();
  }
  template <class T>
  std::vector<T*> Live() {
    std::vector<T*> found;
    engine->scene().FindObjectsOfType(found);
    return found;
  }
  // Frames until `done` holds, at most `limit`; the number run, or -1.
  template <class F>
  int FramesUntil(F done, int limit) {
    // Counting starts at 1 and done is asked only after a frame has run, so a success is always
    // above 0 and callers can test for > 0. A condition that already holds still costs one frame.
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
  // One of the level's cars, set upright on the road ahead.
  engine->Frame();
  std::vector<GrabObject*> cars = Live<GrabObject>();
  ASSERT_FALSE(cars.empty());
  // Quat takes w first, so (1, 0, 0, 0) is no rotation. The car is put in the vehicle's path so
  // that the test does not depend on where the level placed it.
  cars.front()->transform().SetPositionAndRotation({0, 0.02f, 20}, Quat(1, 0, 0, 0));
  vehicle->SetForcedMovement(true);
  for (int f = 0; f < 20; ++f) engine->Frame();
  Scanner* scanner = Scanner::instance.Get();
  ASSERT_TRUE(scanner);
  ASSERT_GT(FramesUntil([&] { return GrabObject::IsLive(scanner->Selected()); }, 300), 0) << "no car came in front";
  GrabObject* car = scanner->Selected();
  // The counts are compared with their values from before the tap, so whatever was counted earlier
  // does not matter.
  int thrownBefore = cwtest::RunCounts().carsThrown;
  ASSERT_TRUE(Hint::Current());
  EXPECT_TRUE(Hint::Current()->showedHints().at(1)) << "the first selected car asks for its hint";
  UICounter* nuts = Sticker::NutCounter();
  ASSERT_TRUE(nuts);
  int nutsBefore = nuts->Count();

  Tap();
  engine->Frame();
  ASSERT_TRUE(car->grabbed()) << "the tap lifted the selected car";
  EXPECT_TRUE(vehicle->handsUp());
  // The limit of 30 frames is looser than the 12 allowed below, so a slow glide is reported by its
  // length and only one that never arrives gives -1.
  int glide = FramesUntil([&] { return glm::distance(car->transform().position(), car->CarryPosition()) < 1e-3f; }, 30);
  EXPECT_GT(glide, 0);
  EXPECT_LE(glide, 12) << "at the grab point within 0.2 s";
  // Half a second more of driving shows that the car keeps up with a moving grab point, not just
  // that it reached it once.
  for (int f = 0; f < 30; ++f) engine->Frame();
  EXPECT_TRUE(car->grabbed());
  EXPECT_LT(glm::distance(car->transform().position(), car->CarryPosition()), 1e-3f) << "carried along";
  EXPECT_LT(vehicle->CurrentPushFactor(), 1.0f) << "its mass slows the vehicle";

  // Off the road's right side, carrying it over the edge.
  vehicle->SetForcedMovement(false);
  // The override steers fully to the right until the car's pivot is past x = 5.5. It is then set
  // to zero rather than switched off, so the vehicle stands still while the second tap lets the
  // car go.
  vehicle->SetInputOverride(true, {1, 0});
  ASSERT_GT(FramesUntil([&] { return car->transform().position().x > 5.5f; }, 300), 0);
  vehicle->SetInputOverride(true, {0, 0});
  Tap();
  engine->Frame();
  EXPECT_FALSE(car->grabbed()) << "the second tap let it go";
  EXPECT_GT(FramesUntil([&] { return car->scored(); }, 120), 0) << "it fell off the road and landed";
  EXPECT_EQ(cwtest::RunCounts().carsThrown, thrownBefore + 1);
  // The counter rises some time after the landing is scored, so it gets a wait of its own.
  EXPECT_GT(FramesUntil([&] { return nuts->Count() > nutsBefore; }, 240), 0) << "the landing's nuts reach the counter";
  EXPECT_GT(vehicle->transform().position().y, -1.0f) << "the vehicle stayed on the road";
}

TEST_F(GrabOnLevel, ALevelStartsWithItsCarsAtRestOnPlainTilesAndALiftedCarsHumanRidesAlong) {
  LoadLevel(2);
  const LevelInfo& level = LevelManager::CurrentLevel();
  Road* road = Road::instance.Get();
  ASSERT_TRUE(road);
  const std::vector<GrabObject*> cars = Live<GrabObject>();
  ASSERT_EQ(cars.size(), level.cars.size());
  for (GrabObject* car : cars) {
    SCOPED_TRACE(car->gameObject().name());
    EXPECT_TRUE(car->myRigidbody()->IsSleeping()) << "at rest";
    const Bounds box = car->ColliderBounds();
    EXPECT_GE(car->transform().position().y, Road::kGroundTest);
    bool onPlain = false;
    for (int i = 0; i < static_cast<int>(road->tiles().size()); ++i) {
      const float z = LevelInfo::roadTileSize * static_cast<float>(i);
      // Tile i is centred at z = roadTileSize * i and is taken to reach 8 units each way. The
      // car's box has to overlap such a stretch: a box from z + 6 to z + 10 does, while one that
      // begins exactly at z + 8 does not.
      if (road->GetTileByIndex(i)->GetComponent<SimpleBridge>() && box.max().z > z - 8 && box.min().z < z + 8) onPlain = true;
    }
    EXPECT_TRUE(onPlain);
  }
  const std::vector<Human*> humans = Live<Human>();
  ASSERT_EQ(static_cast<int>(humans.size()), level.humanCount);
  // A set drops duplicates, so its size equals the number of humans only if no two share a car.
  std::set<GrabObject*> hosts;
  for (Human* h : humans) {
    ASSERT_TRUE(h->Host());
    hosts.insert(h->Host());
    const Bounds box = h->Host()->ColliderBounds();
    EXPECT_FALSE(Human::FarFromBox(h->transform().position(), box.min(), box.max())) << "beside its car";
    EXPECT_FALSE(h->Saved());
  }
  EXPECT_EQ(hosts.size(), humans.size()) << "each beside a car of its own";

  // The vehicle pulls up behind one human's car and lifts it.
  Human* human = humans.front();
  GrabObject* host = human->Host();
  PlayerController* vehicle = PlayerController::instance.Get();
  const Vec3 c = host->ColliderBounds().center;
  // The vehicle is set 4 units behind the centre of the car's box, at the same x and unrotated,
  // which puts the car in front of the scanner. The box centre is used because the pivot need not
  // be in the middle.
  vehicle->transform().SetPositionAndRotation({c.x, 0.02f, c.z - 4}, Quat(1, 0, 0, 0));
  Scanner* scanner = Scanner::instance.Get();
  ASSERT_GT(FramesUntil([&] { return scanner->Selected() == host; }, 60), 0) << "the host car is selected";
  GameObject* counter = engine->scene().Find("Canvas/HumansCounter", true);
  ASSERT_TRUE(counter);
  UICounter* rescued = counter->GetComponent<UICounter>();
  // Read before the tap, since the rescue is counted in the very frame that lifts the car.
  const int before = rescued->Count();
  Tap();
  engine->Frame();
  ASSERT_TRUE(host->grabbed());
  EXPECT_TRUE(human->Saved()) << "lifting its car rescues it";
  EXPECT_EQ(vehicle->humansAdded(), 1);
  EXPECT_EQ(rescued->Count(), before + 1) << "counted on the humans counter";
  EXPECT_TRUE(vehicle->soulIcon->gameObject().activeSelf()) << "the rescue icon shows";
  ASSERT_GT(FramesUntil([&] { return human->DestinationReached(); }, 600), 0) << "it walks to a seat";
  // A human that has arrived is a child of its seat, so the seat is found through its parent, and
  // the seat's own parent must be the vehicle.
  GameObject* seat = &human->transform().parent()->gameObject();
  EXPECT_TRUE(seat->GetComponent<HumanAnchor>());
  EXPECT_EQ(seat->transform().parent(), &vehicle->transform()) << "seated on the vehicle";
}

}  // namespace
