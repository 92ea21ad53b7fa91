// The dance bridge: pads in grid order, ways chained from tile to tile, the vehicle's check
// against the safe pads, the collapse, the shared host and its colours.
#include "GameFixture.h"
#include "TileRoad.h"
#include "WayShape.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/time/Time.h"
#include "game/core/PoolManager.h"
#include "game/road/DanceBridge.h"
#include "game/road/Road.h"
#include "game/vehicle/PlayerController.h"

using namespace cw;

namespace {

struct DanceFixture : cwtest::GameFixture {
  Road* road = nullptr;
  PlayerController* vehicle = nullptr;

  // A dance tile with `pads` pads authored out of grid order; the planks are the pads. With
  // `offGrid`, the pad of cell 5 lies halfway between two columns.
  static std::string DanceTemplate(int pads, const std::string& danceMaterials, bool offGrid = false) {
    static const int scrambled[16] = {5, 12, 0, 15, 9, 3, 14, 7, 1, 10, 6, 13, 2, 11, 4, 8};
    std::string children = R"({"name": "Ground"})", list;
    for (int i = 0; i < pads; ++i) {
      int k = scrambled[i];
      std::string name = "P" + std::to_string(k / 4) + std::to_string(k % 4);
      double x = (k % 4 - 1.5) * 2.25 + (offGrid && k == 5 ? 1.1 : 0);
      children += R"(, {"name": ")" + name + R"(", "position": [)" + std::to_string(x) +
                  ", -0.15, " + std::to_string((k / 4 - 1.5) * 4) +
                  R"(], "components": [{"type": "MeshRenderer", "material": "m/first.json"}]})";
      list += (list.empty() ? "\"Dance/" : ", \"Dance/") + name + "\"";
    }
    return R"({"name": "Dance", "components": [{"type": "DanceBridge", "groundCollider": "Dance/Ground",
      "bodies": [)" + list + R"(], "dancePads": [)" + list + R"(], "danceMaterials": )" + danceMaterials +
           R"(, "rightMaterial": "m/right.json", "wrongMaterial": "m/wrong.json"}], "children": [)" + children + "]}";
  }

  // A road of `tiles` dance tiles that never breaks by itself, and the vehicle far behind it.
  void Build(int tiles, bool offGrid = false) {
    for (const char* m : {"first", "a", "b", "right", "wrong"}) assets.Write(std::string("m/") + m + ".json", "{}");
    assets.Write("dance.json", DanceTemplate(16, R"(["m/a.json", "m/b.json"])", offGrid));
    vehicle = &Make<PlayerController>("Vehicle", [](PlayerController&) {});
    vehicle->transform().SetPosition({0, 0, -100});
    road = cwtest::LayRoad(*this, "dance.json", tiles);
  }
  DanceBridge* Tile(int i) { return road->GetTileByIndex(i)->GetComponent<DanceBridge>(); }
  static int CellOf(const DanceBridge& b, const MeshRenderer* pad) {
    for (size_t k = 0; k < b.dancePads.size(); ++k)
      if (b.dancePads[k].Get() == pad) return static_cast<int>(k);
    return -1;
  }
  static std::vector<int> WayCells(const DanceBridge& b) {
    std::vector<int> cells;
    for (const auto& pad : b.RightPads()) cells.push_back(CellOf(b, pad.Get()));
    return cells;
  }
  static Material* MaterialOf(const Ref<MeshRenderer>& pad) { return pad->sharedMaterial.get(); }
  static std::shared_ptr<Material> Mat(const char* name) { return Assets::Load<Material>(std::string("m/") + name + ".json"); }
};

TEST_F(DanceFixture, PadsAreInGridOrderAndEachTileContinuesTheWayBeforeIt) {
  Build(5);
  for (int i = 2; i <= 6; ++i) {
    SCOPED_TRACE("road index " + std::to_string(i));
    DanceBridge* b = Tile(i);
    ASSERT_TRUE(b->gridValid());
    for (int k = 0; k < 16; ++k) {
      Vec3 p = b->dancePads[static_cast<size_t>(k)]->transform().localPosition();
      EXPECT_NEAR(p.x, (TileGrid::Column(k) - 1.5f) * 2.25f, 1e-4f);
      EXPECT_NEAR(p.z, (TileGrid::Row(k) - 1.5f) * 4.0f, 1e-4f);
    }
    std::vector<int> cells = WayCells(*b);
    ASSERT_FALSE(cells.empty());
    int column = TileGrid::Column(cells.front());
    WayDirection entry = WayDirection::Up;  // the tile before the first one is a plain tile
    if (i > 2) {
      column = Tile(i - 1)->finalPadIdx;
      entry = Tile(i - 1)->finalDirection;
    }
    EXPECT_EQ(cwtest::WayShapeError(cells, column, entry, b->finalPadIdx, b->finalDirection), "");
  }
}

TEST_F(DanceFixture, TheVehicleIsOnTheWayWithinThreeUnitsOfASafePad) {
  Build(4);
  int checked = 0;
  for (int i = 2; i <= 5; ++i) {
    DanceBridge* b = Tile(i);
    float tileZ = b->transform().position().z;
    // Around a row's only safe pad, no other safe pad is within reach: the bounds are its own.
    for (const auto& pad : b->RightPads()) {
      int row = TileGrid::Row(CellOf(*b, pad.Get()));
      int inRow = 0;
      for (const auto& other : b->RightPads()) inRow += TileGrid::Row(CellOf(*b, other.Get())) == row;
      if (inRow != 1) continue;
      Vec3 c = pad->transform().position();
      struct Case {
        const char* name;
        Vec3 at;
        bool onWay;
      } cases[] = {
          {"on the pad's centre", c, true},
          {"2.99 to the right", c + Vec3(2.99f, 0, 0), true},
          {"exactly 3 to the right", c + Vec3(3, 0, 0), false},
          {"exactly 3 to the left", c - Vec3(3, 0, 0), false},
          {"2.99 to the left and 1.5 ahead", c + Vec3(-2.99f, 0, 1.5f), true},
          {"far to the side, 7.99 from the tile's centre", {c.x + 10, 0, tileZ + 7.99f}, false},
          {"far to the side, 8.01 ahead of the tile's centre: not on this tile", {c.x + 10, 0, tileZ + 8.01f}, true},
          {"far to the side, 8.01 behind the tile's centre", {c.x + 10, 0, tileZ - 8.01f}, true},
      };
      for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.name) + ", tile " + std::to_string(i) + " row " + std::to_string(row));
        EXPECT_EQ(b->CheckPosition(k.at), k.onWay);
        vehicle->transform().SetPosition(k.at);
        EXPECT_EQ(b->CheckPlayer(), k.onWay) << "the vehicle's position is what is checked";
      }
      ++checked;
    }
  }
  EXPECT_GT(checked, 0) << "no way with a single safe pad in a row: choose more tiles";
}

TEST_F(DanceFixture, AMistakeCollapsesTheTileAtOnceAndOnlyOnce) {
  Build(2);
  DanceBridge* b = Tile(2);
  GameObject* ground = b->groundCollider.Get();
  // A pad 3 or more from every safe pad of its row is off the way.
  Vec3 wrong(0);
  bool found = false;
  for (int k = 0; k < 16 && !found; ++k) {
    Vec3 p = b->dancePads[static_cast<size_t>(k)]->transform().position();
    if (!b->CheckPosition(p)) wrong = p, found = true;
  }
  ASSERT_TRUE(found);
  Frames(5);
  EXPECT_FALSE(b->playerMistaked) << "the vehicle is far behind: nothing happens";
  vehicle->transform().SetPosition(wrong);
  Frames(1);
  ASSERT_TRUE(b->playerMistaked);
  float at = b->mistakedTime;
  EXPECT_FALSE(ground->activeSelf()) << "the ground goes at once";
  float y0 = b->bodies[0]->transform().localPosition().y;
  Frames(10);
  float y1 = b->bodies[0]->transform().localPosition().y;
  Frames(10);
  float y2 = b->bodies[0]->transform().localPosition().y;
  EXPECT_LT(y1, y0);
  EXPECT_LT(y2 - y1, y1 - y0) << "the planks fall faster and faster";
  for (const auto& plank : b->bodies) EXPECT_LT(plank->transform().localPosition().y, -0.15f) << "all planks fall together";

  b->Break();  // the road's break, later
  vehicle->transform().SetPosition(wrong + Vec3(0, 0, 1));
  Frames(1);
  EXPECT_EQ(b->mistakedTime, at) << "a later break or mistake does not restart the collapse";

  vehicle->transform().SetPosition({0, 0, -100});
  b->OnTakeFromPool();
  EXPECT_FALSE(b->playerMistaked);
  EXPECT_TRUE(ground->activeSelf());
  EXPECT_NEAR(b->bodies[0]->transform().localPosition().y, -0.15f, 1e-5f) << "planks back at their authored pose";
  EXPECT_FALSE(b->RightPads().empty()) << "a new way";
}

TEST_F(DanceFixture, TheRoadsBreakCollapsesADanceTileAtOnce) {
  Build(1);
  DanceBridge* b = Tile(2);
  b->Break();
  Frames(1);
  EXPECT_TRUE(b->playerMistaked);
  EXPECT_FALSE(b->groundCollider->activeSelf());
}

TEST_F(DanceFixture, TheHostFlashesEveryTileThenShowsEachWay) {
  Build(2);
  DanceBridge* host = DanceBridge::host();
  ASSERT_EQ(host, Tile(2)) << "the first enabled becomes the host";
  auto a = Mat("a"), bm = Mat("b"), right = Mat("right"), wrong = Mat("wrong");
  // Before 2 s every pad of both tiles shows one of the dance colours.
  Frames(40);
  for (int i : {2, 3})
    for (const auto& pad : Tile(i)->dancePads) EXPECT_TRUE(MaterialOf(pad) == a.get() || MaterialOf(pad) == bm.get());
  // From 2 s to 3 s the ways are shown: the safe pads right, every other pad wrong.
  while (Time::time() < 2.1f) Frames(1);
  for (int i : {2, 3}) {
    DanceBridge* b = Tile(i);
    for (int k = 0; k < 16; ++k) {
      const auto& pad = b->dancePads[static_cast<size_t>(k)];
      bool safe = std::find(b->RightPads().begin(), b->RightPads().end(), pad) != b->RightPads().end();
      EXPECT_EQ(MaterialOf(pad), safe ? right.get() : wrong.get()) << "tile " << i << " cell " << k;
    }
  }
  while (Time::time() < 3.15f) Frames(1);
  int dancing = 0;
  for (const auto& pad : Tile(3)->dancePads) dancing += MaterialOf(pad) == a.get() || MaterialOf(pad) == bm.get();
  EXPECT_EQ(dancing, 16) << "the next cycle flashes again";
}

TEST_F(DanceFixture, TheHostRolePassesToTheLastEnabledAndNeverOutlivesTheScene) {
  Build(3);
  std::vector<DanceBridge*> all = DanceBridge::instances();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0], Tile(2));
  EXPECT_EQ(DanceBridge::host(), Tile(2));
  Tile(2)->gameObject().SetActive(false);
  EXPECT_EQ(DanceBridge::host(), Tile(4)) << "the most recently enabled takes over";
  EXPECT_EQ(DanceBridge::instances().size(), 2u);

  // With none enabled the pads keep their last colours.
  Tile(3)->gameObject().SetActive(false);
  Tile(4)->gameObject().SetActive(false);
  EXPECT_EQ(DanceBridge::host(), nullptr);
  Tile(2)->gameObject().SetActive(true);  // enabled again: host, but it does not paint the others
  std::vector<Material*> kept;
  for (const auto& pad : Tile(3)->dancePads) kept.push_back(MaterialOf(pad));
  Frames(60);
  for (size_t k = 0; k < kept.size(); ++k) EXPECT_EQ(MaterialOf(Tile(3)->dancePads[k]), kept[k]);

  engine->NewScene("next");
  EXPECT_TRUE(DanceBridge::instances().empty()) << "nothing of a discarded scene is listed";
  EXPECT_EQ(DanceBridge::host(), nullptr);
}

TEST_F(DanceFixture, ATileWithoutItsSixteenPadsIsADataErrorAndOneOffTheGridNeverDrops) {
  for (const char* m : {"first", "a", "right", "wrong"}) assets.Write(std::string("m/") + m + ".json", "{}");
  for (int pads : {15, 17}) {
    SCOPED_TRACE(std::to_string(pads) + " pads");
    std::string json = DanceTemplate(pads == 17 ? 16 : pads, R"(["m/a.json"])");
    if (pads == 17) json.replace(json.find(R"("dancePads": [)"), 14, R"("dancePads": ["Dance/P00", )");
    assets.Write("bad.json", json);
    std::string error;
    EXPECT_FALSE(Assets::TryLoad<const Template>("bad.json", &error));
    EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
    EXPECT_NE(error.find("expected 16 items (DanceBridge needs 16 in \"dancePads\"), got an array of " +
                         std::to_string(pads)),
              std::string::npos)
        << error;
  }

  // Sixteen pads, one of them between two columns: told when the tile is made, and it never
  // drops under the vehicle, since it cannot tell which pad is which.
  cwtest::LogCapture log;
  Build(2, true);
  DanceBridge* b = Tile(2);
  EXPECT_FALSE(b->gridValid());
  EXPECT_TRUE(log.Contains("Dance: DanceBridge \"dancePads\": part "));
  EXPECT_TRUE(log.Contains("is off the evenly spaced grid of its tile"));
  EXPECT_TRUE(b->RightPads().empty());
  vehicle->transform().SetPosition(b->transform().position());
  Frames(200);  // dancing, showing, checking the vehicle
  EXPECT_FALSE(b->playerMistaked);
}

TEST_F(DanceFixture, NoColoursIsADataErrorAndNeverACrash) {
  for (const char* m : {"first", "a", "right", "wrong"}) assets.Write(std::string("m/") + m + ".json", "{}");
  assets.Write("bad.json", DanceTemplate(16, "[]"));
  std::string error;
  EXPECT_FALSE(Assets::TryLoad<const Template>("bad.json", &error));
  EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
  EXPECT_NE(error.find("danceMaterials"), std::string::npos) << error;
  EXPECT_NE(error.find("at least one item"), std::string::npos) << error;

  // A tile whose colours are taken away in code keeps its pads as they are while dancing.
  Build(1);
  DanceBridge* b = Tile(2);
  b->danceMaterials.clear();
  Frames(200);
  EXPECT_EQ(MaterialOf(b->dancePads[0]) == Mat("right").get() || MaterialOf(b->dancePads[0]) == Mat("wrong").get(), true)
      << "the last shown way stays";
}

TEST_F(DanceFixture, ATileLaidBeforeAnyRoadTileStartsAFreshWay) {
  for (const char* m : {"first", "a", "b", "right", "wrong"}) assets.Write(std::string("m/") + m + ".json", "{}");
  assets.Write("dance.json", DanceTemplate(16, R"(["m/a.json"])"));
  // A road that is created but has laid nothing yet, then a tile from the pool.
  Make<Road>("EmptyRoad", [](Road&) {});
  GameObject* o = PoolManager::Create(*Assets::Load<const Template>("dance.json"), {0, 0, 0});
  auto* b = o->GetComponent<DanceBridge>();
  ASSERT_FALSE(b->RightPads().empty());
  std::vector<int> cells = WayCells(*b);
  EXPECT_EQ(cwtest::WayShapeError(cells, TileGrid::Column(cells.front()), WayDirection::Up, b->finalPadIdx,
                                  b->finalDirection), "");
}

}  // namespace
