// A long road sleeps far from the vehicle: its far tiles and the animals and props beside them are
// not stepped, and they wake as the vehicle comes near.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "app/RunStats.h"
#include "engine/anim/Animator.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Scene.h"
#include "game/road/BridgeTile.h"
#include "game/road/Road.h"
#include "game/terrain/Critter.h"
#include "game/vehicle/PlayerController.h"

using namespace cw;
using nlohmann::json;

namespace {

// Runs the real game headless on a road long enough for its far end to sleep. SetUp copies the
// default assets to a temporary folder, rewrites the first level there with 300 plain tiles and no
// cars or people, and loads it. The test then compares a tile and an animal near the start with a
// pair far along the road, first with the vehicle at the start and then after moving it to the far
// pair.
struct FarRoadTest : ::testing::Test {
  static constexpr int kTiles = 300;
  // Declared before the engine so that they are destroyed after it: the folders outlast whatever
  // the engine still does in them while shutting down.
  cwtest::TempDir dir, data;
  std::unique_ptr<Engine> engine;

  void SetUp() override {
    namespace fs = std::filesystem;
    const fs::path assets = dir.path() / "assets";
    fs::copy(CW_DEFAULT_ASSETS_DIR, assets, fs::copy_options::recursive);
    std::ifstream in(assets / "levels/level001.json");
    std::stringstream text;
    text << in.rdbuf();
    // The last argument lets the parser skip comments in the level file; without it a comment
    // would be a parse error.
    json level = json::parse(text.str(), nullptr, true, true);
    level["tiles"] = std::vector<std::string>(kTiles, "templates/tile_simple.json");
    level["cars"] = json::array();
    level["humanCount"] = 0;
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // scene is loaded.
    std::ofstream(assets / "levels/level001.json") << level.dump();
    EngineConfig c = cwtest::TestConfig(assets);
    // A fixed step makes the 30-frame waits below half a second of game time each.
    c.frameTime = 1.0f / 60.0f;
    c.dataDir = data.path();
    engine = std::make_unique<Engine>(c);
    std::string error;
    ASSERT_TRUE(InstallPlatform(*engine, cwtest::Headless(), error)) << error;
    engine->AddModule(std::make_unique<RunStats>());
    ASSERT_TRUE(engine->LoadSceneList(&error)) << error;
    ASSERT_TRUE(engine->LoadSceneNow(0, &error)) << error;
    Frames(3);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Frame();
  }
  // The animal nearest to z.
  Critter* AnimalNear(float z) {
    // Returns null when the scene has no animals, which the test asserts against before using the
    // result.
    std::vector<Critter*> all;
    engine->scene().FindObjectsOfType(all);
    Critter* best = nullptr;
    for (Critter* c : all)
      if (!best || std::abs(c->transform().position().z - z) < std::abs(best->transform().position().z - z)) best = c;
    return best;
  }
};

TEST_F(FarRoadTest, FarPartsAreNotSteppedAndWakeWhenTheVehicleComesNear) {
  Road* road = Road::instance.Get();
  ASSERT_TRUE(road);
  GameObject* nearTile = road->GetTileByIndex(3);
  GameObject* farTile = road->GetTileByIndex(250);
  ASSERT_TRUE(nearTile && farTile);
  const float farZ = farTile->transform().position().z;
  Critter* nearAnimal = AnimalNear(40);
  Critter* farAnimal = AnimalNear(farZ);
  ASSERT_TRUE(nearAnimal && farAnimal && nearAnimal->animator && farAnimal->animator);

  struct Part {
    const char* name;
    GameObject* object;
    bool dormant;
  };
  for (const Part& p : {Part{"near tile", nearTile, false}, Part{"far tile", farTile, true},
                        Part{"near animal", &nearAnimal->gameObject(), false},
                        Part{"far animal", &farAnimal->gameObject(), true}}) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(p.object->dormant(), p.dormant);
  }

  // Asleep, a far tile broken by hand does not fall and a far animal's pose does not play.
  BridgeTile* far = farTile->GetComponent<BridgeTile>();
  ASSERT_TRUE(far);
  // Break is called while the tile sleeps, so its timer can only stay at 0 if the tile's update is
  // not run.
  far->Break();
  const float nearTime = nearAnimal->animator->stateTime(), farTime = farAnimal->animator->stateTime();
  Frames(30);
  EXPECT_EQ(far->timeSinceBreak, 0.0f);
  // Compared exactly: even one step would change the time.
  EXPECT_EQ(farAnimal->animator->stateTime(), farTime);
  EXPECT_GT(nearAnimal->animator->stateTime(), nearTime);

  // The vehicle arrives: both wake and go on, and the start of the road falls asleep behind it.
  PlayerController* vehicle = PlayerController::instance.Get();
  ASSERT_TRUE(vehicle);
  // Stops 40 short of the far tile, then gives the road a few frames to update which parts sleep.
  vehicle->transform().SetPosition({0, 2, farZ - 40});
  Frames(3);
  EXPECT_FALSE(farTile->dormant());
  EXPECT_FALSE(farAnimal->gameObject().dormant());
  EXPECT_TRUE(nearTile->dormant());
  // Read again after waking, so that the growth checked below comes from the following 30 frames
  // alone.
  const float woke = farAnimal->animator->stateTime();
  Frames(30);
  // The break made during sleep was kept, and its timer starts once the tile is stepped again.
  EXPECT_GT(far->timeSinceBreak, 0.0f);
  EXPECT_GT(farAnimal->animator->stateTime(), woke);
}

}  // namespace
