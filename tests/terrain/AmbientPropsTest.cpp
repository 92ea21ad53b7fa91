// Ambient props: animals that run across when the vehicle nears, random turns, sizes and
// materials over reuse, and props given back once left behind.
#include <set>

#include "TerrainFixture.h"
#include "engine/anim/Animator.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/PoolManager.h"
#include "game/level/LevelInfo.h"
#include "game/terrain/Critter.h"
#include "game/terrain/PushByDistance.h"
#include "game/terrain/RandomColor.h"
#include "game/vehicle/PlayerController.h"

using namespace cw;

namespace {

// Checks roadside props through the pool that hands them out. The first test calls the run-target
// function directly; the others build templates from inline JSON, create them with PoolManager,
// inspect the result, and give the objects back so that the next hand-out reuses them. That reuse
// is the point of the repeated loops: a turn, size or active flag carried over from the last use
// would show up as a value out of range. Animals and left-behind props depend on the vehicle's
// position, so those tests place the vehicle first and then run a frame.
TEST(CritterRun, AimsAcrossTheRoadsLineToAtMost57AndAHalf) {
  struct Case {
    float x, vehicleX, targetX;
  };
  // The target lies 100 units from the animal on the vehicle's side, then is limited to ±57.5.
  // From 80 with the vehicle at 0 it is 80 - 100 = -20; from -30 it would be 70 and becomes 57.5.
  // With both at the same x there is no direction to run in, yet the limit still applies: 70 gives
  // 57.5.
  const Case cases[] = {{-30, 0, 57.5f}, {10, 0, -57.5f}, {0, 0, 0}, {80, 0, -20}, {-60, -70, -57.5f}, {70, 70, 57.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE("an animal at x = " + std::to_string(c.x) + ", the vehicle at " + std::to_string(c.vehicleX));
    const Vec3 t = Critter::RunTarget({c.x, -5, 40}, c.vehicleX);
    EXPECT_FLOAT_EQ(t.x, c.targetX);
    EXPECT_FLOAT_EQ(t.y, -5);
    EXPECT_FLOAT_EQ(t.z, 40);
  }
}

// Adds a goat that wakes at a distance of 10 and a vehicle the tests move by hand. Both are built
// after the base SetUp.
struct CritterFixture : cwtest::TerrainFixture {
  std::shared_ptr<const Template> goat;
  PlayerController* vehicle = nullptr;

  void SetUp() override {
    TerrainFixture::SetUp();
    assets.Write("goat_controller.json", R"({"parameters": [{"name": "speed", "type": "float", "default": 0}],
        "defaultState": "Idle", "states": [{"name": "Idle", "clip": {"loop": true, "length": 1, "curves": []}}]})");
    goat = Prefab("goat.json", R"({"name": "Goat", "components": [
        {"type": "NavMeshAgent", "speed": 6, "acceleration": 20, "radius": 0.5, "height": 1.2},
        {"type": "Animator", "controller": "goat_controller.json"},
        {"type": "Critter", "activationDistance": 10}]})");
    // The ground lies from x = -82.5 to 32.5: a run to x = 57.5 ends beyond its edge.
    Build(10, [](Ground& g) { g.maxHeight = 6; });
    vehicle = &Make<PlayerController>("Vehicle", [](PlayerController&) {});
  }
  // Height is relative to the terrain's base, so the ground offset is added to get a world y; the
  // agent then starts on the surface.
  GameObject* Animal(float x, float z) {
    Vec3 p{x, LevelInfo::groundOffset.y + ground->Height(x, z), z};
    return PoolManager::Create(*goat, p);
  }
};

// Each case places the vehicle, creates an animal at z = 60, runs one frame to see whether it
// wakes, then follows it for 60 more.
TEST_F(CritterFixture, AnimalsRunOnceTheVehicleIsNearAndTheirGoalLiesOnTheMesh) {
  struct Case {
    const char* name;
    float x, ahead;  // the animal's x, and how far ahead of the vehicle it stands
    float vehicleX;
    bool runs;
    float goalMin, goalMax;  // where on x the goal may lie
  };
  // Only the distance along z decides: at x = -40 and 4 ahead the animal runs although it is 40 to
  // the side. A negative distance, already passed, counts as near too. The goal ranges allow for
  // the raw target being moved to a nearby point on the mesh.
  const Case cases[] = {
      {"far ahead: waits", -30, 15, 0, false, 0, 0},
      {"exactly at the distance", -30, 10, 0, true, 24, 32.5f},
      {"left of the road, runs to the ground's edge", -40, 4, 0, true, 24, 32.5f},
      {"right of the road, runs far left", 20, 8, 0, true, -57.5f - 6, -57.5f + 6},
      {"behind the vehicle already", -20, -5, 0, true, 24, 32.5f},
      {"at the vehicle's x: stays where it is", 5, 2, 5, true, 5 - 6, 5 + 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The vehicle stands at z = 60 - ahead, so 15 ahead puts it at 45 and -5 puts it at 65, past
    // the animal.
    vehicle->transform().SetPosition({c.vehicleX, 0, 60 - c.ahead});
    GameObject* a = Animal(c.x, 60);
    Critter* critter = a->GetComponent<Critter>();
    NavMeshAgent* agent = a->GetComponent<NavMeshAgent>();
    ASSERT_FALSE(critter->active);
    engine->Frame();
    ASSERT_EQ(critter->active, c.runs);
    const Vec3 start = a->transform().position();
    if (c.runs) {
      // An animal level with the vehicle has its own position as target, so no path is demanded of
      // it.
      if (c.vehicleX != c.x) {
        ASSERT_TRUE(agent->hasPath()) << "the goal was put on the mesh";
      }
      const Vec3 goal = agent->destination();
      EXPECT_GE(goal.x, c.goalMin);
      EXPECT_LE(goal.x, c.goalMax);
      NavMeshHit hit;
      EXPECT_TRUE(NavMesh::SamplePosition(goal, 0.5f, hit));
    }
    for (int i = 0; i < 60; ++i) {
      // The crowd moves the animals after the frame's updates: "speed" shows the last move.
      const float speed = glm::length(agent->velocity());
      engine->Frame();
      ASSERT_FLOAT_EQ(a->GetComponent<Animator>()->GetFloat("speed"), speed);
    }
    const float moved = a->transform().position().x - start.x;
    // The product is positive only when the move points at the vehicle's side, whichever side the
    // animal began on: from x = 20 a move of -6 gives -6 * -20 = 120.
    if (!c.runs || c.vehicleX == c.x) EXPECT_NEAR(moved, 0, 0.5f) << "stands still";
    else EXPECT_GT(moved * (c.vehicleX - c.x), 5.0f) << "ran towards the road and beyond";
    // Handed out again it waits again.
    PoolManager::Erase(a);
    // No frame runs between here and the check below, so the flag must be cleared by the pool
    // round trip itself and not by an update that sees the vehicle far off.
    vehicle->transform().SetPosition({0, 0, -100});
    // Getting the same object back is what keeps the critter pointer valid and makes this a test
    // of reuse.
    ASSERT_EQ(Animal(c.x, 60), a);
    EXPECT_FALSE(critter->active);
    PoolManager::Erase(a);
  }
}

using PropFixture = cwtest::GameFixture;

// Brings an angle just under zero back beside it, 359.99 becoming -0.01, so that rounding stays
// within the tolerance of the checks.
float Degrees(float a) { return a > 180 ? a - 360 : a; }  // Euler angles come in [0, 360)

TEST_F(PropFixture, RandomTurnsStayInTheirRangeOverReuse) {
  // An axis with range 0 must not turn at all, alone or beside axes that do.
  const Vec3 cases[] = {{0, 90, 0}, {20, 0, 35}, {0, 0, 0}};
  const Quat placed = QuatFromEuler({0, 50, 0});
  const Quat authored = QuatFromEuler({10, 0, 0});
  for (const Vec3& range : cases) {
    SCOPED_TRACE("up to (" + std::to_string(range.x) + ", " + std::to_string(range.y) + ", " + std::to_string(range.z) + ")");
    Start();
    const std::string r = "[" + std::to_string(range.x) + "," + std::to_string(range.y) + "," + std::to_string(range.z) + "]";
    auto rock = Prefab("rock.json", R"({"name": "Rock", "components": [{"type": "RandomRotation", "rotation": )" + r +
                                         R"(}], "children": [{"name": "Top", "rotation": [10, 0, 0],
        "components": [{"type": "RandomRotation", "rotation": )" + r + "}]}]}");
    Vec3 most{0};
    for (int i = 0; i < 40; ++i) {
      GameObject* o = PoolManager::Create(*rock, {0, 0, 0}, placed);
      const Transform& top = *o->transform().Find("Top");
      // The random turn is applied in front of the placed rotation, so multiplying by the inverse
      // of that rotation on the right leaves the turn alone. If turns piled up over reuse, the
      // result would soon leave the range.
      const Quat rootTurn = o->transform().rotation() * glm::inverse(placed);
      // The part starts from its authored pose under its (turned) parent every time.
      const Quat topTurn = top.rotation() * glm::inverse(o->transform().rotation() * authored);
      for (const Quat& turn : {rootTurn, topTurn}) {
        const Vec3 e = EulerFromQuat(turn);
        for (int k = 0; k < 3; ++k) {
          ASSERT_GE(Degrees(e[k]), -1e-2f) << "hand-out " << i;
          ASSERT_LE(Degrees(e[k]), range[k] + 1e-2f) << "hand-out " << i;
          most[k] = std::max(most[k], Degrees(e[k]));
        }
      }
      PoolManager::Erase(o);
    }
    // Each axis has 80 samples, 40 hand-outs of two parts, and the largest must reach half the
    // range, 45 for a range of 90. A range of 0 passes because the maximum starts at 0.
    for (int k = 0; k < 3; ++k) EXPECT_GE(most[k], 0.5f * range[k]) << "the turns spread over the range";
  }
}

TEST_F(PropFixture, RandomSizesStartFromTheAuthoredScale) {
  struct Case {
    float min, max;
    Vec3 authored;
  };
  // Equal limits make the factor exact: if a reused bush were scaled from its last size, the
  // second hand-out would give 4 instead of 2. The uneven authored scale shows that one factor
  // serves all axes: 1.5 on (2, 1, 3) gives (3, 1.5, 4.5).
  const Case cases[] = {{2, 2, {1, 1, 1}}, {0.5f, 1.5f, {2, 1, 3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.min) + " to " + std::to_string(c.max));
    Start();
    auto bush = Prefab("bush.json", R"({"name": "Bush", "scale": [)" + std::to_string(c.authored.x) + "," +
                                         std::to_string(c.authored.y) + "," + std::to_string(c.authored.z) +
                                         R"(], "components": [{"type": "RandomScale", "minScale": )" +
                                         std::to_string(c.min) + R"(, "maxScale": )" + std::to_string(c.max) + "}]}");
    for (int i = 0; i < 20; ++i) {
      GameObject* o = PoolManager::Create(*bush, {0, 0, 0});
      const Vec3 s = o->transform().localScale() / c.authored;
      ASSERT_NEAR(s.x, s.y, 1e-5f);
      ASSERT_NEAR(s.x, s.z, 1e-5f);
      ASSERT_GE(s.x, c.min - 1e-5f);
      ASSERT_LE(s.x, c.max + 1e-5f);
      PoolManager::Erase(o);
    }
  }
}

TEST_F(PropFixture, RandomMaterialsComeFromTheListAndAnEmptyListKeepsTheOwn) {
  // The run with a list comes first and leaves f3.json behind for the check after the loop.
  for (bool empty : {false, true}) {
    SCOPED_TRACE(empty ? "no materials" : "three materials");
    Start();
    assets.Write("m/red.json", R"({"color": [1, 0, 0, 1]})");
    assets.Write("m/green.json", R"({"color": [0, 1, 0, 1]})");
    assets.Write("m/own.json", R"({"color": [0.5, 0.4, 0.3, 1]})");
    auto flower = Prefab(empty ? "f0.json" : "f3.json",
                         R"({"name": "Flower", "components": [{"type": "MeshFilter", "primitive": "box"},
        {"type": "MeshRenderer", "material": "m/own.json"}, {"type": "RandomColor", "materials": )" +
                             std::string(empty ? "[]" : R"(["m/red.json", "m/green.json"])") + "}]}");
    std::set<std::string> seen;
    for (int i = 0; i < 30; ++i) {
      GameObject* o = PoolManager::Create(*flower, {0, 0, 0});
      const Material& m = *o->GetComponent<MeshRenderer>()->sharedMaterial;
      seen.insert(m.name);
      // With an empty list the answer is the colour of the renderer's own material.
      const Color c = o->GetComponent<RandomColor>()->GetRandomColor();
      if (empty) EXPECT_EQ(c, Color(0.5f, 0.4f, 0.3f, 1));
      else EXPECT_TRUE(c == Color(1, 0, 0, 1) || c == Color(0, 1, 0, 1));
      PoolManager::Erase(o);
    }
    if (empty) EXPECT_EQ(seen, std::set<std::string>{"m/own.json"});
    else EXPECT_EQ(seen, (std::set<std::string>{"m/green.json", "m/red.json"}));
  }
  // Without its renderer (a combine took it) it changes nothing and still answers.
  auto flower = Assets::Load<const Template>("f3.json");
  GameObject* o = PoolManager::Create(*flower, {0, 0, 0});
  // The object goes back without its renderer and is handed out again, so the random choice runs
  // with nothing to apply it to.
  scene().DestroyImmediate(o->GetComponent<MeshRenderer>());
  PoolManager::Erase(o);
  ASSERT_EQ(PoolManager::Create(*flower, {0, 0, 0}), o);
  const Color c = o->GetComponent<RandomColor>()->GetRandomColor();
  EXPECT_TRUE(c == Color(1, 0, 0, 1) || c == Color(0, 1, 0, 1));
}

TEST_F(PropFixture, PropsLeftMoreThan24BehindGoBackToThePoolWhole) {
  struct Case {
    float behind;
    bool back;
  };
  // The limit itself still keeps the prop: 24 stays, 24.01 goes. At -5 the prop is still ahead of
  // the vehicle.
  const Case cases[] = {{-5, false}, {24, false}, {24.01f, true}, {40, true}};
  // The component sits on a child here, so it has to find the pooled object above it and give that
  // back.
  auto fence = Prefab("fence.json", R"({"name": "Fence", "children": [
      {"name": "Post", "components": [{"type": "PushByDistance"}]}]})");
  auto sign = Prefab("sign.json", R"({"name": "Sign", "components": [{"type": "PushByDistance"}]})");
  auto& vehicle = Make<PlayerController>("Vehicle", [](PlayerController&) {});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.behind) + " behind");
    vehicle.transform().SetPosition({0, 0, 100 + c.behind});
    GameObject* s = PoolManager::Create(*sign, {3, 0, 100});
    GameObject* f = PoolManager::Create(*fence, {-3, 0, 100});
    GameObject* post = &f->transform().Find("Post")->gameObject();
    // Made by the scene and not by the pool, so there is no pool for it to return to.
    GameObject* loose = scene().CreateObject("Loose");
    loose->AddComponent<PushByDistance>();
    loose->transform().SetPosition({0, 0, 100});
    engine->Frame();
    EXPECT_EQ(s->activeSelf(), !c.back);
    EXPECT_EQ(f->activeSelf(), !c.back) << "a part gives back the whole fence";
    EXPECT_TRUE(post->activeSelf()) << "and is not torn from it";
    EXPECT_EQ(post->parent(), f);
    EXPECT_EQ(scene().Find("Loose") != nullptr, !c.back) << "what the pool did not make is destroyed";
    // Where a prop has already gone back by itself, this is a second Erase of the same object.
    for (GameObject* o : {s, f}) PoolManager::Erase(o);
    if (GameObject* l = scene().Find("Loose")) GameObject::Destroy(l);
    // Lets the loose object go before the next case, which looks it up by name again.
    engine->Frame();
  }
}

}  // namespace
