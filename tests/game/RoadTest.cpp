// Road assembly, collapse timing, shake factor, and the simple bridge's crumbling.
#include <limits>

#include "GameFixture.h"
#include "engine/physics/Physics.h"
#include "game/level/LevelManager.h"
#include "game/road/Road.h"
#include "game/road/SimpleBridge.h"
#include "game/road/Trigger.h"

using namespace cw;

namespace {

// Builds a road from templates written as JSON, then checks where its tiles are laid, when they
// break, how the shake factor fades and how a simple bridge crumbles. Every road test starts with
// Build, which sets `road`, and steps a frame before it looks at tiles, since that frame assembles
// the road. Road indices count the two main tiles first, so the level's own tiles begin at index
// 2. The bridge tests then call the tile's methods directly instead of waiting for the collapse to
// arrive.
struct RoadFixture : cwtest::GameFixture {
  Road* road = nullptr;

  // A level of `tiles` simple bridges on a road breaking `breakSpeed` tiles per second.
  void Build(int tiles, float breakSpeed) {
    assets.Write("main.json", R"({"name": "Main", "components": [{"type": "BridgeTile"}]})");
    assets.Write("end.json", R"({"name": "End", "components": [{"type": "BridgeTile"}],
      "children": [{"name": "Gate", "components": [{"type": "Trigger", "checkPlayerOnly": true}]}]})");
    // The planks are listed out of order, at z 2, -6, -2 and 6, so that a bridge that kept the
    // listed order would be caught.
    assets.Write("simple.json", R"({"name": "Simple", "components": [{"type": "SimpleBridge",
        "groundCollider": "Simple/Ground", "bodies": ["Simple/P2", "Simple/P0", "Simple/P1", "Simple/P3"]}],
      "children": [{"name": "Ground"},
        {"name": "P2", "position": [0, 0, 2]}, {"name": "P0", "position": [0, 0, -6]},
        {"name": "P1", "position": [0, 0, -2]}, {"name": "P3", "position": [0, 0, 6]}]})");
    assets.Write("road.json", R"({"name": "Road", "components": [{"type": "Road", "mainTile": "main.json",
      "endTile": "end.json", "breakSpeed": )" + std::to_string(breakSpeed) +
                                  R"(, "shakeRadius": 1, "shakeSpeed": 5, "shakeFalloff": 32}]})");
    auto simple = Assets::Load<const Template>("simple.json");
    // The level is in place before the road is instantiated, so it is there whenever the road
    // reads it.
    Make<LevelManager>("Level", [&](LevelManager& m) {
      auto level = std::make_shared<LevelInfo>();
      level->humanCount = 1;
      level->tiles.assign(static_cast<size_t>(tiles), simple);
      m.levels = {level};
    });
    road = Assets::Load<const Template>("road.json")->Instantiate(scene())->GetComponent<Road>();
  }
  // Has no null check: `i` must be an index on the assembled road.
  BridgeTile* Tile(int i) { return road->GetTileByIndex(i)->GetComponent<BridgeTile>(); }
};

TEST_F(RoadFixture, AssemblyLaysTwoMainTilesTheLevelAndTheEnd) {
  Build(0, 1);
  Frames(1);
  ASSERT_EQ(road->tiles().size(), 3u);
  EXPECT_EQ(road->GetTileByIndex(0)->transform().position(), Vec3(0, 0, 0));
  EXPECT_EQ(road->GetTileByIndex(1)->transform().position(), Vec3(0, 0, 16));
  EXPECT_EQ(road->GetTileByIndex(2)->name(), "End1");
  EXPECT_EQ(road->GetTileByIndex(2)->transform().position(), Vec3(0, 0, 32));
  EXPECT_EQ(road->GetTileByIndex(-1), nullptr);
  EXPECT_EQ(road->GetTileByIndex(3), nullptr);
  EXPECT_EQ(Road::LastBridgeTile(), road->GetTileByIndex(2)->GetComponent<BridgeTile>());
}

// Two tiles per second make 0.5 s a tile, so index 3 is due at 3 * 0.5 = 1.5 s and index 4 not
// before 2 s.
TEST_F(RoadFixture, TilesBreakAtTheRateCountedFromTheLoad) {
  Build(3, 2);
  Frames(1);
  EXPECT_FLOAT_EQ(Road::TileBreakTime(), 0.5f);
  // Stays -1 if the tile has not broken within the 100 frames, which then fails the lower bound
  // below.
  double brokeAt = -1;
  for (int f = 0; f < 100 && brokeAt < 0; ++f) {
    engine->Frame();
    if (Tile(3)->isBroken) brokeAt = Time::timeSinceLevelLoad();
  }
  EXPECT_GE(brokeAt, 1.5 - 1e-6) << "index 3 breaks on the first frame with t >= 1.5 s";
  EXPECT_LT(brokeAt, 1.5 + 0.02 + 1e-6);
  EXPECT_TRUE(Tile(2)->isBroken);
  EXPECT_FALSE(Tile(4)->isBroken);
}

TEST_F(RoadFixture, ALongFrameSkipsAnIndexForGood) {
  Build(3, 10);
  engine->Frame(0.3f);  // t = 0.3: index 3 breaks, 0..2 are skipped
  EXPECT_TRUE(Tile(3)->isBroken);
  // Another 0.1 s gives the road the chance to catch up on the skipped tiles, which it must not
  // do.
  Frames(5);
  EXPECT_FALSE(Tile(1)->isBroken);
  EXPECT_FALSE(Tile(2)->isBroken);
}

TEST_F(RoadFixture, ZeroBreakSpeedNeverCollapses) {
  Build(2, 0);
  Frames(30);
  EXPECT_EQ(Road::TileBreakTime(), std::numeric_limits<float>::max());
  // Two main tiles, two level tiles and the end make five. Index 0 matters most: index times break
  // time would make it due at once.
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(Tile(i)->isBroken);
}

// The factor is 1 - d / falloff held to 0..1, so 16 of 32 gives 0.5 and a vehicle behind the front
// gets 1. A falloff of 0 gives 0 instead of dividing by it.
TEST(RoadShake, FactorFromTheVehiclesLeadOverTheFront) {
  struct {
    float d, falloff, k;
  } cases[] = {{-5, 32, 1}, {0, 32, 1}, {16, 32, 0.5f}, {32, 32, 0}, {50, 32, 0}, {10, 0, 0}};
  for (auto& c : cases) EXPECT_FLOAT_EQ(Road::ShakeFactor(c.d, c.falloff), c.k) << c.d << " " << c.falloff;
}

TEST_F(RoadFixture, ABrokenTileCountsItsTimeAndIsWholeAgainWhenReused) {
  Build(1, 1);
  Frames(1);
  BridgeTile* t = Tile(2);
  t->Break();
  t->Break();
  // Five frames of 0.02 s give 0.1 s. The road itself would not break index 2 before 2 s, so only
  // the calls above start the clock.
  Frames(5);
  EXPECT_NEAR(t->timeSinceBreak, 0.1f, 1e-5);
  t->OnTakeFromPool();
  EXPECT_FALSE(t->isBroken);
  EXPECT_EQ(t->timeSinceBreak, 0);
}

TEST_F(RoadFixture, SimpleBridgeGroundRecedesAndPlanksFallRearFirst) {
  Build(1, 1);  // one tile break time is 1 s
  Frames(1);
  auto* bridge = static_cast<SimpleBridge*>(Tile(2));
  GameObject* ground = bridge->groundCollider.Get();
  ASSERT_EQ(bridge->bodies.size(), 4u);
  EXPECT_EQ(bridge->bodies[0]->name(), "P0") << "planks are ordered by their local z";
  EXPECT_EQ(bridge->bodies[3]->name(), "P3");
  EXPECT_EQ(ground->transform().localScale().z, 1.0f) << "whole: nothing moves";

  // Run the tile's own clock to p = 0.5 without letting the road break the others.
  bridge->Break();
  // Update adds the frame's time before it uses the clock, so one frame is taken off here to land
  // on 0.5.
  bridge->timeSinceBreak = 0.5f - Time::deltaTime();
  bridge->Update();
  EXPECT_NEAR(ground->transform().localScale().z, 0.5f, 1e-5);
  // Half the scale and a centre moved by 4 keep the far end of a 16-long ground at z 8, while its
  // rear edge moves up from -8 to 0.
  EXPECT_NEAR(ground->transform().localPosition().z, 4.0f, 1e-4);
  float y[4];
  // Plank i of 4 starts to fall at i / 4 of the break time: 0, 0.25, 0.5 and 0.75. At 0.5 the
  // first two are down, the third is just starting and the last has not moved.
  for (int i = 0; i < 4; ++i) y[i] = bridge->bodies[static_cast<size_t>(i)]->transform().localPosition().y;
  EXPECT_LT(y[0], 0);
  EXPECT_LT(y[1], 0);
  EXPECT_GT(y[2], -1e-4) << "index 2 of 4 starts at half a break time";
  EXPECT_EQ(y[3], 0);

  bridge->timeSinceBreak = 1.0f;
  bridge->Update();
  EXPECT_FALSE(ground->activeSelf()) << "p = 1 switches the ground off";

  bridge->OnTakeFromPool();
  EXPECT_TRUE(ground->activeSelf());
  EXPECT_EQ(ground->transform().localScale(), Vec3(1));
  EXPECT_EQ(bridge->bodies[0]->transform().localPosition(), Vec3(0, 0, -6));
}

}  // namespace
