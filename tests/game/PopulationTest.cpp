// The road's population: where cars are dropped, their settling by hand-stepped physics with its
// log lines, and the humans placed beside distinct cars.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "GrabFixture.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "game/level/LevelManager.h"
#include "game/road/Road.h"
#include "game/road/SimpleBridge.h"
#include "game/vehicle/Human.h"

using namespace cw;

namespace {

// Checks how the road gets its cars and humans, from single placement rules up to whole roads that
// are built and settled. The first tests feed tables of values to Road's static functions for the
// car drop, the side of a car and the spot where a human stands. The Population fixture then
// writes small tiles, a car and a human, and its Build creates the level before the road and runs
// one frame, after which the results can be read. Those tests look at the live scene, the road's
// counters and the captured log.
struct DropCase {
  const char* name;
  Vec3 tile;
  // Largest distance from the tile's centre along x, either way; along z the limit is
  // Road::kScatter in each row.
  float across;
};

class CarDrop : public ::testing::TestWithParam<DropCase> {};

TEST_P(CarDrop, AboveItsTileWithinTheScatterTurnedByWholeDegrees) {
  const DropCase& c = GetParam();
  // A fixed seed repeats the same draws, so the checks below that the ends are reached cannot fail
  // by chance from run to run.
  Random::InitState(11);
  // The bounds start inside out, so the first draw replaces both.
  Vec3 lo(1e9f), hi(-1e9f);
  for (int i = 0; i < 4000; ++i) {
    const Road::CarDrop d = Road::DrawCarDrop(c.tile, c.across);
    const Vec3 off = d.position - c.tile;
    lo = glm::min(lo, off);
    hi = glm::max(hi, off);
    for (int axis = 0; axis < 3; ++axis) {
      // Whole degrees from 0 to 359; 360 would be the same turn as 0 and make it twice as likely.
      EXPECT_EQ(d.euler[axis], std::floor(d.euler[axis]));
      EXPECT_GE(d.euler[axis], 0);
      EXPECT_LE(d.euler[axis], 359);
    }
  }
  // The lowest and the highest drop are the same: height is not scattered.
  EXPECT_EQ(lo.y, Road::kDropHeight);
  EXPECT_EQ(hi.y, Road::kDropHeight);
  EXPECT_GE(lo.x, -c.across);
  EXPECT_LE(hi.x, c.across);
  EXPECT_GE(lo.z, -Road::kScatter);
  EXPECT_LE(hi.z, Road::kScatter);
  // Uniform over the whole range: its ends are reached.
  EXPECT_LT(lo.z, -0.99f * Road::kScatter);
  EXPECT_GT(hi.z, 0.99f * Road::kScatter);
  // Unlike the z checks, these allow equality, because with no room across both sides are 0.
  EXPECT_LE(lo.x, -0.99f * c.across);
  EXPECT_GE(hi.x, 0.99f * c.across);
}

const DropCase kDrops[] = {
    {"AWideTile", {0, 0, 32}, Road::kScatter},
    {"ANarrowTile", {0, 0, 48}, 3.5f},
    {"NoRoomAcross", {0, 0, 64}, 0},
};
INSTANTIATE_TEST_SUITE_P(Road, CarDrop, ::testing::ValuesIn(kDrops), [](const auto& i) { return std::string(i.param.name); });

struct SideCase {
  const char* name;
  // The car's right vector and the expected direction in the ground plane, of length 1, or zero
  // when the car's right points straight up or down.
  Vec3 right, side;
};

class HumanSide : public ::testing::TestWithParam<SideCase> {};

TEST_P(HumanSide, TheCarsRightAcrossTheRoadTurnedTowardsPlusX) {
  EXPECT_NEAR(glm::distance(Road::HumanSide(GetParam().right), GetParam().side), 0.0f, 1e-5f);
}

// For TiltedAndTurned, dropping y from the right vector leaves (-0.48, 0, 0.64), of length 0.8.
// Scaled to length 1 it is (-0.6, 0, 0.8), and as x is negative it is turned round to (0.6, 0,
// -0.8). A car on its side has nothing left once y is dropped, so no side is chosen.
const SideCase kSides[] = {
    {"FacingAlongTheRoad", {1, 0, 0}, {1, 0, 0}},
    {"FacingBack", {-1, 0, 0}, {1, 0, 0}},
    {"Across", {0, 0, 1}, {0, 0, 1}},
    {"TiltedAndTurned", {-0.48f, 0.6f, 0.64f}, {0.6f, 0, -0.8f}},
    {"OnItsSide", {0, 1, 0}, {0, 0, 0}},
    {"OnItsOtherSide", {0, -1, 0}, {0, 0, 0}},
};
INSTANTIATE_TEST_SUITE_P(Road, HumanSide, ::testing::ValuesIn(kSides), [](const auto& i) { return std::string(i.param.name); });

TEST(HumanSpot, OneUnitFromTheCentreOfMassOnPlusXOrOnTheDecksSide) {
  const Vec3 centre(0.5f, 0.6f, 10);
  // The spot is the centre plus the side, unless that passes the deck's edge. From x 3.8 it would
  // be 4.8, beyond 4.5, so the side is reversed to give 2.8. The tilted case would reach 4.6 and
  // reverses z as well, giving 3.4 and 9.2. From 3.5 it is exactly 4.5, which still counts as on
  // the deck.
  struct {
    const char* name;
    Vec3 centre, side;
    float deckMin, deckMax;
    Vec3 spot;
  } cases[] = {
      {"Upright", centre, {1, 0, 0}, -4.5f, 4.5f, {1.5f, 0, 10}},
      {"TurnedAcross", centre, {0, 0, 1}, -4.5f, 4.5f, {0.5f, 0, 11}},
      {"TiltedAndTurned", centre, {0.6f, 0, -0.8f}, -4.5f, 4.5f, {1.1f, 0, 9.2f}},
      {"OnItsSideAtItsCentre", centre, {0, 0, 0}, -4.5f, 4.5f, {0.5f, 0, 10}},
      {"AtTheRightEdgeOnTheDecksSide", {3.8f, 0.6f, 10}, {1, 0, 0}, -4.5f, 4.5f, {2.8f, 0, 10}},
      {"TiltedAtTheRightEdge", {4, 0.6f, 10}, {0.6f, 0, 0.8f}, -4.5f, 4.5f, {3.4f, 0, 9.2f}},
      {"JustInsideTheEdge", {3.5f, 0.6f, 10}, {1, 0, 0}, -4.5f, 4.5f, {4.5f, 0, 10}},
      {"AtTheLeftEdgeStillPlusX", {-4, 0.6f, 10}, {1, 0, 0}, -4.5f, 4.5f, {-3, 0, 10}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Vec3 p = Road::HumanSpot(c.centre, c.side, c.deckMin, c.deckMax);
    EXPECT_NEAR(glm::distance(p, c.spot), 0.0f, 1e-5f);
    EXPECT_EQ(p.y, 0) << "on the road's plane, not at the car's height";
  }
}

// A road of chosen tiles: plain ones (9 wide), ones of another kind, and plain ones without
// ground; cars 2 wide, 1 high and 4 long from the grab fixture.
struct Population : cwtest::GrabFixture {
  cwtest::LogCapture log;
  Road* road = nullptr;
  // The tile kinds differ in what the road can use: simple is a SimpleBridge with a ground
  // collider, hole is a SimpleBridge without one, and other has ground but is only a BridgeTile.
  std::shared_ptr<const Template> car, simple, other, hole;

  void SetUp() override {
    GrabFixture::SetUp();
    // The box is 1 high and centred at -0.5, so its top is at y 0; it reaches 4.5 to each side and
    // 8 forward and back.
    const std::string ground =
        R"({"name": "Ground", "components": [{"type": "BoxCollider", "size": [9, 1, 16], "center": [0, -0.5, 0]}]})";
    assets.Write("main.json", R"({"name": "Main", "components": [{"type": "BridgeTile"}], "children": [)" + ground + "]}");
    assets.Write("end.json", R"({"name": "End", "components": [{"type": "BridgeTile"}],
      "children": [{"name": "Gate", "components": [{"type": "Trigger", "checkPlayerOnly": true}]}, )" + ground + "]}");
    // The name serves as file name, root name and first part of the collider and body paths, so
    // these must stay in step for the tile to find its own children.
    auto plain = [&](const std::string& name, const std::string& groundObject) {
      return Prefab(name + ".json", R"({"name": ")" + name + R"(", "components": [{"type": "SimpleBridge",
          "groundCollider": ")" + name + R"(/Ground", "bodies": [")" + name + R"(/P0"]}],
        "children": [)" + groundObject + R"(, {"name": "P0"}]})");
    };
    simple = plain("Simple", ground);
    // The Ground object exists, so the path still resolves, but it has no collider to hold a car
    // up.
    hole = plain("Hole", R"({"name": "Ground"})");
    other = Prefab("other.json", R"({"name": "Other", "components": [{"type": "BridgeTile"}], "children": [)" + ground + "]}");
    assets.Write("human.json", R"({"name": "Human", "components": [{"type": "Human", "speed": 2}]})");
    assets.Write("road.json", R"({"name": "Road", "components": [{"type": "Road", "mainTile": "main.json",
      "endTile": "end.json", "human": "human.json", "breakSpeed": 0}]})");
    car = CarTemplate("car");
  }
  void Build(const std::vector<std::shared_ptr<const Template>>& tiles, int cars, int humans) {
    // Seeded before the road draws anything, so the drops and the number of tries do not depend on
    // earlier tests.
    Random::InitState(5);
    // The level has to exist before the road is instantiated and the frame below populates it.
    Make<LevelManager>("Level", [&](LevelManager& m) {
      auto level = std::make_shared<LevelInfo>();
      level->humanCount = humans;
      level->tiles = tiles;
      level->cars.assign(static_cast<size_t>(cars), car);
      m.levels = {level};
    });
    road = Assets::Load<const Template>("road.json")->Instantiate(scene())->GetComponent<Road>();
    // The cars, the humans and the road's counters are read only after this frame.
    engine->Frame();
  }
  template <class T>
  std::vector<T*> Live() {
    std::vector<T*> found;
    scene().FindObjectsOfType(found);
    return found;
  }
};

TEST_F(Population, CarsSettleAtRestOnThePlainTilesAndTheTriesAreLogged) {
  // Level tiles begin at road index 2, so the two simple tiles, third and fourth in the list, are
  // indices 4 and 5. At 16 per tile their centres are z 64 and 80.
  Build({other, other, simple, simple, other, other}, 5, 0);
  ASSERT_TRUE(road->carsSettled());
  ASSERT_GE(road->spawnTries(), 1);
  EXPECT_TRUE(log.Contains("Generation successful within " + std::to_string(road->spawnTries()) + " try"));
  const std::vector<GrabObject*> cars = Live<GrabObject>();
  ASSERT_EQ(cars.size(), 5u);
  for (GrabObject* c : cars) {
    const Vec3 p = c->transform().position();
    SCOPED_TRACE(c->gameObject().name());
    EXPECT_GE(p.y, Road::kGroundTest);
    EXPECT_TRUE(c->myRigidbody()->IsSleeping()) << "settled";
    // Dropped over road indices 4 and 5 (z 56 to 88); at most a tumble off their ends.
    EXPECT_GT(p.z, 56 - 2.5f);
    EXPECT_LT(p.z, 88 + 2.5f);
    EXPECT_LE(std::abs(p.x), 4.5f);
  }
}

// The deck's whole width less the car's narrow side, so that a car lying along the road at
// either end of the range still stands on the deck.
TEST_F(Population, CarsAreDroppedAcrossTheDecksWholeWidthLessTheCarsHalfWidth) {
  // An empty road is enough here, as the decks are made by hand below.
  Build({}, 0, 0);
  auto deck = [&](float width) {
    // The width goes into the name, so each width gets its own file and root: 9 gives Deck90 and
    // 1.5 gives Deck15.
    const std::string w = std::to_string(width), name = "Deck" + std::to_string(static_cast<int>(width * 10));
    return Prefab(name + ".json", R"({"name": ")" + name + R"(", "components": [{"type": "SimpleBridge",
        "groundCollider": ")" + name + R"(/Ground", "bodies": []}], "children": [{"name": "Ground",
        "components": [{"type": "BoxCollider", "size": [)" + w + R"(, 1, 16], "center": [0, -0.5, 0]}]}]})");
  };
  // The expected value is half the deck less half the car's narrow side: 4.5 - 0.9 = 3.6 for the
  // sedan and 4.5 - 1.05 = 3.45 for the van. A deck 1.5 wide would give 0.75 - 0.9, below zero, so
  // it becomes 0; one 40 wide would give 19.1 and is cut to the scatter.
  struct {
    const char* name;
    float deckWidth, x;
    Vec3 car;  // the box round the car's colliders, unturned
    float across;
  } cases[] = {
      {"SedanOnTheUsualDeck", 9, 0, {1.8f, 1.5f, 4.2f}, 3.6f},
      {"VanOnTheUsualDeck", 9, 0, {2.1f, 2, 5.2f}, 3.45f},
      {"CompactOnTheUsualDeck", 9, 0, {1.6f, 1.4f, 3.2f}, 3.7f},
      {"ACarTurnedAcrossKeepsItsNarrowSide", 9, 0, {4.2f, 1.5f, 1.8f}, 3.6f},
      {"ANarrowDeck", 4, 0, {1.8f, 1.5f, 4.2f}, 1.1f},
      {"ADeckNarrowerThanTheCar", 1.5f, 0, {1.8f, 1.5f, 4.2f}, 0},
      {"AWideDeckStopsAtTheScatter", 40, 0, {1.8f, 1.5f, 4.2f}, Road::kScatter},
  };
  float z = 200;
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each tile is placed 16 further on, one tile length, so the decks do not overlap.
    GameObject* t = PoolManager::Create(*deck(c.deckWidth), {c.x, 0, z += 16});
    // The narrow side is the smaller of x and z, so a box of 4.2 by 1.8 gives 0.9 whichever way
    // the car is turned.
    const float half = Road::CarHalfWidth(Bounds::FromMinMax(-c.car * 0.5f, c.car * 0.5f));
    EXPECT_NEAR(Road::ScatterAcross(*t->GetComponent<BridgeTile>(), half), c.across, 1e-5f);
  }
  // One lacks the collider and the other is not a SimpleBridge; both fall back to the full
  // scatter.
  for (const auto& t : {hole, other}) {
    SCOPED_TRACE(t->rootName() + ": no ground to go by");
    EXPECT_FLOAT_EQ(Road::ScatterAcross(*PoolManager::Create(*t, {0, 0, z += 16})->GetComponent<BridgeTile>(), 1), Road::kScatter);
  }
}

TEST_F(Population, NoCarsSucceedsAtTheFirstTry) {
  Build({simple, simple}, 0, 0);
  EXPECT_TRUE(log.Contains("Generation successful within 1 try"));
  // A try is counted even when there is nothing to settle.
  EXPECT_EQ(road->spawnTries(), 1);
  EXPECT_TRUE(Live<Human>().empty());
  EXPECT_EQ(road->humansPlaced(), 0);
}

TEST_F(Population, AFailedSettlingIsLoggedAndLeavesNoCarOffTheRoad) {
  // The only level tile cannot hold a car, so each try fails until the limit. One human is asked
  // for, but without a car it has no place to stand.
  Build({hole}, 2, 1);
  EXPECT_TRUE(log.Contains("Generation failed!"));
  EXPECT_FALSE(log.Contains("Generation successful"));
  EXPECT_EQ(road->spawnTries(), Road::kSpawnTryLimit);
  EXPECT_FALSE(road->carsSettled());
  EXPECT_TRUE(Live<GrabObject>().empty()) << "a car below the road would rescue its human when it reaches the erase depth";
  EXPECT_EQ(road->humansPlaced(), 0);
}

TEST_F(Population, ALevelWithoutPlainTilesPlacesNoCarsAndSaysSo) {
  // These tiles do have ground; it is their kind that rules them out for cars.
  Build({other, other}, 3, 1);
  EXPECT_TRUE(log.Contains("no simple bridge tile"));
  EXPECT_TRUE(Live<GrabObject>().empty());
  EXPECT_EQ(road->humansPlaced(), 0);
  Frames(3);  // and the level plays on
}

TEST_F(Population, HumansStandBesideDistinctCarsAsManyAsThereAreCars) {
  struct Case {
    // The number placed is the smaller of cars and humans, so five humans for three cars give
    // three.
    int cars, humans, placed;
  } cases[] = {{3, 0, 0}, {3, 2, 2}, {3, 3, 3}, {3, 5, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.humans) + " humans for " + std::to_string(c.cars) + " cars");
    // This runs again for each row, besides the run made before the test body, so that no row
    // builds on the road of the one before. The log belongs to the fixture and keeps its lines,
    // hence the clearing that follows.
    SetUp();
    log.lines.clear();
    Build({simple, simple, simple}, c.cars, c.humans);
    EXPECT_EQ(road->humansPlaced(), c.placed);
    const std::vector<Human*> humans = Live<Human>();
    ASSERT_EQ(static_cast<int>(humans.size()), c.placed);
    // A set keeps a shared host once, so its size equals the number of humans only if all hosts
    // differ.
    std::set<GrabObject*> hosts;
    for (Human* h : humans) {
      ASSERT_TRUE(h->Host());
      hosts.insert(h->Host());
      EXPECT_EQ(h->transform().position().y, 0);
      const Bounds box = h->Host()->ColliderBounds();
      EXPECT_FALSE(Human::FarFromBox(h->transform().position(), box.min(), box.max()));
      const Vec3 mass = h->Host()->myRigidbody()->worldCenterOfMass();
      // Measured on the ground plane only, since the human stands at y 0 and the centre of mass is
      // higher. Zero is allowed for a car lying on its side, which offers no direction to step in.
      const float d = glm::length(Vec2(h->transform().position().x - mass.x, h->transform().position().z - mass.z));
      EXPECT_TRUE(std::abs(d - Road::kHumanSideOffset) < 1e-3f || d < 1e-3f) << "1 from the centre of mass, or at it";
      EXPECT_LE(std::abs(h->transform().position().x), 4.5f) << "on the deck";
    }
    EXPECT_EQ(static_cast<int>(hosts.size()), c.placed) << "no car has two humans";
    EXPECT_EQ(log.Contains("humans but has cars for"), c.humans > c.cars);
    Frames(5);
    for (Human* h : Live<Human>()) EXPECT_FALSE(h->Saved()) << "nobody is rescued where it was placed";
  }
}

TEST_F(Population, AHumanWhoseSideOfTheCarIsOffTheRoadStandsOnTheOtherSide) {
  // With no cars yet, the requested human is not placed by Build; it is placed by the direct
  // SpawnHumans calls below.
  Build({simple}, 0, 1);  // the road is 9 wide: x from -4.5 to 4.5
  struct {
    const char* name;
    float carX;
    float humanX;
  } cases[] = {{"InTheMiddle", 0, 1}, {"AtTheRightEdge", 3.8f, 2.8f}, {"AtTheLeftEdge", -3.8f, -2.8f}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    GrabObject& placed = Car(car, {c.carX, 0, 32});
    engine->Frame();
    road->SpawnHumans();
    // The counter starts afresh with each SpawnHumans call, so it is 1 in each row and not a
    // running total.
    ASSERT_EQ(road->humansPlaced(), 1);
    Human* h = nullptr;
    for (Human* x : Live<Human>())
      if (x->Host() == &placed) h = x;
    ASSERT_TRUE(h);
    EXPECT_NEAR(h->transform().position().x, c.humanX, 1e-4f);
    // Both are given back so that the next row's car is the only one its human can be placed
    // beside.
    PoolManager::Erase(&placed.gameObject());
    PoolManager::Erase(&h->gameObject());
  }
}

}  // namespace
