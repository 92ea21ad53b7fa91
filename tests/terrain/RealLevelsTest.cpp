// Every level of the real catalogue: its location's ground, props and navigation mesh, the road's
// cleaners, and nothing below the road that could catch a falling vehicle.
#include <gtest/gtest.h>

#include <set>

#include "TestSupport.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/platform/Platform.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "game/level/LevelManager.h"
#include "game/level/Zone.h"
#include "game/road/Road.h"
#include "game/terrain/Ground.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/render/RenderSettings.h"
#include "game/core/PoolManager.h"
#include "game/terrain/Critter.h"
#include "game/terrain/DaySystem.h"
#include "game/terrain/DaySystemAgent.h"
#include "game/terrain/MeshCombiner.h"
#include "game/terrain/Plane.h"
#include "game/terrain/Wind.h"
#include "game/terrain/WindAgent.h"

using namespace cw;

namespace {

// The real level scene, headless, for `level` levels completed, after two frames.
struct RealLevel {
  cwtest::TempDir data;
  std::unique_ptr<Engine> engine;
  explicit RealLevel(int level) {
    EngineConfig c = cwtest::TestConfig();
    c.dataDir = data.path();
    engine = std::make_unique<Engine>(c);
    PlatformOptions headless;
    headless.mode = PlatformMode::Headless;
    std::string error;
    EXPECT_TRUE(InstallPlatform(*engine, headless, error)) << error;
    engine->AddModule(std::make_unique<PhysicsModule>());
    engine->store().SetInt("level", level);
    EXPECT_TRUE(engine->LoadSceneList(&error)) << error;
    EXPECT_TRUE(engine->LoadSceneNow(0, &error)) << error;
    engine->Frame();
    engine->Frame();
  }
};

TEST(RealLevels, EveryLocationLaysAFinishedGround) {
  std::set<const Zone*> locations;
  for (int level = 0; level < 6; ++level) {
    SCOPED_TRACE("level index " + std::to_string(level));
    RealLevel run(level);

    Ground* g = Ground::instance.Get();
    ASSERT_NE(g, nullptr);
    const LevelInfo& info = LevelManager::CurrentLevel();
    locations.insert(info.location.get());
    ASSERT_EQ(int(g->groundTiles.size()), info.groundTileCount());
    EXPECT_EQ(g->GetComponent<NavMeshSurface>()->tileCount() > 0, !g->isWater) << "water has no ground to walk";
    int props = 0;
    for (auto& t : g->groundTiles) {
      EXPECT_EQ(t->GetComponent<Collider>(), nullptr) << "a tile has no collider";
      for (auto& p : *g->PropsOn(*t)) {
        ++props;
        std::vector<Collider*> cs;
        p->GetComponentsInChildren(cs, true);
        EXPECT_FALSE(cs.empty()) << p->name() << " can be found by the cleaners";
        for (Collider* col : cs) EXPECT_TRUE(col->isTrigger()) << p->name() << " would catch a falling vehicle";
      }
    }
    EXPECT_GT(props, 100);

    // The cleaners on the road's tiles gave back every prop in the two columns of cells under
    // the road (x from -13.5 to 9.5), so nothing pokes through it or floats over flattened ground.
    const float roadStart = -0.5f * LevelInfo::roadTileSize;
    const float roadEnd = (float(Road::instance->tiles().size()) - 0.5f) * LevelInfo::roadTileSize;
    for (auto& t : g->groundTiles)
      for (auto& p : *g->PropsOn(*t)) {
        if (!p->activeSelf()) continue;
        std::vector<Collider*> cs;
        p->GetComponentsInChildren(cs);
        for (Collider* col : cs) {
          const Bounds b = col->bounds();
          const bool under = b.max().x > -13.4f && b.min().x < 9.4f && b.min().z < roadEnd && b.max().z > roadStart;
          EXPECT_FALSE(under && b.max().y > -9.3f) << p->name() << " at " << b.center.x << ", " << b.center.z;
        }
      }
    if (!g->isWater) {
      // Under the road the ground lies flat, just above the ground level.
      for (auto& t : g->groundTiles) {
        const Vec3 origin = t->transform().position();
        for (const Vec3& v : Ground::TileMesh(*t)->vertices()) {
          const Vec3 w = origin + v;
          if (w.x > -13 && w.x < 9 && w.z > roadStart + 11.5f && w.z < roadEnd - 11.5f) {
            EXPECT_NEAR(w.y, -9.3f, 1e-3f) << "at " << w.x << ", " << w.z;
          }
        }
      }
    }
  }
  EXPECT_GE(locations.size(), 4u) << "four locations at least";
}

TEST(RealLevels, LevelsAlternateDayAndNightWithTheirSceneryAlive) {
  for (int level = 0; level < 8; ++level) {
    SCOPED_TRACE("level index " + std::to_string(level));
    RealLevel run(level);
    Scene& scene = run.engine->scene();
    const bool day = level % 2 == 0;
    ASSERT_EQ(DaySystem::IsDay(), day);
    EXPECT_EQ(RenderSettings::ambientIntensity, day ? 1.0f : 0.5f);
    if (!day) {
      EXPECT_NE(PostProcessVolume::main()->profile, LevelManager::CurrentLevel().location->postProcessing)
          << "the location's night look";
    }

    // What belongs to one time of day shows then only: the vehicle's lights, and every part of a
    // prop handed out by the pool.
    std::vector<DaySystemAgent*> agents;
    scene.FindObjectsOfType(agents, true);
    int shown = 0;
    for (DaySystemAgent* a : agents) {
      GameObject* owner = PoolManager::InstanceOf(&a->gameObject());
      if (owner && owner != &a->gameObject() && !owner->activeSelf()) continue;  // in the pool
      EXPECT_EQ(a->gameObject().activeSelf(), day != a->activeAtNight) << a->gameObject().name();
      shown += a->gameObject().activeSelf();
    }
    EXPECT_GT(shown, 0);
    EXPECT_FALSE(scene.Find("Vehicle/NightLights", true)->activeSelf() == day);

    // Everything that sways has joined the wind once; every animal waits for the vehicle.
    Wind* wind = Wind::instance.Get();
    ASSERT_NE(wind, nullptr);
    std::vector<WindAgent*> swaying;
    scene.FindObjectsOfType(swaying);
    EXPECT_GT(swaying.size(), 50u);
    std::set<WindAgent*> joined;
    for (auto& a : wind->agents) EXPECT_TRUE(joined.insert(a.Get()).second) << "joined twice";
    for (WindAgent* a : swaying) EXPECT_TRUE(joined.count(a)) << a->gameObject().name();
    std::vector<Critter*> animals;
    scene.FindObjectsOfType(animals);
    EXPECT_FALSE(animals.empty());

    // Merged pieces draw as one mesh each; the biplanes wait at their posts.
    std::vector<MeshCombiner*> combiners;
    scene.FindObjectsOfType(combiners);
    EXPECT_GE(combiners.size(), 3u) << "the biplanes at least";
    for (MeshCombiner* m : combiners) {
      std::vector<MeshRenderer*> renderers;
      m->gameObject().GetComponentsInChildren(renderers, true);
      ASSERT_EQ(renderers.size(), 1u) << m->gameObject().name();
      EXPECT_GT(renderers[0]->currentMesh()->vertexCount(), 100);
      EXPECT_TRUE(renderers[0]->sharedMaterial->vertexColors);
    }
    std::vector<Plane*> planes;
    scene.FindObjectsOfType(planes);
    EXPECT_EQ(planes.size(), 3u);
    for (Plane* p : planes) EXPECT_FALSE(p->active);
  }
}

}  // namespace
