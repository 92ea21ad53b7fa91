// Wind: the sway of agents on screen and off it, their resting pose over reuse, agents handed out
// before the wind exists, and the gusts of passing planes.
#include "game/GameFixture.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderModule.h"
#include "game/core/PoolManager.h"
#include "game/terrain/Plane.h"
#include "game/terrain/Wind.h"
#include "game/terrain/WindAgent.h"
#include "game/vehicle/PlayerController.h"

using namespace cw;

namespace {

// The angle in degrees between two rotations, from 0 to 180. The dot product of unit quaternions
// is the cosine of half the angle: for a 10 degree turn against no turn it is cos 5, and twice the
// arc cosine gives 10 back. The absolute value is needed because q and -q are the same rotation,
// and the cap at 1 keeps a dot product rounded just above 1 from making acos return NaN.
float AngleBetween(const Quat& a, const Quat& b) {
  return glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))))));
}

// A camera at the origin looking along +z: what stands at z > 0 in front of it is on screen.
struct WindFixture : cwtest::GameFixture {
  std::shared_ptr<const Template> tree, bush;
  Wind* wind = nullptr;

  void SetUp() override {
    GameFixture::SetUp();
    // A tree sways as a whole; a bush only in its crown, a part authored with a turn of its own.
    tree = Prefab("tree.json", R"({"name": "Tree", "components": [{"type": "WindAgent"}], "children": [
        {"name": "Crown", "components": [{"type": "MeshFilter", "primitive": "sphere"}, {"type": "MeshRenderer"}]}]})");
    bush = Prefab("bush.json", R"({"name": "Bush", "children": [{"name": "Crown", "rotation": [0, 0, 10],
        "components": [{"type": "WindAgent"}, {"type": "MeshFilter", "primitive": "box"}, {"type": "MeshRenderer"}]}]})");
    NewScene();
  }
  // SetUp has already called this once, so a test that calls it again starts over in a second
  // scene. With withWind false, `wind` is not reset and still points at the earlier scene's Wind:
  // call MakeWind before using it.
  void NewScene(bool withWind = true) {
    Start();
    engine->AddModule(std::make_unique<RenderModule>());
    Make<Camera>("Camera", [](Camera&) {});
    if (withWind) MakeWind();
  }
  // Replaces `wind` with the new component. The fields are set inside the setup callback of Make.
  // `base` and `extra` are degrees: the sway tests bound the turn by their sum.
  Wind& MakeWind(Vec3 direction = {0, 0, 1}, float base = 10, float extra = 0) {
    wind = &Make<Wind>("Wind", [&](Wind& w) {
      w.direction = direction;
      w.baseStrength = base;
      w.additionalStrength = extra;
      w.speed = 0.7f;
    });
    return *wind;
  }
};

// The second case has a direction of length 2 and strengths 4 + 6. Its turn must still stay within
// 10 degrees, so the length of the direction must not enlarge the sway.
TEST_F(WindFixture, AgentsOnScreenSwayByTheWindsAngleAndHiddenOnesKeepTheirPose) {
  struct Case {
    const char* name;
    Vec3 direction;
    float base, extra;
  };
  const Case cases[] = {
      {"about z", {0, 0, 1}, 10, 0},
      {"about x, with extra strength", {2, 0, 0}, 4, 6},
      {"no axis: no sway", {0, 0, 0}, 10, 0},
  };
  const Quat placed = QuatFromEuler({4, 30, -6});  // the ground's yaw and tilt
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewScene(false);
    MakeWind(c.direction, c.base, c.extra);
    // Both agents get the same placement and differ in z alone: 20 is in front of the camera, -20
    // behind it.
    GameObject* seen = PoolManager::Create(*tree, {0, 0, 20}, placed);
    GameObject* hidden = PoolManager::Create(*tree, {0, 0, -20}, placed);
    float most = 0;
    for (int frame = 0; frame < 120; ++frame) {
      engine->Frame();
      if (frame == 0) continue;  // nothing is known to be on screen before the first drawing
      const Quat q = wind->Sway(Time::time());
      // The expected rotation is placed * sway, so multiplying by the inverse of the placement
      // from the left leaves the sway alone. Multiplying from the right would give the sway turned
      // into world axes, which differs for a tilted placement.
      const Quat sway = glm::inverse(placed) * seen->transform().rotation();
      ASSERT_LT(AngleBetween(sway, q), 1e-2f) << "frame " << frame << ": the sway goes on top of the placement";
      ASSERT_LE(AngleBetween(sway, Quat(1, 0, 0, 0)), c.base + c.extra + 1e-3f);
      ASSERT_LT(AngleBetween(hidden->transform().rotation(), placed), 1e-3f) << "off screen: left alone";
      most = std::max(most, AngleBetween(sway, Quat(1, 0, 0, 0)));
    }
    // The largest turn over all frames is checked, because the sway may be near zero in any single
    // frame. With 10 degrees of strength it must pass 2 degrees.
    if (c.direction == Vec3(0)) EXPECT_LT(most, 1e-3f);
    else EXPECT_GT(most, 0.2f * (c.base + c.extra)) << "the wind does turn what is on screen";
  }
}

TEST_F(WindFixture, AnAgentWithSeveralPartsInViewSwaysOnceAndOneInsideItSwaysToo) {
  // Two crowns of one agent in view, and an agent of its own inside it: each turns by the wind's
  // angle once, on top of its own resting pose, whichever part culling found first.
  auto grove = Prefab("grove.json", R"({"name": "Grove", "components": [{"type": "WindAgent"}], "children": [
      {"name": "Left", "position": [-1, 0, 0], "components": [{"type": "MeshFilter", "primitive": "sphere"}, {"type": "MeshRenderer"}]},
      {"name": "Right", "position": [1, 0, 0], "components": [{"type": "MeshFilter", "primitive": "sphere"}, {"type": "MeshRenderer"}]},
      {"name": "Sapling", "position": [0, 0, 1], "rotation": [0, 25, 0], "components": [{"type": "WindAgent"},
          {"type": "MeshFilter", "primitive": "box"}, {"type": "MeshRenderer"}]}]})");
  const Quat placed = QuatFromEuler({0, 15, 0});
  GameObject* g = PoolManager::Create(*grove, {0, 0, 20}, placed);
  Transform& sapling = *g->transform().Find("Sapling");
  const Quat saplingRest = QuatFromEuler({0, 25, 0});
  float most = 0;
  for (int frame = 0; frame < 60; ++frame) {
    engine->Frame();
    if (frame == 0) continue;
    const Quat q = wind->Sway(Time::time());
    // If each crown in view turned the agent, the two would add up: a sway of 5 degrees would show
    // here as 10.
    ASSERT_LT(AngleBetween(glm::inverse(placed) * g->transform().rotation(), q), 1e-2f) << "frame " << frame;
    // The sapling is compared by its local rotation, since its world rotation also contains the
    // placement and sway of the grove around it.
    ASSERT_LT(AngleBetween(glm::inverse(saplingRest) * sapling.localRotation(), q), 1e-2f) << "frame " << frame;
    most = std::max(most, AngleBetween(q, Quat(1, 0, 0, 0)));
  }
  // Without this, a wind that stood still would pass the comparisons above, as every pose would
  // equal its rest.
  EXPECT_GT(most, 1.0f) << "the wind did blow";
}

TEST_F(WindFixture, TheRestingPoseIsTheHandOutsSoReuseNeverDrifts) {
  const Quat bushCrown = QuatFromEuler({0, 0, 10});
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("hand-out " + std::to_string(round));
    const Quat placed = QuatFromEuler({0, 40.0f * float(round), 3});
    GameObject* t = PoolManager::Create(*tree, {0, 0, 20}, placed);
    GameObject* b = PoolManager::Create(*bush, {2, 0, 20}, placed);
    GameObject* crown = &b->transform().Find("Crown")->gameObject();
    // Each round runs one frame more than the last, from 7 to 12, so the objects are given back at
    // different points of the sway.
    for (int i = 0; i < 7 + round; ++i) engine->Frame();
    const Quat q = wind->Sway(Time::time());
    // A precondition of the test: an agent given back unturned could not show whether a leftover
    // sway gets into the next resting pose.
    ASSERT_GT(AngleBetween(q, Quat(1, 0, 0, 0)), 0.1f) << "given back while turned";
    EXPECT_LT(AngleBetween(glm::inverse(placed) * t->transform().rotation(), q), 1e-2f);
    EXPECT_LT(AngleBetween(glm::inverse(bushCrown) * crown->transform().localRotation(), q), 1e-2f);
    PoolManager::Erase(t);
    PoolManager::Erase(b);
    // The crown is read after its object went back to the pool. Its own 10 degree turn comes from
    // the template and not from the placement, so a sway left on it would be taken for rest at the
    // next hand-out and add up round by round.
    EXPECT_LT(AngleBetween(crown->transform().localRotation(), bushCrown), 1e-3f) << "back at rest when given back";
    EXPECT_TRUE(wind->agents.empty());
  }
}

TEST_F(WindFixture, AgentsHandedOutBeforeTheWindJoinItWhenItComes) {
  NewScene(false);
  GameObject* kept = PoolManager::Create(*tree, {0, 0, 20});
  GameObject* back = PoolManager::Create(*tree, {1, 0, 20});
  // Given back before there is a wind, so this agent must not be among those that join it later.
  PoolManager::Erase(back);
  MakeWind();
  ASSERT_EQ(wind->agents.size(), 1u);
  EXPECT_EQ(wind->agents[0].Get(), kept->GetComponent<WindAgent>());
  Frames(20);
  EXPECT_GT(AngleBetween(kept->transform().rotation(), Quat(1, 0, 0, 0)), 0.1f);
  EXPECT_EQ(back->transform().rotation(), Quat(1, 0, 0, 0));
}

TEST(PlaneGust, FallsFromTheCentreLineToNothingAt57AndAHalf) {
  const std::pair<float, float> cases[] = {{0, 20}, {28.75f, 10}, {-28.75f, 10}, {-60, 0}, {57.5f, 0}, {80, 0}};
  for (auto [x, gust] : cases) EXPECT_FLOAT_EQ(Plane::Gust(x, 20), gust) << "at x = " << x;
}

TEST_F(WindFixture, PlanesWaitForTheVehicleFlyAlongTheirUpAndTheStrongestGustBlows) {
  // Turned so that their up axis points along +x, across the road; they start 60 to its left.
  auto flyer = Prefab("flyer.json", R"({"name": "Flyer", "children": [{"name": "Plane", "position": [-60, 5, 0],
      "rotation": [0, 0, -90], "components": [{"type": "Plane", "activateDistance": 40, "speed": 25}]}]})");
  wind->additionalStrength = 2;
  auto& vehicle = Make<PlayerController>("vehicle", [](PlayerController&) {});
  GameObject* a = PoolManager::Create(*flyer, {0, 0, 100});
  GameObject* b = PoolManager::Create(*flyer, {0, 0, 100});
  Plane* pa = a->GetComponentInChildren<Plane>();
  Plane* pb = b->GetComponentInChildren<Plane>();
  pa->windStrength = 20;
  pb->windStrength = 8;
  ASSERT_NEAR(glm::distance(pa->transform().up(), Vec3(1, 0, 0)), 0, 1e-5f);
  Frames(3);
  EXPECT_FALSE(pa->active) << "the vehicle is 100 away";
  // The planes are now exactly 40 ahead in z, which equals activateDistance, so the limit is
  // inclusive. Counting the 60 to the side they are about 72 away, so the distance that matters is
  // the one along z.
  vehicle.transform().SetPosition({0, 0, 60});
  engine->Frame();
  ASSERT_TRUE(pa->active && pb->active);
  EXPECT_FLOAT_EQ(pa->transform().position().x, -60) << "it starts moving in the next frame";
  for (int i = 0; i < 100; ++i) {
    const float x0 = pa->transform().position().x;
    engine->Frame();
    const float x = pa->transform().position().x;
    // 25 units a second over a 0.02 s frame is 0.5 a frame, so 100 frames bring the planes from x
    // = -60 to -10.
    ASSERT_NEAR(x - x0, 25 * 0.02f, 1e-4f);
    // The largest value counts, not the sum. Far out the wind's own 2 wins; the gust of 20 passes
    // it once x is nearer than 51.75. At x = -10 it is about 16.5, while the weaker plane's is
    // about 6.6.
    ASSERT_FLOAT_EQ(wind->CurrentAdditionalStrength(), std::max(2.0f, Plane::Gust(x, 20))) << "at x = " << x;
  }
  PoolManager::Erase(a);
  EXPECT_FLOAT_EQ(wind->CurrentAdditionalStrength(), std::max(2.0f, Plane::Gust(pb->transform().position().x, 8)))
      << "a plane given back takes its gust with it";
  PoolManager::Erase(b);
  EXPECT_FLOAT_EQ(wind->CurrentAdditionalStrength(), 2);

  // Handed out again behind the vehicle: back at its start, waiting for one frame only.
  GameObject* again = PoolManager::Create(*flyer, {0, 0, 10});
  // `pa` was looked up in `a`, so the checks below mean something only if the pool hands out that
  // same object again.
  ASSERT_EQ(again, a);
  EXPECT_FALSE(pa->active);
  EXPECT_EQ(pa->transform().localPosition(), Vec3(-60, 5, 0));
  // The plane is now 50 behind the vehicle, further than activateDistance, and still starts: the
  // test is on the signed distance ahead, not on its size.
  engine->Frame();
  EXPECT_TRUE(pa->active);
}

}  // namespace
