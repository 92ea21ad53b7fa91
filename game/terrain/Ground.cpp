#include "game/terrain/Ground.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Noise.h"
#include "engine/core/Random.h"
#include "engine/data/RecordCodec.h"
#include "engine/data/Template.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "game/core/ExtensionMethods.h"
#include "game/core/GameCreationOrder.h"
#include "game/core/PoolManager.h"
#include "game/level/LevelManager.h"
#include "game/level/Zone.h"
#include "game/road/Road.h"

namespace cw {

namespace {

// Corner of a cell's vertex k, as (column offset, row offset).
constexpr int kCornerColumn[Ground::kVerticesPerCell] = {0, 0, 1, 1, 1, 0};
// Read in threes with the columns above, this gives (0,0) (0,1) (1,0) and (1,1) (1,0) (0,1): two
// triangles sharing a diagonal and wound the same way, so both face the same side.
constexpr int kCornerRow[Ground::kVerticesPerCell] = {0, 1, 0, 1, 0, 1};

double NowMs() {
  using namespace std::chrono;
  // A steady clock never steps back, so the differences taken in Awake cannot be negative.
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// The cell a world coordinate p falls in along one axis of a tile at q (may lie outside 0..9).
int CellIndex(float p, float q) {
  // The tile's centre gives 5, its low edge 0 and its high edge 10, which is already the first
  // cell beyond it.
  const float u = ((p - q) / Ground::kTileSize + 0.5f) * static_cast<float>(Ground::kCells);
  // The clamp comes first because converting a float outside int's range is undefined. floor keeps
  // -0.3 in cell -1, where a plain cast would move it into cell 0.
  return static_cast<int>(std::floor(std::clamp(u, -1e6f, 1e6f)));
}

void Span(int from, int to, std::vector<int>& out) {
  out.clear();
  for (int i = from; i <= to; ++i) out.push_back(i);
}

}  // namespace

// --- build -------------------------------------------------------------------------

void Ground::Awake() {
  navMeshSurface = GetComponent<NavMeshSurface>();
  instance = this;
  if (!LevelManager::instance) {
    Log::Error("Ground on \"" + gameObject().name() + "\": no LevelManager in the scene; no ground is laid");
    return;
  }
  const LevelInfo& level = LevelManager::CurrentLevel();
  static const Zone kNoZone;
  const Zone& zone = level.location ? *level.location : kNoZone;
  if (!level.location) Log::Warn("Ground: the current level has no location; the ground is bare");
  for (const GroundSettings& s : locations)
    if (s.location && s.location == level.location) {
      isWater = s.isWater;
      noiseScale = s.noiseScale;
      maxHeight = s.maxHeight;
      heightTint = s.heightTint;
      ravineDepth = s.ravineDepth;
      ravineHalfWidth = s.ravineHalfWidth;
      ravineWallWidth = s.ravineWallWidth;
      break;
    }
  if (!navMeshSurface) Log::Warn("Ground on \"" + gameObject().name() + "\": no NavMeshSurface beside it; animals stand still");

  buildTimes_ = {};
  Road::KeepStartAwake(scene());
  const int count = level.groundTileCount();
  for (int i = 0; i < count; ++i) {
    double t0 = NowMs();
    SpawnTileAtLastPosition();
    GameObject& tile = *groundTiles.back();
    double t1 = NowMs();
    SpawnPropsAtLastTile(zone.obstacles, zone.minObstacleCount, zone.maxObstacleCount);
    if (zone.grass && zone.grassSqrtCount > 0) {
      const int n = zone.grassSqrtCount;
      const float s = kTileSize / static_cast<float>(n);
      const Vec3 p = tile.transform().position();
      for (int j = 0; j < n; ++j)
        for (int k = 0; k < n; ++k) {
          Vec3 at{p.x - kHalfTile + s * (static_cast<float>(j) + 0.5f), p.y,
                  p.z - kHalfTile + s * (static_cast<float>(k) + 0.5f)};
          // Grass stands at the ground level; in a ravine, on its floor and walls.
          if (ravineDepth > 0 && !isWater) at.y += std::min(0.0f, Height(at.x, at.z));
          Register(tile, *PoolManager::Create(*zone.grass, at));
        }
    }
    if (!zone.additionalTiles.empty() && Random::Range(0, 2) == 0)
      SpawnAdditionalAtLastTile(ExtensionMethods::Random(zone.additionalTiles).get());
    // Animals find their place on the navigation mesh once they first move, after it is built.
    SpawnPropsAtLastTile(zone.animals, zone.minAnimalCount, zone.maxAnimalCount);
    double t2 = NowMs();
    buildTimes_.meshMs += t1 - t0;
    buildTimes_.propsMs += t2 - t1;
  }
  // One build for all the tiles of the load: each build looks at the whole ground.
  double t0 = NowMs();
  if (NavMeshSurface* nav = navMeshSurface.Get()) nav->BuildNavMesh();
  buildTimes_.navMs += NowMs() - t0;
}

void Ground::SpawnTileAtLastPosition() {
  Vec3 position = LevelInfo::groundOffset;
  // Searches back from the newest tile for one that still exists. The new tile goes one kTileSize
  // beyond it, or to groundOffset when there is none.
  for (auto it = groundTiles.rbegin(); it != groundTiles.rend(); ++it)
    if (GameObject* last = it->Get()) {
      position = last->transform().position() + Vec3(0, 0, kTileSize);
      break;
    }
  GameObject* tile = SpawnTileAtPosition(position);
  groundTiles.emplace_back(tile);
  if (!isWater) tile->SetLayer(kLandLayer);
}

GameObject* Ground::SpawnTileAtPosition(const Vec3& position) {
  // The tile is not in the list yet, so the names count from 0.
  GameObject* tile = scene().CreateObject("Ground tile " + std::to_string(groundTiles.size()));
  std::shared_ptr<Mesh> mesh = CreateCustomPlane(kCells);
  SetVertices(*mesh, position);
  // The wave list gets the same shared pointer as the filter, so Update reaches the mesh without
  // going through the tile object.
  meshesForWaterEffect.emplace_back(mesh, position);
  tile->AddComponent<MeshFilter>().SetMesh(mesh);
  tile->transform().SetPosition(position);
  auto& renderer = tile->AddComponent<MeshRenderer>();
  if (LevelManager::instance)
    if (const auto& zone = LevelManager::CurrentLevel().location) renderer.SetSharedMaterial(zone->groundMaterial);
  return tile;
}

std::shared_ptr<Mesh> Ground::CreateCustomPlane(int size) {
  size = std::max(size, 1);
  // Subtracting half the cell count centres the plane on its object: with size 10, column 0 starts
  // at -5 cells and column 9 ends at +5.
  const float cell = kTileSize / static_cast<float>(size);
  const float half = static_cast<float>(size) * 0.5f;
  std::vector<Vec3> vertices;
  vertices.reserve(static_cast<size_t>(size * size * kVerticesPerCell));
  // Cells are stored row by row with six vertices of their own, so vertex k of cell (r, c) has
  // index (r * size + c) * 6 + k. The flattening SetVertices computes its indices from this
  // layout, so the two must change together.
  for (int r = 0; r < size; ++r)
    for (int c = 0; c < size; ++c)
      for (int k = 0; k < kVerticesPerCell; ++k)
        vertices.emplace_back((static_cast<float>(c + kCornerColumn[k]) - half) * cell, 0.0f,
                              (static_cast<float>(r + kCornerRow[k]) - half) * cell);
  std::vector<uint32_t> triangles(vertices.size());
  // No vertex is shared between triangles, so the index list just counts up; this lets each
  // triangle carry its own shade.
  for (size_t i = 0; i < triangles.size(); ++i) triangles[i] = static_cast<uint32_t>(i);
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "Ground tile";
  std::vector<Vec3> normals(vertices.size(), kUp);
  mesh->SetVertices(std::move(vertices));
  mesh->SetTriangles(std::move(triangles));
  mesh->SetNormals(std::move(normals));
  return mesh;
}

float Ground::Height(float x, float z) const {
  const float hills = Noise::Perlin(x * noiseScale, z * noiseScale) * maxHeight;
  if (ravineDepth <= 0) return hills;
  const float out = std::clamp((std::abs(x) - ravineHalfWidth) / std::max(ravineWallWidth, 1e-3f), 0.0f, 1.0f);
  const float wall = out * out * (3 - 2 * out);
  return -ravineDepth + (hills + ravineDepth) * wall;
}

// Water rewrites its tiles every frame: in place, so nothing is allocated, and on a tile's plane
// each grid corner (shared by up to six vertices of its flat-shaded cells) is worked out once.
Mesh& Ground::SetVertices(Mesh& mesh, const Vec3& offset) const {
  constexpr size_t kSide = kCells + 1;
  Mesh::Arrays a = mesh.BeginRewrite();
  std::vector<Vec3>& v = a.vertices;
  if (v.size() == static_cast<size_t>(kCells * kCells * kVerticesPerCell)) {
    std::array<float, kSide * kSide> height{};
    std::array<bool, kSide * kSide> known{};
    for (size_t i = 0; i < v.size(); ++i) {
      const size_t cell = i / kVerticesPerCell, k = i % kVerticesPerCell;
      const size_t corner = (cell / kCells + kCornerRow[k]) * kSide + cell % kCells + kCornerColumn[k];
      if (!known[corner]) {
        height[corner] = Height(offset.x + v[i].x, offset.z + v[i].z);
        known[corner] = true;
      }
      v[i].y = height[corner];
    }
  } else {
    for (Vec3& p : v) p.y = Height(offset.x + p.x, offset.z + p.z);
  }
  mesh.EndRewrite();
  mesh.RecalculateNormals();
  Tint(mesh);
  return mesh;
}

void Ground::Tint(Mesh& mesh) const {
  if (heightTint <= 0) return;
  Mesh::Arrays a = mesh.BeginRewrite();
  const auto& v = a.vertices;
  a.colors.assign(v.size(), Color());
  const float range = std::max(maxHeight, 1e-3f);
  for (size_t t = 0; t + 2 < v.size(); t += 3) {
    const float y = (v[t].y + v[t + 1].y + v[t + 2].y) / 3.0f;
    // With a ravine the shades run from its floor to the highest hill, and below the ground
    // level they darken on with depth, so the walls read as falling away.
    const float floor = ravineDepth > 0 ? ravineDepth : 0.0f;
    float f = 1.0f - heightTint * (1.0f - Clamp01((y + floor) / (range + floor)));
    if (y < 0 && floor > 0) f *= 1.0f - kRavineShade * Clamp01(-y / floor);
    a.colors[t] = a.colors[t + 1] = a.colors[t + 2] = Color(f, f, f, 1);
  }
  mesh.EndRewrite();
}

Ground::PropList& Ground::SpawnPropsAtLastTile(const TemplateList& props, int minCount, int maxCount) {
  GameObject& tile = *groundTiles.back();
  PropList& list = propsOnParticularTile[Ref<GameObject>(&tile).Key()];
  if (props.empty()) return list;
  if (minCount > maxCount) {
    if (!countsReported_) {
      countsReported_ = true;
      Log::Warn("Ground: a location asks for at least " + std::to_string(minCount) + " and at most " +
                std::to_string(maxCount) + " props per tile; none are placed");
    }
    return list;
  }
  const Vec3 p = tile.transform().position();
  // The count is bounded afresh before every placement, which favours small counts.
  for (int placed = 0; placed < Random::Range(minCount, SaturatingAdd(maxCount, 1)); ++placed) {
    const float x = p.x + Random::Range(-kHalfTile, kHalfTile);
    const float z = p.z + Random::Range(-kHalfTile, kHalfTile);
    const Quat yaw = AngleAxis(static_cast<float>(Random::Range(0, 360)), kUp);
    Vec3 at{x, p.y, z};
    Quat rotation = yaw;
    if (!isWater) {
      const float ax = std::atan2(Height(x + kSlopeProbe, z) - Height(x - kSlopeProbe, z), 2 * kSlopeProbe);
      const float az = std::atan2(Height(x, z + kSlopeProbe) - Height(x, z - kSlopeProbe), 2 * kSlopeProbe);
      rotation = QuatFromEuler({-az * kDegreesPerRadian, 0.0f, ax * kDegreesPerRadian}) * yaw;
      at.y += Height(x, z);
    }
    const std::shared_ptr<const Template> pick = ExtensionMethods::Random(props);
    if (!pick) continue;  // an unset entry places nothing
    Register(tile, *PoolManager::Create(*pick, at, rotation));
  }
  return list;
}

void Ground::SpawnAdditionalAtLastTile(const Template* addtitionalTile) {
  if (!addtitionalTile) return;
  GameObject& tile = *groundTiles.back();
  Register(tile, *PoolManager::Create(*addtitionalTile, tile.transform().position()));
}

void Ground::Register(const GameObject& tile, GameObject& prop) {
  const uint64_t tileKey = Ref<GameObject>(const_cast<GameObject*>(&tile)).Key();
  const uint64_t propKey = Ref<GameObject>(&prop).Key();
  // A pooled object handed out again (after another component gave it back) is listed once.
  if (auto it = propTiles_.find(propKey); it != propTiles_.end()) {
    auto& old = propsOnParticularTile[it->second];
    std::erase_if(old, [&](const Ref<GameObject>& r) { return r.Key() == propKey; });
  }
  propsOnParticularTile[tileKey].emplace_back(&prop);
  propTiles_[propKey] = tileKey;
  // A prop sleeps with the stretch of ground it stands on while play is far from it.
  scene().bands().Assign(prop, prop.transform().position().z);
}

const std::vector<Ref<GameObject>>* Ground::PropsOn(const GameObject& tile) const {
  // Uses find because operator[] would add an empty entry for an unknown tile.
  auto it = propsOnParticularTile.find(Ref<GameObject>(const_cast<GameObject*>(&tile)).Key());
  return it == propsOnParticularTile.end() ? nullptr : &it->second;
}

Mesh* Ground::TileMesh(const GameObject& tile) {
  MeshFilter* f = tile.GetComponent<MeshFilter>();
  return f ? f->sharedMesh().get() : nullptr;
}

// --- waves -------------------------------------------------------------------------

void Ground::Update() {
  if (!isWater) return;
  const float t = Time::time();
  // Water far from play is not seen: its waves wait until it wakes.
  const ActivityBands& bands = scene().bands();
  for (auto& [mesh, position] : meshesForWaterEffect)
    if (bands.IsAwake(position.z - kHalfTile) || bands.IsAwake(position.z + kHalfTile)) SetVertices(*mesh, position + Vec3(t, t, t));
}

// --- requests of the ground cleaners ------------------------------------------------

void Ground::DeleteObstacle(GameObject* requestedObject) {
  Ground* g = instance.Get();
  if (!g || !requestedObject) return;
  // The nearest registered prop at or above the object: a collider that reaches over a tile
  // border, or a prop standing exactly on one, still leads to its own prop.
  for (GameObject* o = requestedObject; o; o = o->parent()) {
    auto it = g->propTiles_.find(Ref<GameObject>(o).Key());
    if (it == g->propTiles_.end()) continue;
    // The key is copied and the list cleaned first, because erasing the map entry invalidates the
    // iterator both come from.
    const uint64_t key = it->first;
    auto& list = g->propsOnParticularTile[it->second];
    std::erase_if(list, [&](const Ref<GameObject>& r) { return r.Key() == key; });
    g->propTiles_.erase(it);
    // Comes last, so the prop is already out of both maps when the pool takes it back.
    PoolManager::Erase(o);
    return;
  }
}

std::list<Ref<GameObject>>::iterator Ground::TileOf(const Mesh& mesh) {
  // Tiles are told apart by mesh address; end() means that the mesh belongs to no living tile.
  for (auto it = groundTiles.begin(); it != groundTiles.end(); ++it)
    if (GameObject* t = it->Get(); t && TileMesh(*t) == &mesh) return it;
  return groundTiles.end();
}

void Ground::ClearNoise(const Bounds& bounds) {
  const Vec3 lo = bounds.min(), hi = bounds.max();
  for (float f : {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z})
    if (!std::isfinite(f)) return;
  GameObject* tile = nullptr;
  for (const Ref<GameObject>& r : groundTiles)
    if (GameObject* t = r.Get(); t && std::abs(t->transform().position().z - bounds.center.z) <= kHalfTile) {
      tile = t;
      break;
    }
  Mesh* mesh = tile ? TileMesh(*tile) : nullptr;
  if (!mesh) return;
  const Vec3 q = tile->transform().position();
  // Columns outside the tile are skipped, and rows further out than one tile touch no vertex of
  // this tile or its neighbours: leaving them out changes nothing, and a huge box costs no more.
  const int x0 = std::max(CellIndex(lo.x, q.x), 0), x1 = std::min(CellIndex(hi.x, q.x), kCells - 1);
  const int z0 = std::max(CellIndex(lo.z, q.z), -kCells - 1), z1 = std::min(CellIndex(hi.z, q.z), 2 * kCells);
  const float y = lo.y - LevelInfo::groundOffset.y;  // the bottom of the box, above the tiles' base
  Span(z0, z1, clearRows_);
  Span(x0, x1, clearColumns_);
  SetVertices(*mesh, y, clearRows_, clearColumns_, true);
}

Mesh& Ground::SetVertices(Mesh& mesh, float y, const std::vector<int>& rows, const std::vector<int>& columns,
                          bool canRecource) {
  Mesh::Arrays a = mesh.BeginRewrite();
  std::vector<Vec3>& v = a.vertices;
  const auto inside = [](int i) { return i >= 0 && i < kCells; };
  for (int r : rows) {
    bool neighboursDone = false;
    for (int c : columns) {
      if (!inside(c)) continue;
      if (canRecource && !neighboursDone) {
        // The same for every column of the row: once per row is enough.
        neighboursDone = true;
        auto self = TileOf(mesh);
        if (self != groundTiles.end()) {
          if (r <= 0 && self != groundTiles.begin())
            if (GameObject* prev = std::prev(self)->Get())
              if (Mesh* m = TileMesh(*prev)) {
                neighbourRow_.assign(1, r + kCells);
                SetVertices(*m, y, neighbourRow_, columns, false);
              }
          if (r >= kCells - 1 && std::next(self) != groundTiles.end())
            if (GameObject* next = std::next(self)->Get())
              if (Mesh* m = TileMesh(*next)) {
                neighbourRow_.assign(1, r - kCells);
                SetVertices(*m, y, neighbourRow_, columns, false);
              }
        }
      }
      // Every vertex of this tile on one of the cell's four corners, in the cell and its eight
      // neighbours; only cells of this tile are written, so a column never wraps into another row.
      for (int rr = r - 1; rr <= r + 1; ++rr)
        for (int cc = c - 1; cc <= c + 1; ++cc) {
          if (!inside(rr) || !inside(cc)) continue;
          for (int k = 0; k < kVerticesPerCell; ++k) {
            const int gc = cc + kCornerColumn[k], gr = rr + kCornerRow[k];
            const int idx = (rr * kCells + cc) * kVerticesPerCell + k;
            // Ground already below the box (a ravine's floor) stays where it is: clearing only
            // ever lowers, so a fall off the road drops into the ravine, not onto a raised strip.
            if (gc >= c && gc <= c + 1 && gr >= r && gr <= r + 1 && (ravineDepth <= 0 || v[idx].y > y)) SetY(v, idx, y);
          }
        }
    }
  }
  mesh.EndRewrite();
  mesh.RecalculateNormals();
  Tint(mesh);
  return mesh;
}

void Ground::SetY(std::vector<Vec3>& vertices, int idx, float value) {
  // An index outside the mesh is skipped without notice, which protects against a mesh with fewer
  // cells than kCells.
  if (idx >= 0 && idx < static_cast<int>(vertices.size())) vertices[static_cast<size_t>(idx)].y = value;
}

// --- description --------------------------------------------------------------------

void GroundSettings::Describe(TypeBuilder<GroundSettings>& d) {
  d.Field("location", &GroundSettings::location).Field("isWater", &GroundSettings::isWater);
  d.Field("noiseScale", &GroundSettings::noiseScale).Field("maxHeight", &GroundSettings::maxHeight);
  d.Field("heightTint", &GroundSettings::heightTint).Field("ravineDepth", &GroundSettings::ravineDepth);
  d.Field("ravineHalfWidth", &GroundSettings::ravineHalfWidth)
      .Field("ravineWallWidth", &GroundSettings::ravineWallWidth);
}

void Ground::Describe(TypeBuilder<Ground>& d) {
  d.Order(GameCreationOrder::kGround).Needs<LevelManager>();
  d.Field("isWater", &Ground::isWater).Field("noiseScale", &Ground::noiseScale).Field("maxHeight", &Ground::maxHeight);
  d.Field("heightTint", &Ground::heightTint).Field("locations", &Ground::locations);
  d.Field("ravineDepth", &Ground::ravineDepth)
      .Field("ravineHalfWidth", &Ground::ravineHalfWidth)
      .Field("ravineWallWidth", &Ground::ravineWallWidth);
}

CW_REGISTER_COMPONENT(Ground);

}  // namespace cw
