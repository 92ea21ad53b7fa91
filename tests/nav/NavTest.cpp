// Navigation: surfaces built from scene meshes, tiled rebuilds, agents steered by the crowd.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/NavigationModule.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/Scene.h"

using namespace cw;

namespace {

// Walks agents over small worlds made of boxes. Ground() supplies the meshes, Surface() prepares a
// surface whose BuildNavMesh() turns them into tiles, and Agent() puts a walker on top. The tests
// step one frame after making an agent and before its first SetDestination, then let further
// frames move it. `surface` points at the newest surface, so a test that makes a second one must
// keep the first pointer itself.
struct NavFixture : ::testing::Test {
  std::unique_ptr<Engine> engine = std::make_unique<Engine>(cwtest::TestConfig());
  NavMeshSurface* surface = nullptr;
  NavFixture() { cwtest::AddWorldModules(*engine); }

  Scene& scene() { return engine->scene(); }
  // A flat slab of ground (a box, so that its top is the walkable face) centred at `centre`.
  GameObject* Ground(const Vec3& centre, const Vec3& size, int layer = 0) {
    GameObject* o = scene().CreateObject("Ground");
    // The box is lowered by half its height, so `centre` is the middle of its top face: a slab 1
    // high at y = 0 sits at -0.5. The wall with centre y = 3 and height 6 therefore spans -3 to 3.
    o->transform().SetPosition(centre - Vec3(0, size.y * 0.5f, 0));
    o->SetLayer(layer);
    auto& f = o->AddComponent<MeshFilter>();
    f.primitive = MeshPrimitive::Box;
    f.size = size;
    return o;
  }
  NavMeshSurface& Surface(std::vector<int> layers = {}) {
    GameObject* o = scene().CreateObject("Surface");
    // Held inactive while its settings are filled in, so that the surface becomes active with the
    // right layers and sizes.
    o->SetActive(false);
    surface = &o->AddComponent<NavMeshSurface>();
    surface->layers = std::move(layers);
    surface->cellSize = 0.25f;
    // A tile is 8 units wide, or 32 cells of 0.25. The rebuild test lines its slabs up with this
    // grid, so changing the size changes what it measures.
    surface->tileSize = 8;
    o->SetActive(true);
    return *surface;
  }
  NavMeshAgent& Agent(const Vec3& at) {
    GameObject* o = scene().CreateObject("Agent");
    o->transform().SetPosition(at);
    return o->AddComponent<NavMeshAgent>();
  }
  // Frames until the agent arrives (or `limit` frames pass).
  int WalkUntilArrived(NavMeshAgent& a, int limit = 1500) {
    for (int f = 0; f < limit; ++f) {
      engine->Frame();
      if (a.arrived()) return f;
    }
    // Not arriving is -1 because 0 is a real answer, an arrival in the first frame. Callers
    // therefore test for >= 0.
    return -1;
  }
  // Distance on the ground plane. Height is left out because the mesh follows the ground only
  // roughly; tests that care check y by itself with a wider margin.
  static float Flat(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }
};

TEST_F(NavFixture, AgentsReachAReachableGoal) {
  enum Wall { kNone, kMesh, kObstacle };
  struct Case {
    const char* name;
    Wall wall;
    float stoppingDistance;
    Vec3 goal;
  };
  const Case cases[] = {
      {"straight ahead", kNone, 0, {6, 0, 9}},
      {"around a wall", kMesh, 0, {0, 0, 9}},
      {"around an obstacle's box", kObstacle, 0, {0, 0, 9}},
      {"short of the goal by the stopping distance", kNone, 1.5f, {-7, 0, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine->NewScene();
    Ground({0, 0, 0}, {24, 1, 24});
    // Walled off across the middle, open at both ends.
    if (c.wall == kMesh) Ground({0, 3, 0}, {16, 6, 1});
    if (c.wall == kObstacle) {
      GameObject* o = scene().CreateObject("Obstacle");
      o->transform().SetPosition({0, 1, 0});
      // A quarter turn lays the box's 16 units of z along x, so it bars the same strip as the mesh
      // wall. Were the rotation ignored, the box would be 1 wide across the way and the detour
      // check would fail.
      o->transform().SetRotation(AngleAxis(90, kUp));
      o->SetLayer(7);  // obstacles count on every layer
      o->AddComponent<NavMeshObstacle>().size = {1, 3, 16};
    }
    Surface().BuildNavMesh();
    ASSERT_TRUE(surface->hasData());
    NavMeshAgent& a = Agent({0, 0, -9});
    a.stoppingDistance = c.stoppingDistance;
    a.speed = 6;
    engine->Frame();
    ASSERT_TRUE(a.SetDestination(c.goal));
    EXPECT_TRUE(a.hasPath());
    EXPECT_TRUE(a.pathPending()) << "the path arrives with the crowd's next step";
    // Start and goal both lie at x = 0 in the walled cases, so the largest sideways distance
    // measures how far the wall pushed the agent out.
    float maxDetour = 0;
    for (int f = 0; f < 1500 && !a.arrived(); ++f) {
      engine->Frame();
      maxDetour = std::max(maxDetour, std::abs(a.transform().position().x));
    }
    ASSERT_TRUE(a.arrived());
    EXPECT_EQ(a.pathStatus(), NavPathStatus::Complete);
    EXPECT_NEAR(Flat(a.transform().position(), c.goal), c.stoppingDistance, 0.1f);
    if (c.wall != kNone) {
      // The wall reaches to x = 8 on either side and the ground to 12, so the way round passes
      // close to 8; 7.5 leaves a little for cutting the corner.
      EXPECT_GT(maxDetour, 7.5f) << "it went round the end of the wall";
    }
    EXPECT_NEAR(a.transform().position().y, 0, 0.3f) << "on the ground's top";
    // Arriving drops the path, but pathStatus() above still tells how that path ended.
    EXPECT_FALSE(a.hasPath());
    EXPECT_EQ(a.velocity(), Vec3(0)) << "it stops where it arrived";
    Vec3 stopped = a.transform().position();
    // Another 30 frames show that the agent really rests and is not creeping or being nudged by
    // the crowd.
    for (int i = 0; i < 30; ++i) engine->Frame();
    EXPECT_EQ(a.transform().position(), stopped);
  }
}

TEST_F(NavFixture, AnUnreachableGoalLeadsToTheNearestReachablePoint) {
  Ground({0, 0, 0}, {10, 1, 10});
  Ground({0, 0, 20}, {10, 1, 10});  // an island beyond a gap of 10
  Surface().BuildNavMesh();
  NavMeshAgent& a = Agent({0, 0, -3});
  a.speed = 6;
  engine->Frame();
  ASSERT_TRUE(a.SetDestination({1, 0, 20}));
  // Reaching the end of a partial path counts as arriving too; pathStatus() is what tells it from
  // reaching the goal.
  ASSERT_GE(WalkUntilArrived(a), 0);
  EXPECT_EQ(a.pathStatus(), NavPathStatus::Partial);
  const Vec3 p = a.transform().position();
  // The near edge of the first slab, less the agent's radius that the mesh keeps from edges.
  EXPECT_NEAR(p.z, 5 - a.radius, 0.35f);
  // The goal's x is 1, so the nearest point on the edge has x = 1 as well: the agent heads for the
  // closest place, not just for any place on that edge.
  EXPECT_NEAR(p.x, 1, 0.35f);
  EXPECT_EQ(a.velocity(), Vec3(0));
}

TEST_F(NavFixture, DestinationsFarFromTheMeshAreRefused) {
  Ground({0, 0, 0}, {10, 1, 10});
  Surface().BuildNavMesh();
  NavMeshAgent& a = Agent({0, 0, 0});
  engine->Frame();
  // The slab ends at x = 5, so this goal is 45 units from any ground.
  EXPECT_FALSE(a.SetDestination({50, 0, 0}));
  EXPECT_FALSE(a.hasPath());
  NavMeshHit hit;
  // The point hangs 2 above the ground, within the search distance of 3, and the hit comes back on
  // the surface itself.
  EXPECT_TRUE(NavMesh::SamplePosition({3, 2, 3}, 3, hit));
  EXPECT_NEAR(hit.position.y, 0, 0.3f);
  EXPECT_FALSE(NavMesh::SamplePosition({30, 0, 0}, 3, hit));
}

TEST_F(NavFixture, OnlyTheSurfacesLayersAreCollected) {
  Ground({0, 0, 0}, {10, 1, 10}, 3);
  Ground({30, 0, 0}, {10, 1, 10}, 4);
  Surface({3}).BuildNavMesh();
  NavMeshHit hit;
  EXPECT_TRUE(NavMesh::SamplePosition({0, 0, 0}, 1, hit));
  // The two slabs differ in place and layer alone, and each is sampled at its middle, so a miss
  // here comes from the layer filter.
  EXPECT_FALSE(NavMesh::SamplePosition({30, 0, 0}, 1, hit));
}

TEST_F(NavFixture, ARebuildRedoesOnlyTheTilesThatChanged) {
  Ground({4, 0, 4}, {8, 1, 8});  // exactly one tile of 8, with a border reaching its neighbours
  Surface().BuildNavMesh();
  const int first = surface->tilesBuiltLastTime();
  EXPECT_GE(first, 1);
  surface->BuildNavMesh();
  EXPECT_EQ(surface->tilesBuiltLastTime(), 0) << "nothing changed";

  Ground({4, 0, 36}, {8, 1, 8});  // far along z: its own tiles only
  surface->BuildNavMesh();
  // The new slab spans z = 32 to 40, exactly the fifth tile along, as the first spans 0 to 8.
  // Lying on the grid in the same way, it touches as many tiles as the first did.
  EXPECT_EQ(surface->tilesBuiltLastTime(), first);
  NavMeshHit hit;
  EXPECT_TRUE(NavMesh::SamplePosition({4, 0, 36}, 1, hit));
  EXPECT_TRUE(NavMesh::SamplePosition({4, 0, 4}, 1, hit));

  // The same mesh as a build from scratch.
  const int tiles = surface->tileCount();
  // Surface() is about to replace the pointer, and the old surface is needed again to switch it
  // off.
  NavMeshSurface* old = surface;
  Surface().BuildNavMesh();
  EXPECT_EQ(surface->tileCount(), tiles);
  // With the old surface off, the hit below has to come from the mesh built in one go.
  old->gameObject().SetActive(false);
  EXPECT_TRUE(NavMesh::SamplePosition({4, 0, 36}, 1, hit));
}

TEST_F(NavFixture, AgentsKeepGoingWhenTheMeshIsRebuiltUnderThem) {
  Ground({0, 0, 0}, {10, 1, 40});
  Surface().BuildNavMesh();
  NavMeshAgent& a = Agent({0, 0, -15});
  engine->Frame();
  ASSERT_TRUE(a.SetDestination({0, 0, 15}));
  for (int i = 0; i < 60; ++i) engine->Frame();
  const float z = a.transform().position().z;
  EXPECT_GT(z, -12);
  // The new slab starts at x = 25, well away from the agent's own, which ends at x = 5. The mesh
  // changes, but not under its feet.
  Ground({30, 0, 0}, {10, 1, 10});
  surface->BuildNavMesh();
  engine->Frame();
  EXPECT_TRUE(a.hasPath());
  // The margin of 0.5 allows for one frame of walking; starting over from z = -15 would miss it by
  // far.
  EXPECT_NEAR(a.transform().position().z, z, 0.5f) << "it goes on from where it was";
  ASSERT_GE(WalkUntilArrived(a), 0);
  EXPECT_NEAR(a.transform().position().z, 15, 0.1f);
}

TEST_F(NavFixture, OddTimingAndSwitchingOffNeverLoseTheAgent) {
  Ground({0, 0, 0}, {20, 1, 20});
  Surface().BuildNavMesh();
  NavMeshAgent& a = Agent({0, 0, -5});
  engine->Frame();
  ASSERT_TRUE(a.SetDestination({0, 0, 5}));
  engine->Frame(0.0f);  // a zero-length frame moves nothing
  EXPECT_EQ(Flat(a.transform().position(), {0, 0, -5}), 0);
  // Some frames of walking first, so that the agent is switched off in the middle of its way.
  for (int i = 0; i < 20; ++i) engine->Frame();
  a.gameObject().SetActive(false);
  // Switching off takes the agent out of the crowd at once, without waiting for a frame.
  EXPECT_EQ(NavigationModule::Get().crowdAgentCount(), 0);
  const Vec3 p = a.transform().position();
  engine->Frame();
  EXPECT_EQ(a.transform().position(), p);
  a.gameObject().SetActive(true);
  ASSERT_GE(WalkUntilArrived(a), 0) << "switched on again, it goes on to its destination";
  EXPECT_NEAR(a.transform().position().z, 5, 0.1f);

  // Moved by code: it starts again from its new place.
  ASSERT_TRUE(a.SetDestination({5, 0, 5}));
  engine->Frame();
  a.transform().SetPosition({-5, 0, -5});
  engine->Frame();
  // One frame after the move it must still be near x = -5. If the crowd kept its own idea of the
  // place, it would pull the agent back to where it had been walking.
  EXPECT_LT(a.transform().position().x, -4.5f);
  ASSERT_GE(WalkUntilArrived(a), 0);
  EXPECT_NEAR(Flat(a.transform().position(), {5, 0, 5}), 0, 0.1f);

  // Its surface switched off: it stands still, and finds its way once the surface is back.
  ASSERT_TRUE(a.SetDestination({-5, 0, 5}));
  surface->gameObject().SetActive(false);
  const Vec3 q = a.transform().position();
  for (int i = 0; i < 10; ++i) engine->Frame();
  // The destination outlives the loss of the mesh: the agent waits without moving, and no new
  // SetDestination is needed when the surface returns.
  EXPECT_EQ(a.transform().position(), q);
  surface->gameObject().SetActive(true);
  ASSERT_GE(WalkUntilArrived(a), 0);
  EXPECT_NEAR(Flat(a.transform().position(), {-5, 0, 5}), 0, 0.1f);

  GameObject::DestroyImmediate(&a.gameObject());
  engine->Frame();
  EXPECT_EQ(NavigationModule::Get().agentCount(), 0u);
}

TEST_F(NavFixture, ASceneLoadLeavesNothingBehind) {
  Ground({0, 0, 0}, {20, 1, 20});
  Surface().BuildNavMesh();
  NavMeshAgent& a = Agent({0, 0, -5});
  engine->Frame();
  ASSERT_TRUE(a.SetDestination({0, 0, 5}));
  for (int i = 0; i < 5; ++i) engine->Frame();
  // The module belongs to the engine and not to the scene, so this reference stays good across
  // NewScene.
  NavigationModule& m = NavigationModule::Get();
  EXPECT_EQ(m.surfaceCount(), 1u);
  EXPECT_EQ(m.crowdAgentCount(), 1);
  engine->NewScene("Next");
  EXPECT_EQ(m.surfaceCount(), 0u);
  EXPECT_EQ(m.agentCount(), 0u);
  EXPECT_FALSE(m.hasCrowd());
  NavMeshHit hit;
  EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, 2, hit));
  // Frames with no surface, agent or crowd must run without trouble before anything is built
  // again.
  for (int i = 0; i < 5; ++i) engine->Frame();

  // The next scene builds its own.
  Ground({0, 0, 0}, {20, 1, 20});
  Surface().BuildNavMesh();
  NavMeshAgent& b = Agent({0, 0, -5});
  engine->Frame();
  ASSERT_TRUE(b.SetDestination({0, 0, 5}));
  ASSERT_GE(WalkUntilArrived(b), 0);
  // Exactly one: the first scene's agent must not have come back along with the new crowd.
  EXPECT_EQ(m.crowdAgentCount(), 1);
}

}  // namespace
