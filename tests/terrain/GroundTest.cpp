// The ground: tiles, their mesh and heights, props and their counts, grass, tilt, water,
// and the two requests of the ground cleaners across tile borders.
#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "TerrainFixture.h"
#include "engine/core/Noise.h"
#include "engine/nav/NavMesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/time/Time.h"
#include "game/core/PoolManager.h"
#include "game/level/LevelInfo.h"

using namespace cw;

namespace {

using cwtest::LogCapture;
using cwtest::TerrainFixture;

// Each test fills the zone's prop lists or a Ground callback, calls Build with a number of road
// tiles, and reads the result back through Tile, MeshOf, Vertex, Props and Heights. Loops over
// cases call Start before Build so that a case begins without the tiles of the one before, while
// zone settings made earlier stay in force. Expected values are worked out here from tile
// geometry: a tile is 115 units square, centred on its position, and cut into 10 by 10 cells of
// 11.5 units. Heights in a mesh are local to the tile, so a world height is kBase plus the
// vertex's y.
constexpr float kBase = LevelInfo::groundOffset.y;
// The ground level the game's rules give (the terrain's base height).
static_assert(kBase == -9.72f);

// The lengths 16 and 17 sit on either side of a step: three tiles cover 345 units, enough for 336
// but not for 352, so the count must round up to four.
TEST_F(TerrainFixture, TileCountNamesAndPositionsFollowTheLevelLength) {
  struct Case {
    int roadTiles;
    int groundTiles;
  };
  // ceil((tiles + 5) * 16 / 115): 80, 144, 240, 336 and 352 units of road to cover.
  const Case cases[] = {{0, 1}, {4, 2}, {10, 3}, {16, 3}, {17, 4}};
  auto material = std::make_shared<Material>();
  zone.groundMaterial = material;
  for (const Case& c : cases) {
    SCOPED_TRACE("a level of " + std::to_string(c.roadTiles) + " tiles");
    Start();
    Build(c.roadTiles);
    ASSERT_EQ(ground->groundTiles.size(), size_t(c.groundTiles));
    EXPECT_EQ(Ground::instance.Get(), ground);
    for (int i = 0; i < c.groundTiles; ++i) {
      GameObject& t = Tile(i);
      EXPECT_EQ(t.name(), "Ground tile " + std::to_string(i));
      EXPECT_EQ(scene().Find("Ground tile " + std::to_string(i)), &t);
      // The position is the tile's centre. Tile 0 therefore covers z from -22.5 to 92.5, and tile
      // 1, centred on 150, starts at 92.5 without a gap.
      EXPECT_EQ(t.transform().position(), Vec3(-25, kBase, 35 + 115.0f * float(i)));
      EXPECT_EQ(t.transform().rotation(), Quat(1, 0, 0, 0));
      EXPECT_EQ(t.layer(), Ground::kLandLayer);
      // 10 * 10 cells with two triangles each give 200 triangles, and as no vertex is shared
      // between triangles there are 600 of them.
      EXPECT_EQ(MeshOf(i).vertexCount(), 600);
      EXPECT_EQ(MeshOf(i).triangleCount(), 200);
      ASSERT_NE(t.GetComponent<MeshRenderer>(), nullptr);
      EXPECT_EQ(t.GetComponent<MeshRenderer>()->sharedMaterial, material);
    }
    // The name just past the last index must be free, which shows that no extra tile was made and
    // none is left from the case before.
    EXPECT_EQ(scene().Find("Ground tile " + std::to_string(c.groundTiles)), nullptr);
    EXPECT_EQ(ground->meshesForWaterEffect.size(), size_t(c.groundTiles)) << "filled for land tiles too";
  }
}

TEST_F(TerrainFixture, VertexLayoutFollowsTheCellsCorners) {
  Build(4);
  const Mesh& m = MeshOf(0);
  struct Case {
    // The row r runs along z and the column c along x. The six values of k visit the cell's four
    // corners, with the two corners on the diagonal appearing twice (1 and 5, 2 and 4). For (4, 7,
    // 0), x is -57.5 + 7 * 11.5 = 23 and z is -57.5 + 4 * 11.5 = -11.5.
    int r, c, k;
    float x, z;  // local position
  };
  const Case cases[] = {
      {0, 0, 0, -57.5f, -57.5f}, {0, 0, 1, -57.5f, -46.0f}, {0, 0, 2, -46.0f, -57.5f},
      {0, 0, 3, -46.0f, -46.0f}, {0, 0, 4, -46.0f, -57.5f}, {0, 0, 5, -57.5f, -46.0f},
      {4, 7, 0, 23.0f, -11.5f},  {4, 7, 3, 34.5f, 0.0f},    {9, 9, 3, 57.5f, 57.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("cell (" + std::to_string(c.r) + ", " + std::to_string(c.c) + ") vertex " + std::to_string(c.k));
    const Vec3& v = Vertex(0, c.r, c.c, c.k);
    EXPECT_FLOAT_EQ(v.x, c.x);
    EXPECT_FLOAT_EQ(v.z, c.z);
  }
  // Other tests here take the vertices in threes as triangles without looking at the index list,
  // which is right only while index i names vertex i.
  for (size_t i = 0; i < m.triangles().size(); ++i) ASSERT_EQ(m.triangles()[i], i) << "the index list runs 0..599";
  for (size_t t = 0; t < m.triangles().size(); t += 3) {
    // Clockwise seen from above, so the front (and the recomputed normal) faces up.
    const Vec3& a = m.vertices()[t];
    const Vec3& b = m.vertices()[t + 1];
    const Vec3& c = m.vertices()[t + 2];
    // The y of this cross product depends on x and z only, so the heights can't change its sign.
    // For a cell's first triangle, b lies 11.5 further along z and c 11.5 further along x, which
    // gives 11.5 * 11.5 = 132.25.
    ASSERT_GT(glm::cross(b - a, c - a).y, 0) << "triangle " << t / 3;
    const Vec3 n = glm::normalize(glm::cross(b - a, c - a));
    // All three vertices must carry their own face's normal. Vertices shared between triangles
    // could not do this on uneven ground.
    for (size_t i = t; i < t + 3; ++i) ASSERT_NEAR(glm::distance(m.normals()[i], n), 0, 1e-4f) << "flat shaded";
  }
}

// The noise is sampled at world coordinates, tile position plus local vertex, so two tiles agree
// wherever they touch. Sampling local coordinates would repeat the same hills on every tile and
// leave steps at the borders.
TEST_F(TerrainFixture, HeightsComeFromTheNoiseAndMeetAtSharedEdges) {
  struct Case {
    const char* name;
    float noiseScale, maxHeight;
  };
  const Case cases[] = {{"gentle", 0.02f, 6}, {"rough", 0.09f, 25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    Build(10, [&](Ground& g) {
      g.noiseScale = c.noiseScale;
      g.maxHeight = c.maxHeight;
    });
    ASSERT_EQ(ground->groundTiles.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      const Vec3 p = Tile(i).transform().position();
      for (const Vec3& v : MeshOf(i).vertices())
        ASSERT_FLOAT_EQ(v.y, Noise::Perlin((p.x + v.x) * c.noiseScale, (p.z + v.z) * c.noiseScale) * c.maxHeight);
    }
    // For tiles 0 and 1 the shared edge is at z = 92.5, reached as 35 + 57.5 from one side and 150
    // - 57.5 from the other.
    for (int i = 0; i < 2; ++i)
      for (int col = 0; col < 10; ++col) {
        // The top edge of tile i (row 9, vertices on its upper corners) meets the bottom edge of i + 1.
        EXPECT_FLOAT_EQ(Vertex(i, 9, col, 1).y, Vertex(i + 1, 0, col, 0).y);
        EXPECT_FLOAT_EQ(Vertex(i, 9, col, 3).y, Vertex(i + 1, 0, col, 2).y);
      }
    // Within a tile every corner has one height, whichever cell's vertex holds it.
    EXPECT_FLOAT_EQ(Vertex(1, 4, 7, 3).y, Vertex(1, 5, 8, 0).y);
    // This is the corner at column 8, row 5 once more: upper right of cell (4, 7), lower left of
    // (5, 8) and upper left of (4, 8).
    EXPECT_FLOAT_EQ(Vertex(1, 4, 7, 3).y, Vertex(1, 4, 8, 1).y);
  }
}

// Colours depend on heights, so whatever moves the heights must also refresh the colours. Both
// ways are tried, the waves and ClearNoise, and the colours are compared with the vertices as they
// stand afterwards.
TEST_F(TerrainFixture, HeightTintShadesEachTriangleByItsMeanHeight) {
  for (bool water : {false, true}) {
    SCOPED_TRACE(water ? "water, after a few frames of waves" : "land, after a flattening");
    Start();
    Build(4, [&](Ground& g) {
      g.heightTint = 0.4f;
      g.isWater = water;
    });
    if (water) Frames(5);
    else ground->ClearNoise(Bounds({-25, -9, 35}, {20, 0.5f, 20}));
    for (int i = 0; i < 2; ++i) {
      const Mesh& m = MeshOf(i);
      ASSERT_EQ(m.colors().size(), 600u);
      for (size_t t = 0; t < 600; t += 3) {
        const float mean = (m.vertices()[t].y + m.vertices()[t + 1].y + m.vertices()[t + 2].y) / 3;
        // The mean is measured against the default maxHeight of 12 and clamped. With a tint of
        // 0.4, a mean of 12 or more gives 1, a mean of 6 gives 0.8, and a mean of 0 or less gives
        // 0.6.
        const float shade = 1 - 0.4f * (1 - std::clamp(mean / 12.0f, 0.0f, 1.0f));
        for (size_t v = t; v < t + 3; ++v) ASSERT_NEAR(m.colors()[v].r, shade, 1e-5f) << "triangle " << t / 3;
      }
    }
  }
  Start();
  Build(4);
  EXPECT_TRUE(MeshOf(0).colors().empty()) << "no tint, no colours";
}

TEST_F(TerrainFixture, PropCountsStayWithinTheirRange) {
  struct Case {
    const char* name;
    int min, max;
    std::set<int> allowed;
  };
  const Case cases[] = {
      {"none", 0, 0, {0}},
      {"exactly three", 3, 3, {3}},
      {"zero to two", 0, 2, {0, 1, 2}},
      {"two to five", 2, 5, {2, 3, 4, 5}},
      {"min above max places none", 5, 2, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::set<int> seen;
    for (uint32_t seed = 1; seed <= 8; ++seed) {
      Start();
      // Seeding just before the build makes the drawn counts the same on every run, so the check
      // that each count comes up can't fail by chance.
      Random::InitState(seed);
      zone.obstacles = {Prop("rock")};
      zone.minObstacleCount = c.min;
      zone.maxObstacleCount = c.max;
      // The capture has to exist before Build, because the message about a reversed range is
      // logged while the ground is laid.
      LogCapture log;
      Build(16);
      for (int i = 0; i < 3; ++i) {
        int n = int(Props(i).size());
        EXPECT_TRUE(c.allowed.count(n)) << n << " obstacles on tile " << i;
        seen.insert(n);
      }
      if (c.min > c.max) {
        EXPECT_TRUE(log.Contains("none are placed"));
      }
    }
    // Eight seeds with three tiles each give 24 draws per case. Requiring the whole set proves
    // that the upper limit is included: for two to five, a 5 has to turn up. Ranges with one
    // allowed value are already settled by the check on each tile.
    if (c.allowed.size() > 1) {
      EXPECT_EQ(seen, c.allowed) << "every count of the range comes up";
    }
  }
}

TEST_F(TerrainFixture, EmptyPropListsDrawNothing) {
  zone.minObstacleCount = 3;
  zone.maxObstacleCount = 7;
  zone.minAnimalCount = 1;
  zone.maxAnimalCount = 4;
  Random::InitState(42);
  Build(10);
  // The next random number shows whether the build used the generator: one draw inside Build would
  // shift the sequence. The wide range makes an accidental match very unlikely.
  const int next = Random::Range(0, 1 << 30);
  Random::InitState(42);
  EXPECT_EQ(next, Random::Range(0, 1 << 30)) << "no count was drawn for empty obstacle and animal lists";
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Props(i).empty());
}

TEST_F(TerrainFixture, GrassStandsOnARegularGridAtTheBaseHeight) {
  struct Case {
    int n;
    // The second component is the offset along z. The points are the centres of n by n equal
    // squares, with x in the outer loop: for n = 2 the squares are 57.5 wide, so the first centre
    // is at -57.5 + 28.75 = -28.75.
    std::vector<Vec2> offsets;  // from the tile's position, in the order made
  };
  const Case cases[] = {
      {0, {}},
      {1, {{0, 0}}},
      {2, {{-28.75f, -28.75f}, {-28.75f, 28.75f}, {28.75f, -28.75f}, {28.75f, 28.75f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("grassSqrtCount " + std::to_string(c.n));
    Start();
    zone.grass = Prop("grass", 0, 1);
    zone.grassSqrtCount = c.n;
    Build(4);
    for (int i = 0; i < 2; ++i) {
      const Vec3 p = Tile(i).transform().position();
      ASSERT_EQ(Props(i).size(), c.offsets.size());
      for (size_t j = 0; j < c.offsets.size(); ++j) {
        const Vec3 g = Props(i)[j]->transform().position();
        EXPECT_NEAR(g.x, p.x + c.offsets[j].x, 1e-4f);
        EXPECT_FLOAT_EQ(g.y, kBase) << "not on the noise surface";
        EXPECT_NEAR(g.z, p.z + c.offsets[j].y, 1e-4f);
        EXPECT_EQ(Props(i)[j]->transform().rotation(), Quat(1, 0, 0, 0));
      }
    }
  }
}

TEST_F(TerrainFixture, PropsListsKeepThePlacingOrder) {
  zone.obstacles = {Prop("rock")};
  zone.minObstacleCount = zone.maxObstacleCount = 2;
  zone.grass = Prop("grass", 0, 1);
  zone.grassSqrtCount = 1;
  zone.additionalTiles = {Prop("mound", 0, 4)};
  zone.animals = {Prop("goat", 0, 1)};
  zone.minAnimalCount = zone.maxAnimalCount = 1;
  // The extra tile is placed on some tiles only, so the test has to see one at least once. Without
  // this flag it would also pass if none were ever placed.
  bool sawExtra = false;
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    Start();
    Random::InitState(seed);
    Build(16);
    for (int i = 0; i < 3; ++i) {
      const auto& l = Props(i);
      // Two rocks, one grass and one goat make 4, and a mound makes 5. The test must stop here on
      // any other size, since the lines below index into the list.
      ASSERT_TRUE(l.size() == 4 || l.size() == 5);
      // rfind with a start of 0 can match at the front only, so this tests the name's prefix and
      // allows anything after it.
      EXPECT_EQ(l[0]->name().rfind("rock", 0), 0u);
      EXPECT_EQ(l[1]->name().rfind("rock", 0), 0u);
      EXPECT_EQ(l[2]->name().rfind("grass", 0), 0u);
      if (l.size() == 5) {
        sawExtra = true;
        EXPECT_EQ(l[3]->name().rfind("mound", 0), 0u);
        EXPECT_EQ(l[3]->transform().position(), Tile(i).transform().position()) << "at the tile's own place";
      }
      EXPECT_EQ(l.back()->name().rfind("goat", 0), 0u) << "animals come last, after the navigation build";
    }
  }
  EXPECT_TRUE(sawExtra);
}

TEST_F(TerrainFixture, ObstaclesStandOnTheNoiseTiltedToItsSlope) {
  struct Case {
    const char* name;
    float maxHeight;
  };
  const Case cases[] = {{"flat", 0}, {"hills", 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    zone.obstacles = {Prop("rock")};
    zone.minObstacleCount = zone.maxObstacleCount = 12;
    Build(4, [&](Ground& g) { g.maxHeight = c.maxHeight; });
    for (int i = 0; i < 2; ++i)
      for (const auto& r : Props(i)) {
        const Vec3 p = r->transform().position();
        EXPECT_NEAR(p.y, kBase + ground->Height(p.x, p.z), 1e-4f);
        // The slope is a central difference: the heights 0.01 to either side, divided by the 0.02
        // between them. A surface with slopes dx and dz has the upward normal (-dx, 1, -dz) before
        // normalising.
        const float dx = (ground->Height(p.x + 0.01f, p.z) - ground->Height(p.x - 0.01f, p.z)) / 0.02f;
        const float dz = (ground->Height(p.x, p.z + 0.01f) - ground->Height(p.x, p.z - 0.01f)) / 0.02f;
        const Vec3 normal = glm::normalize(Vec3(-dx, 1, -dz));
        const Vec3 up = r->transform().up();
        // The tilt about z, then about x, stands the prop along the surface normal (exactly on a
        // slope across one axis, nearly so across both).
        EXPECT_NEAR(glm::dot(up, normal), 1, 0.02f) << r->name();
        // Without hills the slope is zero and no tilt may remain, so the bound is much tighter
        // here. The tolerance of 0.02 on the dot product above would let about 11 degrees pass.
        if (c.maxHeight == 0) {
          EXPECT_NEAR(glm::distance(up, kUp), 0, 1e-5f);
        }
      }
  }
}

TEST_F(TerrainFixture, WaterRollsEveryFrameAndPropsFloatUpright) {
  zone.obstacles = {Prop("buoy")};
  zone.minObstacleCount = zone.maxObstacleCount = 5;
  Build(4, [&](Ground& g) { g.isWater = true; });
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(Tile(i).layer(), 0) << "water tiles stay on the default layer";
    for (const auto& p : Props(i)) {
      EXPECT_FLOAT_EQ(p->transform().position().y, kBase);
      EXPECT_NEAR(glm::distance(p->transform().up(), kUp), 0, 1e-5f) << "turned about the vertical only";
    }
  }
  auto before = Heights();
  for (int frames : {1, 10, 40}) {
    SCOPED_TRACE(std::to_string(frames) + " frames on");
    Frames(frames);
    // The time is read after the last frame and no frame runs before the comparison, so it is the
    // time the surface was last computed with. The waves come from adding it to both noise
    // coordinates, which slides the noise diagonally under fixed vertices.
    const float t = Time::time();
    for (int i = 0; i < 2; ++i) {
      const Vec3 p = Tile(i).transform().position();
      for (const Vec3& v : MeshOf(i).vertices())
        ASSERT_FLOAT_EQ(v.y, Noise::Perlin((p.x + t + v.x) * 0.03f, (p.z + t + v.z) * 0.03f) * 12);
    }
    auto now = Heights();
    EXPECT_NE(now, before) << "the surface moved";
    // Each round compares with the one before, not with the start, so a surface that stopped
    // moving after the first frame would be noticed.
    before = now;
  }
}

TEST_F(TerrainFixture, ALocationCanMakeTheGroundWater) {
  for (bool named : {true, false}) {
    SCOPED_TRACE(named ? "settings for the level's location" : "settings for another location");
    Start();
    Build(4, [&](Ground& g) {
      GroundSettings lake;
      // The settings apply only if they point to the very zone of the level. A freshly made Zone
      // is another object, so its entry must be passed over and the ground stays land with the
      // default height of 12.
      lake.location = named ? location : std::make_shared<Zone>();
      lake.isWater = true;
      lake.noiseScale = 0.1f;
      lake.maxHeight = 2;
      g.locations.push_back(lake);
    });
    EXPECT_EQ(ground->isWater, named);
    EXPECT_FLOAT_EQ(ground->maxHeight, named ? 2.0f : 12.0f);
    EXPECT_EQ(Tile(0).layer(), named ? 0 : Ground::kLandLayer);
  }
}

// --- ClearNoise --------------------------------------------------------------------

struct ClearCase {
  const char* name;
  int tile;       // the tile the box is described from
  Vec3 min, max;  // in that tile's local frame
  // Per tile, the vertices (r, c, k) that must take the box's bottom; all others keep their height.
  std::vector<std::vector<std::array<int, 3>>> flattened;
};

// The vertices of a tile that lie on the corners of cell (r, c), which may lie outside the
// tile (24 for a cell inside it; the shared edge only for a cell just beyond it).
std::vector<std::array<int, 3>> CornerVertices(int r, int c) {
  // Column and row offsets of the corner that vertex k stands on, in the order the layout test
  // checks. Both must change together with the mesh's vertex order.
  static constexpr int kc[6] = {0, 0, 1, 1, 1, 0}, kr[6] = {0, 1, 0, 1, 0, 1};
  std::vector<std::array<int, 3>> out;
  for (int rr = 0; rr < 10; ++rr)
    for (int cc = 0; cc < 10; ++cc)
      for (int k = 0; k < 6; ++k) {
        int gc = cc + kc[k], gr = rr + kr[k];
        // Comparing grid corners and not cells also catches the neighbours' vertices. Each of the
        // four corners of cell (4, 7) is held by 6 vertices, 24 in all. For cell (10, 2) only the
        // upper corners of row 9 match, 3 at each of two corners, so 6.
        if (gc >= c && gc <= c + 1 && gr >= r && gr <= r + 1) out.push_back({rr, cc, k});
      }
  return out;
}

TEST_F(TerrainFixture, ClearNoiseFlattensTheCellsUnderTheBoxAcrossBorders) {
  // Cell (r, c) of a tile spans x from -57.5 + 11.5 c (and z likewise from r), tile-local.
  auto cellMin = [](int i) { return -57.5f + 11.5f * float(i); };
  const std::vector<std::array<int, 3>> none;
  // Rows outside 0 to 9 are meaningful here: row 10 of a tile is row 0 of the next one, and yields
  // just the shared top edge that has to follow its neighbour. Cells side by side list their
  // common corners twice, which the set built below absorbs.
  auto cells = [&](std::initializer_list<std::pair<int, int>> rc) {
    std::vector<std::array<int, 3>> out;
    for (auto [r, c] : rc)
      for (auto v : CornerVertices(r, c)) out.push_back(v);
    return out;
  };
  const float bottom = -3;  // tile-local: the flattened cells end up at the box's bottom
  const ClearCase cases[] = {
      {"inside cell (4, 7): its 24 vertices", 1, {cellMin(7) + 1, bottom, cellMin(4) + 1},
       {cellMin(7) + 3, 2, cellMin(4) + 3}, {none, cells({{4, 7}}), none}},
      {"row 0 of the first tile changes only the first tile", 0, {cellMin(2) + 1, bottom, -57},
       {cellMin(3) + 2, 2, -50}, {cells({{0, 2}, {0, 3}}), none, none}},
      {"row 0 of the second tile also sets the top edge of the first", 1, {cellMin(2) + 1, bottom, -57},
       {cellMin(3) + 2, 2, -50}, {cells({{10, 2}, {10, 3}}), cells({{0, 2}, {0, 3}}), none}},
      {"a box over the border flattens both sides", 0, {cellMin(5) + 1, bottom, 50}, {cellMin(5) + 2, 2, 64},
       {cells({{9, 5}}), cells({{0, 5}}), none}},
      {"columns -2..1 flatten columns 0 and 1 only, never wrapping into the row before", 1,
       {cellMin(-2) + 1, bottom, cellMin(4) + 1}, {cellMin(1) + 1, 2, cellMin(4) + 2},
       {none, cells({{4, 0}, {4, 1}}), none}},
      {"a box edge on a whole negative cell coordinate flattens no cell beyond it", 1,
       {cellMin(3) + 1, bottom, -115}, {cellMin(3) + 2, 2, 5},
       {cells({{5, 3}, {6, 3}, {7, 3}, {8, 3}, {9, 3}}), cells({{0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}}),
        none}},
  };
  for (const ClearCase& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    Build(10);
    const auto before = Heights();
    const Vec3 p = Tile(c.tile).transform().position();
    // The box is moved to world space, and ClearNoise must bring its bottom back to tile-local
    // heights. In the last case the box starts at local z -115, which is row (-115 + 57.5) / 11.5
    // = -5 exactly, or row 5 of tile 0. Row 4 must therefore stay as it was.
    ground->ClearNoise(Bounds::FromMinMax(p + c.min, p + c.max));
    const auto after = Heights();
    for (int t = 0; t < 3; ++t) {
      std::set<int> expect;
      // Vertices are stored row by row, six to a cell: (4, 7, 3) is number 47 * 6 + 3 = 285.
      // Column -2 of row 4 would come out as cell 38, which is (3, 8), and that is the wrapping
      // one case guards against.
      for (auto [r, col, k] : c.flattened[size_t(t)]) expect.insert((r * 10 + col) * 6 + k);
      for (int v = 0; v < 600; ++v) {
        if (expect.count(v))
          ASSERT_NEAR(after[size_t(t)][size_t(v)], bottom, 1e-4f) << "tile " << t << " vertex " << v;
        else
          ASSERT_EQ(after[size_t(t)][size_t(v)], before[size_t(t)][size_t(v)]) << "tile " << t << " vertex " << v;
      }
    }
    // Normals follow the new heights.
    const Mesh& m = MeshOf(c.tile);
    // The first vertex of each triangle is enough, as the three share one flat normal. Triangles
    // beside the box are included, because a moved corner tilts them too.
    for (size_t v = 0; v < 600; v += 3) {
      const Vec3 n = glm::normalize(glm::cross(m.vertices()[v + 1] - m.vertices()[v], m.vertices()[v + 2] - m.vertices()[v]));
      ASSERT_NEAR(glm::distance(m.normals()[v], n), 0, 1e-4f);
    }
  }
}

TEST_F(TerrainFixture, ClearNoiseAwayFromEveryTileOrOnAnEvenSplitPicksAsTheRulesSay) {
  Build(10);
  auto before = Heights();
  // The second argument of Bounds is the half size. The centre is at z = 323.5, which is 58.5 from
  // the last tile's centre at 265 and so just out of reach.
  ground->ClearNoise(Bounds({-25, -5, 35 + 115 * 2 + 57.5f + 1}, {3, 3, 3}));
  EXPECT_EQ(Heights(), before) << "more than 57.5 from every tile";
  // The values are far beyond the range of an int, so cell numbers must not be formed from them
  // unchecked. Here the centre is away from every tile and nothing may change.
  ground->ClearNoise(Bounds({-25, -5, 2e30f}, {1e30f, 3, 1e30f}));
  EXPECT_EQ(Heights(), before);
  ground->ClearNoise(Bounds({-25, -5, 150}, {1e30f, 3, 1e30f}));  // huge, but costs no more than a tile
  const auto huge = Heights();
  // The centre, z = 150, is that of tile 1, so all of that tile is covered. The box's bottom is -5
  // - 3 = -8, and -8 + 9.72 = 1.72 in the tile's frame.
  for (float h : huge[1]) EXPECT_NEAR(h, 1.72f, 1e-4f);
  // The huge box has flattened the ground, so a new one and a new snapshot are needed before the
  // next comparison.
  Start();
  Build(10);
  before = Heights();
  // Centre exactly between tiles 0 and 1: the first of the two takes it.
  ground->ClearNoise(Bounds({-25, -5, 92.5f}, {2, 3, 2}));
  auto after = Heights();
  EXPECT_NE(after[0], before[0]);
  // This vertex lies on the border itself, at x = -25 and z = 92.5, which is 57.5 from both
  // centres and inside the box.
  EXPECT_FLOAT_EQ(Vertex(0, 9, 5, 1).y, -8 - kBase);
}

// --- DeleteObstacle ----------------------------------------------------------------

TEST_F(TerrainFixture, DeleteObstacleFindsThePropFromAnyOfItsParts) {
  // A patch at each tile's centre whose collider reaches 60 units forward, over the border.
  zone.grass = Prefab("patch.json", R"({"name": "Patch", "components": [{"type": "MeshFilter", "primitive": "box"}],
    "children": [{"name": "Reach", "position": [0, 0, 60], "components": [{"type": "BoxCollider", "isTrigger": true}]},
                 {"name": "Edge", "position": [0, 0, 57.5], "components": [{"type": "BoxCollider", "isTrigger": true}]}]})");
  // One grass prop per tile stands at the tile's centre. The Reach collider of tile 0's patch is
  // then at z = 95, nearer to tile 1's centre, so looking only at the tile nearest to the part
  // would miss its owner.
  zone.grassSqrtCount = 1;
  struct Case {
    const char* name;
    // Picks the object to hand to DeleteObstacle, and may move the patch first. It can return
    // null.
    std::function<GameObject*(GameObject& patch)> part;
    bool removes;
  };
  const Case cases[] = {
      {"the prop itself", [](GameObject& p) { return &p; }, true},
      {"a collider exactly on the border", [](GameObject& p) { return &p.transform().Find("Edge")->gameObject(); }, true},
      {"a collider reaching over the border", [](GameObject& p) { return &p.transform().Find("Reach")->gameObject(); }, true},
      {"a prop moved exactly onto the border", [](GameObject& p) {
         p.transform().SetPosition(p.transform().position() + Vec3(0, 0, 57.5f));
         return &p;
       }, true},
      {"an object that belongs to no prop", [this](GameObject&) { return scene().CreateObject("Stranger"); }, false},
      {"nothing", [](GameObject&) { return static_cast<GameObject*>(nullptr); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    Build(4);
    // The reference is still used after the removal. That works because the prop goes back to the
    // pool, where it is inactive but not destroyed.
    GameObject& patch = *Props(0).front();
    GameObject* part = c.part(patch);
    Ground::DeleteObstacle(part);
    EXPECT_EQ(patch.activeSelf(), !c.removes) << "given back to the pool";
    EXPECT_EQ(Props(0).size(), c.removes ? 0u : 1u);
    EXPECT_EQ(Props(1).size(), 1u) << "the next tile keeps its own";
    EXPECT_TRUE(Props(1).front()->activeSelf());
    if (c.removes) {
      Ground::DeleteObstacle(part);  // a second call finds nothing
      EXPECT_EQ(Props(0).size(), 0u);
      EXPECT_TRUE(Props(1).front()->activeSelf());
    }
  }
}

TEST_F(TerrainFixture, APropHandedOutAgainIsListedOnce) {
  zone.grass = Prop("grass", 0, 1);
  zone.grassSqrtCount = 1;
  Build(4);
  // The plain pointer is kept because the list entry it comes from is gone after DeleteObstacle.
  GameObject* first = Props(0).front().Get();
  PoolManager::Erase(first);  // given back by someone else: it stays listed, as the ground never knew
  EXPECT_EQ(Props(0).size(), 1u);
  // The prop is already inactive in the pool. The call must still drop the stale entry, and must
  // not switch the prop on again.
  Ground::DeleteObstacle(first);
  EXPECT_TRUE(Props(0).empty());
  EXPECT_FALSE(first->activeSelf());
}

// --- lifetime and navigation ------------------------------------------------------

TEST_F(TerrainFixture, AnimalsStandOnTheFreshNavigationMesh) {
  zone.animals = {Prop("goat", 0, 1)};
  zone.minAnimalCount = zone.maxAnimalCount = 3;
  Build(10, [](Ground& g) { g.maxHeight = 4; });
  NavMeshSurface& nav = *ground->navMeshSurface;
  ASSERT_TRUE(nav.hasData());
  // One build for the whole ground of the load; a build with nothing changed redoes nothing.
  EXPECT_EQ(nav.tilesBuiltLastTime(), nav.tileCount()) << "the load's one build covers every tile";
  // A second build without any change must find all its tiles up to date. The count of the load's
  // build has to be read before this call, which overwrites it.
  nav.BuildNavMesh();
  EXPECT_EQ(nav.tilesBuiltLastTime(), 0) << "nothing changed, nothing rebuilt";
  Frames(1);
  for (int i = 0; i < 3; ++i)
    for (const auto& a : Props(i)) {
      NavMeshHit hit;
      // An animal passes if walkable mesh lies within 3 units of it, so it need not stand exactly
      // on the surface.
      EXPECT_TRUE(NavMesh::SamplePosition(a->transform().position(), 3, hit)) << a->name();
    }
}

TEST_F(TerrainFixture, TerrainMeshesGoWithTheirScene) {
  zone.grass = Prop("grass", 0, 1);
  zone.grassSqrtCount = 2;
  Build(10);
  // A weak pointer watches the mesh without keeping it alive. A shared one would be an owner
  // itself, and the mesh could never expire.
  std::weak_ptr<Mesh> mesh = ground->meshesForWaterEffect.front().first;
  Frames(2);
  engine->NewScene("Next");
  EXPECT_TRUE(mesh.expired());
  EXPECT_FALSE(Ground::instance);
  Ground::DeleteObstacle(scene().CreateObject("x"));  // no ground: nothing happens
  Frames(2);
}

TEST_F(TerrainFixture, AGroundWithoutALevelOrSurfaceLaysWhatItCan) {
  LogCapture log;
  GameObject* o = scene().CreateObject("Lonely");
  // The ground lays its tiles while the component is being added, so the results can be checked at
  // once, without running a frame.
  o->AddComponent<Ground>();
  EXPECT_TRUE(log.Contains("no LevelManager"));
  EXPECT_TRUE(o->GetComponent<Ground>()->groundTiles.empty());
  Start();
  auto level = std::make_shared<LevelInfo>();
  level->tiles.resize(4);
  // The level manager has to be there before the Ground is added, since the ground reads the level
  // at that moment. Four road tiles need 144 units, hence two ground tiles, and these are laid
  // even without a navigation surface.
  Make<LevelManager>("LevelManager", [&](LevelManager& m) { m.levels = {level}; });
  Ground& g = scene().CreateObject("Ground")->AddComponent<Ground>();
  EXPECT_EQ(g.groundTiles.size(), 2u);
  EXPECT_TRUE(log.Contains("no NavMeshSurface"));
}

}  // namespace
