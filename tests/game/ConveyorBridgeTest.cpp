// The conveyor bridge: ways chained by column, element facings, the vehicle's grip from
// grip tiles, and rollers that keep their turn exact however long the game runs.
#include <cmath>

#include "GameFixture.h"
#include "TileRoad.h"
#include "WayShape.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/Rigidbody.h"
#include "engine/time/Time.h"
#include "game/road/ConveyorBridge.h"
#include "game/road/ConveyorElement.h"
#include "game/road/Road.h"
#include "game/vehicle/GripRequests.h"
#include "game/vehicle/PlayerController.h"

using namespace cw;

namespace {

// A conveyor tile of 16 elements 2.25 apart, authored out of grid order, with a trigger over
// them `fieldLength` long; with `rollers`, each element carries one kinematic roller.
std::string ConveyorTemplate(bool rollers, float fieldLength = 9, float speed = 90) {
  // Every cell from 0 to 15 appears once. The tests use an element's index as its cell, row * 4 +
  // column, so the bridge has to bring this order into grid order itself.
  static const int scrambled[16] = {7, 0, 13, 4, 10, 15, 2, 9, 12, 5, 1, 14, 3, 8, 11, 6};
  std::string children, list;
  for (int k : scrambled) {
    // The name holds row and column: cell 7 is row 1, column 3, hence E13.
    std::string name = "E" + std::to_string(k / 4) + std::to_string(k % 4);
    // The roller is kinematic and without gravity, so it turns only as the code sets it and does
    // not fall.
    std::string roller = rollers ? R"(, "children": [{"name": "Roller", "position": [0, -0.3, 0], "components": [
        {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
        {"type": "CapsuleCollider", "radius": 0.3, "height": 2, "direction": 1}]}])"
                                 : "";
    // Subtracting 1.5 centres the grid on the tile: cell 7 lies at x = 1.5 * 2.25 = 3.375 and z =
    // -0.5 * 2.25 = -1.125.
    children += R"({"name": ")" + name + R"(", "position": [)" + std::to_string((k % 4 - 1.5) * 2.25) + ", 0, " +
                std::to_string((k / 4 - 1.5) * 2.25) + R"(], "components": [{"type": "ConveyorElement"}])" + roller +
                "}, ";
    // The comma goes in front of every path but the first, so the list has no trailing comma.
    list += (list.empty() ? "\"Conveyor/" : ", \"Conveyor/") + name + "\"";
  }
  // Each element above ends in a comma, so the field must come last to close the list of children
  // as valid JSON. Its box is 2 high around y = 1 and so reaches from 0 to 2; its width of 9 spans
  // four columns of 2.25.
  children += R"({"name": "Field", "position": [0, 1, 0], "components": [
      {"type": "BoxCollider", "isTrigger": true, "size": [9, 2, )" + std::to_string(fieldLength) + R"(]},
      {"type": "Trigger"}]})";
  return R"({"name": "Conveyor", "components": [{"type": "ConveyorBridge", "speed": )" + std::to_string(speed) +
         R"(, "elements": [)" + list + R"(]}], "children": [)" + children + "]}";
}

struct ConveyorFixture : cwtest::GameFixture {
  Road* road = nullptr;

  void Build(int tiles) {
    assets.Write("conveyor.json", ConveyorTemplate(false));
    road = cwtest::LayRoad(*this, "conveyor.json", tiles);
  }
  // Takes an index on the road, not a count of conveyors: the four tiles of the way test sit at 2
  // to 5.
  ConveyorBridge* Tile(int i) { return road->GetTileByIndex(i)->GetComponent<ConveyorBridge>(); }
  // The cell is the element's place in the bridge's list, or -1 if the bridge does not hold it.
  static int CellOf(const ConveyorBridge& b, const GameObject* e) {
    for (size_t k = 0; k < b.elements.size(); ++k)
      if (b.elements[k].Get() == e) return static_cast<int>(k);
    return -1;
  }
};

// Rebuilds each tile's way as a list of cells, checks its shape, and then compares the facings
// with it. On the way an element faces its successor; elsewhere it only has to face along an axis.
TEST_F(ConveyorFixture, WaysContinueTheColumnAndElementsFaceAlongThem) {
  Build(4);
  int facingBack = 0;
  for (int i = 2; i <= 5; ++i) {
    SCOPED_TRACE("road index " + std::to_string(i));
    ConveyorBridge* b = Tile(i);
    ASSERT_TRUE(b->gridValid());
    const auto& way = b->CurrentWay();
    std::vector<int> cells;
    for (const auto& e : way) cells.push_back(CellOf(*b, e.Get()));
    ASSERT_FALSE(cells.empty());
    // The first conveyor has no predecessor, so its own starting column is accepted. Each later
    // one must start in the column where the tile before it ended.
    int column = i > 2 ? Tile(i - 1)->finalPadIdx : TileGrid::Column(cells.front());
    // The direction is not carried over: every tile turns sideways in its first row.
    WayDirection last = TileGrid::Row(cells.back()) == TileGrid::Row(cells[cells.size() - 2])
                            ? (TileGrid::Column(cells.back()) > TileGrid::Column(cells[cells.size() - 2]) ? WayDirection::Right
                                                                                                      : WayDirection::Left)
                            : WayDirection::Up;
    // An empty text means that the way has no error; otherwise the text shows up in the failure.
    EXPECT_EQ(cwtest::WayShapeError(cells, column, WayDirection::Up, b->finalPadIdx, last), "");

    for (size_t k = 0; k + 1 < way.size(); ++k) {
      Vec3 to = glm::normalize(way[k + 1]->transform().position() - way[k]->transform().position());
      // Both vectors have length 1, so a dot product of 1 means the same direction.
      EXPECT_NEAR(glm::dot(way[k]->transform().forward(), to), 1.0f, 1e-4f) << "way element " << k << " faces the next";
    }
    EXPECT_NEAR(way.back()->transform().forward().z, 1.0f, 1e-4f) << "the last faces straight ahead";
    for (const auto& e : b->elements) {
      if (std::find(way.begin(), way.end(), e) != way.end()) continue;
      Vec3 f = e->transform().forward();
      // A unit vector with x or z at 1 or -1 lies along that axis, whichever way it points.
      bool axis = std::abs(std::abs(f.x) - 1) < 1e-4f || std::abs(std::abs(f.z) - 1) < 1e-4f;
      EXPECT_TRUE(axis) << "off the way an element faces one of the four axis directions";
      EXPECT_NEAR(f.y, 0.0f, 1e-4f);
      // Adds 1 for an element that faces back. The total runs over all four tiles, since no single
      // tile has to contain one.
      facingBack += f.z < -0.5f;
    }
  }
  EXPECT_GT(facingBack, 0) << "elements off the way may face straight back";
}

TEST_F(ConveyorFixture, ATileWithoutItsSixteenElementsIsADataError) {
  std::string json = ConveyorTemplate(false);
  // Removes the first path of the list together with its comma and space, 16 characters in all, so
  // the JSON stays valid and only the count drops to 15.
  json.erase(json.find(R"("Conveyor/E13", )"), 16);
  assets.Write("bad.json", json);
  std::string error;
  EXPECT_FALSE(Assets::TryLoad<const Template>("bad.json", &error));
  EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
  // The message must name the field, the expected number and the number found, besides the file
  // checked above.
  EXPECT_NE(error.find("expected 16 items (ConveyorBridge needs 16 in \"elements\"), got an array of 15"),
            std::string::npos)
      << error;
}

// Each source holds at most one request, and the friction is the largest of those still standing,
// or 0 with none. The steps share one object and build on each other, so their order matters.
TEST(GripRequests, TheFrictionFollowsTheRequestsStillStanding) {
  Engine engine(cwtest::TestConfig());
  GameObject* a = engine.scene().CreateObject("conveyor A");
  GameObject* b = engine.scene().CreateObject("conveyor B");
  GameObject* r = engine.scene().CreateObject("reel");
  // Requests are told apart by the component that makes them, so an empty component is enough as a
  // source.
  struct Source : Component {};
  Component& A = a->AddComponent<Source>();
  Component& B = b->AddComponent<Source>();
  Component& R = r->AddComponent<Source>();
  struct Step {
    const char* name;
    char op;  // '+' request, '-' release, 'c' clear
    Component* source;
    float friction;
    float expect;
  };
  Step steps[] = {
      {"none: no grip", 'c', nullptr, 0, 0},
      {"onto conveyor A", '+', &A, 10, 10},
      {"onto conveyor B while still on A", '+', &B, 10, 10},
      {"off A, still on B", '-', &A, 0, 10},
      {"off A again changes nothing", '-', &A, 0, 10},
      {"onto a reel while on B: the strongest grip", '+', &R, 0.6f, 10},
      {"off B, on the reel", '-', &B, 0, 0.6f},
      {"the reel asks again: one request per tile", '+', &R, 0.6f, 0.6f},
      {"off the reel", '-', &R, 0, 0},
      {"onto A and the reel", '+', &A, 10, 10},
      {"", '+', &R, 0.6f, 10},
      {"collider off: every request goes", 'c', nullptr, 0, 0},
      {"off A after the clear", '-', &A, 0, 0},
  };
  GripRequests grip;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    if (s.op == '+') grip.Request(*s.source, s.friction);
    if (s.op == '-') grip.Release(*s.source);
    if (s.op == 'c') grip.Clear();
    EXPECT_FLOAT_EQ(grip.Friction(), s.expect);
  }
  grip.Request(B, 10);
  // Nothing calls Release here; the request has to lapse with its destroyed source.
  engine.scene().DestroyImmediate(b);
  EXPECT_FLOAT_EQ(grip.Friction(), 0) << "a tile that is gone asks for nothing";
}

// Two grip tiles whose trigger fields overlap, a vehicle and a car moved through them.
struct GripFixture : cwtest::GameFixture {
  PlayerController* vehicle = nullptr;
  GameObject* car = nullptr;
  void SetUp() override {
    GameFixture::SetUp();
    // A field of 10 on tiles set 8 apart makes the two fields overlap from z = 3 to 5.
    assets.Write("grip.json", ConveyorTemplate(false, 10));
    auto tile = Assets::Load<const Template>("grip.json");
    tile->Instantiate(scene(), {0, 0, 0}, Quat(1, 0, 0, 0));   // field z -5 .. 5
    tile->Instantiate(scene(), {0, 0, 8}, Quat(1, 0, 0, 0));   // field z 3 .. 13
    vehicle = &Make<PlayerController>("Vehicle", [](PlayerController& p) {
      auto& rb = p.gameObject().AddComponent<Rigidbody>();
      // There is no ground in this scene, so with gravity the vehicle would fall out of the
      // fields.
      rb.SetUseGravity(false);
      p.gameObject().AddComponent<BoxCollider>().SetSize({1.6f, 0.9f, 2.4f});
    });
    car = scene().CreateObject("Car");
    car->AddComponent<Rigidbody>().SetUseGravity(false);
    car->AddComponent<BoxCollider>();
    // Far before both fields, so the car touches neither until a test moves it.
    car->transform().SetPosition({0, 0.5f, -30});
  }
  // Contact with a trigger is noticed while the game runs, not when the position is set, so frames
  // must pass before the friction is read.
  void MoveTo(GameObject& o, float z) {
    o.transform().SetPosition({0, 0.5f, z});
    Frames(2);
  }
};

TEST_F(GripFixture, OnlyTheVehicleGetsGripAndLeavingOneTileKeepsTheOther) {
  struct Case {
    const char* name;
    float vehicleZ;
    float carZ;
    float friction;
  } cases[] = {
      {"before the tiles", -20, -30, 0},
      {"a car on tile A does not give the vehicle grip", -20, 0, 0},
      {"the vehicle on tile A", 0, -30, 10},
      {"on both", 4, -30, 10},
      {"off A, on B: B still holds", 9, -30, 10},
      {"a car leaving B changes nothing", 9, 9, 10},
      {"", 9, -30, 10},
      {"past both", 25, -30, 0},
      {"back onto B", 11, -30, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The car is placed first, so the frames run by MoveTo cover both moves.
    car->transform().SetPosition({0, 0.5f, c.carZ});
    MoveTo(vehicle->gameObject(), c.vehicleZ);
    EXPECT_FLOAT_EQ(vehicle->friction(), c.friction);
  }
}

// The vehicle starts on both tiles, so one switch of its collider has to drop two requests at
// once.
TEST_F(GripFixture, TheVehiclesColliderGoingOffTakesEveryGripAway) {
  MoveTo(vehicle->gameObject(), 4);
  ASSERT_FLOAT_EQ(vehicle->friction(), 10);
  Collider* collider = vehicle->GetComponent<Collider>();
  collider->SetEnabled(false);  // the flicker after a fall
  Frames(2);
  EXPECT_FLOAT_EQ(vehicle->friction(), 0);
  MoveTo(vehicle->gameObject(), 9);
  EXPECT_FLOAT_EQ(vehicle->friction(), 0) << "without a collider it touches no tile";
  // The vehicle does not move here: it already stands in B's field, and the collider coming on
  // must count as entering it.
  collider->SetEnabled(true);
  Frames(2);
  EXPECT_FLOAT_EQ(vehicle->friction(), 10) << "back on: the tile under it grips again";
}

// The angle is time * speed brought into [0, 360). After a day, 86400.01 * 90 = 7776000.9, which
// is 21600 full turns and 0.9 degrees; a float of that size moves in steps of 0.5 and would lose
// the fraction. Backwards, 0.25 * -90 = -22.5 becomes 337.5.
TEST(ConveyorRollers, TheTurnFromGameTimeStaysExactInALongSession) {
  struct Case {
    const char* name;
    double time;
    float speed;
    double angle;
  } cases[] = {
      {"start", 0, 90, 0},
      {"a quarter second", 0.25, 90, 22.5},
      {"backwards wraps into [0, 360)", 0.25, -90, 337.5},
      {"a day in: still the exact fraction", 86400.01, 90, 0.9},
      {"six weeks in, turning backwards fast", 3.6e6 + 0.37, -1850, 35.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(ConveyorElement::RollerAngle(c.time, c.speed), c.angle, 1e-4);
  }
}

struct RollerFixture : cwtest::GameFixture {
  void SetUp() override {
    GameFixture::SetUp();
  }
};

TEST_F(RollerFixture, RollersTurnByTheStepsShareAfterHoursOfPlay) {
  assets.Write("rollers.json", ConveyorTemplate(true, 9, 100));
  GameObject* tile = Assets::Load<const Template>("rollers.json")->Instantiate(scene());
  auto* bridge = tile->GetComponent<ConveyorBridge>();
  GameObject* element = bridge->elements[5].Get();
  // Turned away from straight ahead, so the test also shows that the roller's turn is taken
  // relative to its element.
  element->transform().SetRotation(LookRotation(kRight));
  Rigidbody* roller = element->GetComponentInChildren<Rigidbody>();
  ASSERT_TRUE(roller);
  const double start = 3.0e6;  // about five weeks: a float clock moves in quarter seconds here
  engine->time().time = start;
  // Both clocks are moved together, so frames and physics steps agree on the time.
  engine->time().fixedTime = start;
  // Takes the element's rotation and the roller's resting tilt out of its rotation. What remains
  // is a turn about the local y axis, whose quaternion holds the sine of half the angle in y and
  // the cosine in w.
  auto angleAt = [&] {
    Quat base = element->transform().rotation() * QuatFromEuler({-90, 0, 90});
    Quat spin = glm::inverse(base) * roller->transform().rotation();
    return glm::degrees(2.0f * std::atan2(spin.y, spin.w));
  };
  Frames(2);
  float a0 = angleAt();
  double t0 = engine->time().fixedTime;
  Frames(1);
  float a1 = angleAt();
  double t1 = engine->time().fixedTime;
  // Without a physics step between the two readings there would be no turn to compare.
  ASSERT_GT(t1, t0);
  // Folds the difference into -180 to 180, so going from 359 to 1 degree counts as 2 and not as
  // -358.
  float turn = std::remainder(a1 - a0, 360.0f);
  EXPECT_NEAR(turn, static_cast<float>((t1 - t0) * 100.0), 1e-2) << "one step's share of the turn, not a jump";
  // The turn above could be right from a wrong start; this compares the angle itself with the one
  // for the current time.
  EXPECT_NEAR(std::remainder(a1 - static_cast<float>(ConveyorElement::RollerAngle(t1, 100)), 360.0f), 0.0f, 1e-2);
  Vec3 axis = roller->transform().rotation() * kUp;
  // The sign is dropped because the axis may point to either side of the element.
  EXPECT_NEAR(std::abs(glm::dot(axis, element->transform().right())), 1.0f, 1e-4f) << "about the element's sideways axis";
}

}  // namespace
