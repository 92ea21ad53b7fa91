// Every level of the real catalogue: its location's ground, props and navigation mesh, the road's
// cleaners, and nothing below the road that could catch a falling vehicle.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "RealLevel.h"
#include "TestSupport.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/platform/Platform.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "game/core/PoolManager.h"
#include "game/level/LevelManager.h"
#include "game/level/Zone.h"
#include "game/road/Road.h"
#include "game/terrain/Critter.h"
#include "game/terrain/DaySystem.h"
#include "game/terrain/DaySystemAgent.h"
#include "game/terrain/Ground.h"
#include "game/terrain/MeshCombiner.h"
#include "game/terrain/Plane.h"
#include "game/terrain/Wind.h"
#include "game/terrain/WindAgent.h"

using namespace cw;

namespace {

TEST(RealLevels, EveryLocationLaysAFinishedGround) {
  std::set<const Zone*> locations;
  size_t catalogue = 1;  // read from the first level's scene
  for (int level = 0; size_t(level) < catalogue; ++level) {
    SCOPED_TRACE("level index " + std::to_string(level));
    cwtest::TempDir data;
    EngineConfig c = cwtest::TestConfig();
    c.dataDir = data.path();
    Engine engine(c);
    std::string error;
    ASSERT_TRUE(InstallPlatform(engine, cwtest::Headless(), error)) << error;
    engine.store().SetInt("level", level);
    ASSERT_TRUE(engine.LoadSceneList(&error)) << error;
    ASSERT_TRUE(engine.LoadSceneNow(0, &error)) << error;
    engine.Frame();
    engine.Frame();

    catalogue = LevelManager::instance->levels.size();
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
    // Asked as the cleaners ask, of the colliders' own shapes: a tilted tall prop beside the road
    // may reach in with the corner of its axis-aligned box only.
    const float roadStart = -0.5f * LevelInfo::roadTileSize;
    const float roadEnd = (float(Road::instance->tiles().size()) - 0.5f) * LevelInfo::roadTileSize;
    std::set<const GameObject*> shown;
    for (auto& t : g->groundTiles)
      for (auto& p : *g->PropsOn(*t))
        if (p->activeSelf()) shown.insert(p.Get());
    const Vec3 lo{-13.4f, -9.3f, roadStart}, hi{9.4f, 40.0f, roadEnd};
    std::vector<Collider*> hits(4096);
    const int n = Physics::OverlapBox((lo + hi) * 0.5f, (hi - lo) * 0.5f, Quat(1, 0, 0, 0), hits.data(), int(hits.size()));
    ASSERT_LT(n, int(hits.size()));
    for (int i = 0; i < n; ++i)
      for (const GameObject* o = &hits[size_t(i)]->gameObject(); o; o = o->parent())
        EXPECT_FALSE(shown.count(o)) << o->name() << " at " << o->transform().position().x << ", "
                                     << o->transform().position().z;
    if (!g->isWater) {
      // Under the road nothing of the ground comes up higher than just above the ground level;
      // where the location has a ravine, its floor lies far below that, so a fall reads as one.
      ASSERT_GT(g->ravineDepth, 0) << "every land location has a ravine";
      for (auto& t : g->groundTiles) {
        const Vec3 origin = t->transform().position();
        for (const Vec3& v : Ground::TileMesh(*t)->vertices()) {
          const Vec3 w = origin + v;
          if (w.x > -13 && w.x < 9 && w.z > roadStart + 11.5f && w.z < roadEnd - 11.5f) {
            EXPECT_LE(w.y, -9.3f + 1e-3f) << "at " << w.x << ", " << w.z;
            if (std::abs(w.x) < g->ravineHalfWidth) {
              EXPECT_LT(w.y, LevelInfo::groundOffset.y - 0.5f * g->ravineDepth) << "at " << w.x << ", " << w.z;
            }
          }
        }
      }
    }
  }
  EXPECT_GE(locations.size(), 4u) << "four locations at least";
}

using RealLevelScenery = cwtest::RealLevelFixture;

TEST_F(RealLevelScenery, LevelsAlternateDayAndNightWithTheirSceneryAlive) {
  for (int level = 0; level < 8; ++level) {
    SCOPED_TRACE("level index " + std::to_string(level));
    engine->store().SetInt("level", level);
    ASSERT_TRUE(engine->LoadSceneNow(0));
    engine->Frame();
    engine->Frame();
    Scene& scene = engine->scene();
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
