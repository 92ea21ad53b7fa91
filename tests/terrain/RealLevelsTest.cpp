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
    PlatformOptions headless;
    headless.mode = PlatformMode::Headless;
    std::string error;
    ASSERT_TRUE(InstallPlatform(engine, headless, error)) << error;
    engine.AddModule(std::make_unique<PhysicsModule>());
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

}  // namespace
