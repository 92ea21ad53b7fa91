// Reel and rotor tiles: the turn from game time in the sense drawn at hand-out, bodies that stay
// kinematic however often the pool hands them out, and the reel's grip on the vehicle.
#include <cmath>

#include "GameFixture.h"
#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/Rigidbody.h"
#include "engine/time/Time.h"
#include "game/core/PoolManager.h"
#include "game/road/ReelBridge.h"
#include "game/road/RotorBridge.h"
#include "game/vehicle/PlayerController.h"

using namespace cw;

namespace {

// Bodies keep gravity on here, so that one the pool made dynamic would be seen to fall. The
// reel's field reports every collider, so that the reel itself must tell the vehicle apart.
const char* kReel = R"({"name": "Reel", "components": [{"type": "ReelBridge", "speed": 90},
    {"type": "Rigidbody", "isKinematic": true}],
  "children": [{"name": "Deck", "components": [{"type": "BoxCollider", "size": [8, 1, 8], "center": [0, -0.5, 0]}]},
    {"name": "Field", "components": [{"type": "SphereCollider", "isTrigger": true, "radius": 4},
      {"type": "Trigger"}]}]})";
const char* kRotor = R"({"name": "Rotor", "components": [{"type": "RotorBridge", "speed": 90, "myRigidbody": "Rotor/Drum"}],
  "children": [{"name": "Drum", "position": [0, -2, 0], "components": [{"type": "Rigidbody", "isKinematic": true},
    {"type": "CapsuleCollider", "radius": 2, "height": 8, "direction": 2}]}]})";
const char* kRotorOwnBody = R"({"name": "Rotor", "components": [{"type": "RotorBridge", "speed": 90, "myRigidbody": "Rotor"},
    {"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider"}]})";

struct TurnFixture : cwtest::GameFixture {
  void SetUp() override {
    GameFixture::SetUp();
    assets.Write("reel.json", kReel);
    assets.Write("rotor.json", kRotor);
    assets.Write("rotor_own.json", kRotorOwnBody);
  }
  static std::shared_ptr<const Template> Load(const char* path) { return Assets::Load<const Template>(path); }
};

// The turn of `body` about `axis` (1 y, 2 z) in [0, 360).
float TurnAbout(const Rigidbody& body, int axis) { return EulerFromQuat(body.transform().rotation())[axis]; }

float Wrapped(double degrees) { return static_cast<float>(std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0)); }

TEST_F(TurnFixture, TheTurnFollowsGameTimeInTheSenseDrawnAtHandOut) {
  struct Case {
    const char* name;
    const char* tile;
    int draw;      // the whole number drawn from {0, 1} at hand-out
    float sense;   // the sense it gives
    double time;   // game time of the physics step
  } cases[] = {
      {"reel drawing 1 turns forward: 90 at 1 s", "reel.json", 1, 1, 1.0},
      {"reel drawing 0 turns backward: -90 at 1 s", "reel.json", 0, -1, 1.0},
      {"reel, half a second", "reel.json", 1, 1, 0.5},
      {"reel, past a whole turn", "reel.json", 0, -1, 4.5},
      {"rotor drawing 0 rolls forward", "rotor.json", 0, 1, 1.0},
      {"rotor drawing 1 rolls backward", "rotor.json", 1, -1, 1.0},
      {"rotor, past a whole turn", "rotor.json", 1, -1, 4.5},
  };
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Find a seed whose first draw is the case's, then hand the tile out on it.
    uint32_t seed = 1;
    for (;; ++seed) {
      Random::InitState(seed);
      if (Random::Range(0, 2) == c.draw) break;
    }
    Random::InitState(seed);
    GameObject* tile = PoolManager::Create(*Load(c.tile), {x += 50, 0, 0});  // a new instance each time
    bool reel = std::string(c.tile) == "reel.json";
    float speed = reel ? tile->GetComponent<ReelBridge>()->speed : tile->GetComponent<RotorBridge>()->speed;
    EXPECT_FLOAT_EQ(speed, 90 * c.sense);
    Rigidbody* body = reel ? tile->GetComponent<Rigidbody>() : tile->GetComponentInChildren<Rigidbody>();
    engine->time().time = c.time - 0.02;
    engine->time().fixedTime = c.time - 0.02;
    Frames(1);
    ASSERT_NEAR(engine->time().fixedTime, c.time, 1e-9);
    float expected = Wrapped(90.0 * c.sense * c.time);
    EXPECT_NEAR(std::remainder(TurnAbout(*body, reel ? 1 : 2) - expected, 360.0f), 0, 1e-3);
    EXPECT_NEAR(std::remainder(TurnAbout(*body, reel ? 2 : 1), 360.0f), 0, 1e-3) << "about its own axis only";
  }
}

TEST_F(TurnFixture, EachHandOutDrawsTheSenseAfreshAndKeepsTheSpeed) {
  auto reel = Load("reel.json");
  int forward = 0, flips = 0;
  float last = 0;
  for (int i = 0; i < 40; ++i) {
    GameObject* tile = PoolManager::Create(*reel, {0, 0, 0});
    float speed = tile->GetComponent<ReelBridge>()->speed;
    ASSERT_FLOAT_EQ(std::abs(speed), 90) << "hand-out " << i;
    forward += speed > 0;
    flips += i > 0 && speed != last;
    last = speed;
    PoolManager::Erase(tile);
  }
  EXPECT_GT(forward, 5);
  EXPECT_LT(forward, 35);
  EXPECT_GT(flips, 5) << "the sense does not just alternate or stick";
  EXPECT_LT(flips, 35);
}

TEST_F(TurnFixture, ATileHandedOutAgainStaysKinematicAndNeverFalls) {
  struct Case {
    const char* name;
    const char* tile;
    bool drumChild;  // the body is a child, 2 below the tile
  } cases[] = {
      {"reel: the tile's own body", "reel.json", false},
      {"rotor with a drum of its own", "rotor.json", true},
      {"rotor whose drum is the tile's own body", "rotor_own.json", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto t = Load(c.tile);
    GameObject* tile = PoolManager::Create(*t, {0, 0, 0});
    Frames(2);  // before its first frame the tile finds its body
    PoolManager::Erase(tile);
    for (int round = 0; round < 2; ++round) {
      GameObject* again = PoolManager::Create(*t, {0, 0, 16});
      ASSERT_EQ(again, tile) << "the pool hands out the same instance";
      Frames(30);
      Rigidbody* body = c.drumChild ? tile->GetComponentInChildren<Rigidbody>() : tile->GetComponent<Rigidbody>();
      EXPECT_TRUE(body->isKinematic());
      EXPECT_NEAR(body->transform().position().y, c.drumChild ? -2.0f : 0.0f, 1e-4);
      PoolManager::Erase(tile);
    }
  }
}

// A vehicle driven in and out of a reel's field, next to a car.
struct ReelGripFixture : TurnFixture {
  PlayerController* vehicle = nullptr;
  GameObject* car = nullptr;
  void SetUp() override {
    TurnFixture::SetUp();
    PoolManager::Create(*Load("reel.json"), {0, 0, 0});
    vehicle = &Make<PlayerController>("Vehicle", [](PlayerController& p) {
      p.gameObject().AddComponent<Rigidbody>().SetUseGravity(false);
      p.gameObject().AddComponent<BoxCollider>().SetSize({1.6f, 0.9f, 2.4f});
    });
    car = scene().CreateObject("Car");
    car->AddComponent<Rigidbody>().SetUseGravity(false);
    car->AddComponent<BoxCollider>();
  }
  void Place(GameObject& o, float z) {
    o.transform().SetPosition({0, 0.5f, z});
    Frames(2);
  }
};

TEST_F(ReelGripFixture, TheVehicleAloneGetsGripAndLeavingKeepsAnotherTilesGrip) {
  struct Component2 : Component {};
  Component& conveyor = scene().CreateObject("conveyor")->AddComponent<Component2>();
  struct Step {
    const char* name;
    float vehicleZ, carZ;
    bool conveyorHolds;  // another tile's request stands meanwhile
    float friction;
  } steps[] = {
      {"off the reel", -20, -30, false, 0},
      {"a car on the reel gives the vehicle nothing", -20, 0, false, 0},
      {"the vehicle on the reel", 0, -30, false, ReelBridge::kGrip},
      {"a car leaving changes nothing", 0, -30, false, ReelBridge::kGrip},
      {"off again", 20, -30, false, 0},
      {"on the reel while a conveyor also holds it", 0, -30, true, 10},
      {"off the reel: the conveyor's grip stays", 20, -30, true, 10},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    if (s.conveyorHolds)
      vehicle->RequestGrip(conveyor, 10);
    else
      vehicle->ReleaseGrip(conveyor);
    car->transform().SetPosition({0, 0.5f, s.carZ});
    Place(vehicle->gameObject(), s.vehicleZ);
    EXPECT_FLOAT_EQ(vehicle->friction(), s.friction);
  }
}

}  // namespace
