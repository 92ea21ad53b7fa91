#include "engine/nav/NavMeshSurface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "engine/core/Log.h"
#include "engine/data/Describe.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavigationModule.h"
#include "engine/nav/recast/NavData.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/Scene.h"

namespace cw {

namespace {

// Order matters: mixing a then b differs from b then a, so callers must feed values in a fixed
// order.
uint64_t Mix(uint64_t h, uint64_t v) {
  v *= 0x9E3779B97F4A7C15ull;
  v ^= v >> 29;
  return (h ^ v) * 0xBF58476D1CE4E5B9ull + 0x94D049BB133111EBull;
}

// Keeps the exact bit pattern, so the smallest change of a pose counts, and 0.0 and -0.0 differ.
uint64_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// One piece of collected geometry: a mesh, whose world-space copy is made when a tile first
// needs it, or an obstacle's volume.
struct Source {
  const Mesh* mesh = nullptr;  // null for an obstacle
  Mat4 world{1};
  Bounds bounds;
  uint64_t hash = 0;
  std::vector<float> verts;  // world space, filled on first use
  bool flipped = false;      // a mirroring pose turns the triangles over
  nav::Volume volume;

  void Prepare() {
    // Filled vertices mark the work as done, so a mesh reaching many tiles is transformed once per
    // build.
    if (!verts.empty()) return;
    verts.reserve(mesh->vertices().size() * 3);
    for (const Vec3& v : mesh->vertices()) {
      Vec3 w = Vec3(world * Vec4(v, 1.0f));
      verts.insert(verts.end(), {w.x, w.y, w.z});
    }
  }
};

// The convex hull of points in the x-z plane (Andrew's monotone chain), as x, y, z triples at `y`.
std::vector<float> Footprint(std::vector<Vec2> p, float y) {
  std::sort(p.begin(), p.end(), [](const Vec2& a, const Vec2& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  auto cross = [](const Vec2& o, const Vec2& a, const Vec2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
  };
  // Both chains of the hull share this buffer. p must hold at least one point, as the second loop
  // starts from p.size() - 1.
  std::vector<Vec2> hull(p.size() * 2);
  size_t k = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], p[i]) <= 0) --k;
    hull[k++] = p[i];
  }
  for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross(hull[k - 2], hull[k - 1], p[i - 1]) <= 0) --k;
    hull[k++] = p[i - 1];
  }
  // The second chain ends on the starting point again, so the last entry is dropped.
  hull.resize(k > 1 ? k - 1 : k);
  std::vector<float> out;
  for (const Vec2& h : hull) out.insert(out.end(), {h.x, y, h.y});
  return out;
}

struct Rect {
  float x0, z0, x1, z1;
  bool Overlaps(const Bounds& b) const {
    return b.max().x >= x0 && b.min().x <= x1 && b.max().z >= z0 && b.min().z <= z1;
  }
};

}  // namespace

// Defined here, where NavData is a complete type, as the unique_ptr member needs.
NavMeshSurface::NavMeshSurface() = default;
NavMeshSurface::~NavMeshSurface() { DropData(); }

void NavMeshSurface::DropData() {
  if (!data_) return;
  // The crowd steers on this mesh: it lets go before the mesh is freed.
  if (NavigationModule* m = NavigationModule::Find()) m->ReleaseData(data_.get());
  data_.reset();
}

bool NavMeshSurface::hasData() const { return data_ && data_->valid(); }

int NavMeshSurface::tileCount() const {
  if (!hasData()) return 0;
  int n = 0;
  const dtNavMesh* m = data_->mesh();
  // Detour keeps a fixed pool of tile slots; one without a header is empty.
  for (int i = 0; i < m->getMaxTiles(); ++i)
    if (const dtMeshTile* t = m->getTile(i); t && t->header) ++n;
  return n;
}

void NavMeshSurface::RemoveData() {
  DropData();
  tilesBuilt_ = 0;
}

void NavMeshSurface::BuildNavMesh() {
  nav::BuildSettings s;
  s.cellSize = cellSize;
  s.cellHeight = cellHeight;
  s.agentHeight = agentHeight;
  s.agentRadius = agentRadius;
  s.agentMaxClimb = agentMaxClimb;
  s.agentMaxSlope = agentMaxSlope;
  s.tileSize = std::max(tileSize, 1.0f);
  s.originX = transform().position().x;
  s.originZ = transform().position().z;
  // Other settings or another grid: every tile is redone on a new mesh.
  if (!data_ || !data_->valid() || !(data_->settings() == s)) {
    DropData();
    data_ = std::make_unique<nav::NavData>(s);
  }
  tilesBuilt_ = 0;
  if (!data_->valid()) return;

  uint32_t mask = layers.empty() ? ~0u : 0u;
  for (int l : layers)
    if (l >= 0 && l < 32) mask |= 1u << l;

  std::vector<Source> sources;
  // Only reads the scene: a walk in place, however long the road.
  scene().ReadEachObject([&](GameObject& o) {
    if (o.isDestroying() || !o.activeInHierarchy()) return;
    if (NavMeshObstacle* ob = o.GetComponent<NavMeshObstacle>(); ob && ob->enabled()) {
      Vec3 c[8];
      ob->WorldCorners(c);
      Source src;
      std::vector<Vec2> flat;
      Bounds b(c[0], Vec3(0));
      uint64_t h = 0x0B57AC1Eull;
      for (const Vec3& p : c) {
        b.Encapsulate(p);
        flat.emplace_back(p.x, p.z);
        h = Mix(Mix(Mix(h, Bits(p.x)), Bits(p.y)), Bits(p.z));
      }
      src.bounds = b;
      src.hash = h;
      src.volume.verts = Footprint(std::move(flat), b.min().y);
      src.volume.minY = b.min().y;
      src.volume.maxY = b.max().y;
      sources.push_back(std::move(src));
    }
    if (!((mask >> (o.layer() & 31)) & 1u)) return;
    MeshFilter* f = o.GetComponent<MeshFilter>();
    if (!f || o.GetComponentInParent<NavMeshAgent>(true)) return;
    const std::shared_ptr<Mesh>& m = f->sharedMesh();
    if (!m || m->triangleCount() == 0) return;
    Source src;
    src.mesh = m.get();
    src.world = o.transform().localToWorld();
    src.bounds = m->bounds().Transformed(src.world);
    src.flipped = glm::determinant(Mat4(src.world)) < 0;
    uint64_t h = Mix(Mix(0, m->id()), m->version());
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r) h = Mix(h, Bits(src.world[c][r]));
    src.hash = h;
    sources.push_back(std::move(src));
  });

  const float tileWorld = s.EffectiveCellSize() * static_cast<float>(s.CellsPerTile());
  const float border = s.BorderWorld();
  // The tiles a box covers, grown by `grow` on every side; false when they are too many. Tile
  // numbers are clamped to the grid in double precision, so a box however far away (a value no
  // data should hold) never overflows an int nor makes the loops over its tiles run for ever.
  auto tile = [](double t) {
    constexpr double kGridLimit = double{1 << 24};
    return static_cast<int>(std::clamp(t, -kGridLimit, kGridLimit));
  };
  auto range = [&](const Bounds& b, float grow, int& tx0, int& tx1, int& tz0, int& tz1) {
    tx0 = tx1 = tz0 = tz1 = 0;
    for (const float v : {b.min().x, b.min().z, b.max().x, b.max().z})
      if (!std::isfinite(v)) return false;
    const double g = grow, w = tileWorld;
    tx0 = tile(std::floor((b.min().x - g - s.originX) / w));
    // A box ending exactly on a tile edge does not reach into the tile beyond.
    tx1 = std::max(tx0, tile(std::ceil((b.max().x + g - s.originX) / w)) - 1);
    tz0 = tile(std::floor((b.min().z - g - s.originZ) / w));
    tz1 = std::max(tz0, tile(std::ceil((b.max().z + g - s.originZ) / w)) - 1);
    return (static_cast<double>(tx1) - tx0 + 1) * (static_cast<double>(tz1) - tz0 + 1) <= nav::NavData::kMaxTiles;
  };
  // A tile holds polygons only where geometry lies inside it; geometry in its border is seen by
  // its build (so that neighbours join up) and counts towards its signature.
  std::map<nav::NavData::Key, std::vector<size_t>> reach;
  std::vector<char> usable(sources.size(), 1);
  for (size_t i = 0; i < sources.size(); ++i) {
    int tx0, tx1, tz0, tz1;
    if (!range(sources[i].bounds, border, tx0, tx1, tz0, tz1)) {
      usable[i] = 0;
      Log::Warn("navigation build: a mesh spans more than " + std::to_string(nav::NavData::kMaxTiles) +
                " tiles; left out (make tileSize larger)");
      continue;
    }
    if (!sources[i].mesh) continue;  // obstacles only cut into tiles that ground makes
    range(sources[i].bounds, 0, tx0, tx1, tz0, tz1);
    for (int tz = tz0; tz <= tz1; ++tz)
      for (int tx = tx0; tx <= tx1; ++tx) reach[{tx, tz}];
  }
  for (size_t i = 0; i < sources.size(); ++i) {
    int tx0, tx1, tz0, tz1;
    if (!usable[i]) continue;
    range(sources[i].bounds, border, tx0, tx1, tz0, tz1);
    for (int tz = tz0; tz <= tz1; ++tz)
      for (int tx = tx0; tx <= tx1; ++tx)
        if (auto it = reach.find({tx, tz}); it != reach.end()) it->second.push_back(i);
  }

  std::vector<nav::NavData::Key> gone;
  data_->ForEachTile([&](const nav::NavData::Key& k) {
    if (!reach.count(k)) gone.push_back(k);
  });
  for (auto& k : gone) data_->Remove(k);

  for (auto& [key, list] : reach) {
    std::sort(list.begin(), list.end(), [&](size_t a, size_t b) {
      return sources[a].hash != sources[b].hash ? sources[a].hash < sources[b].hash : a < b;
    });
    uint64_t sig = 0;  // other settings made a new mesh above
    for (size_t i : list) sig = Mix(sig, sources[i].hash);
    sig |= 1;  // never 0, which means "no tile"
    if (data_->Has(key) && data_->Signature(key) == sig) continue;

    Rect r{s.originX + static_cast<float>(key.first) * tileWorld - border,
           s.originZ + static_cast<float>(key.second) * tileWorld - border,
           s.originX + static_cast<float>(key.first + 1) * tileWorld + border,
           s.originZ + static_cast<float>(key.second + 1) * tileWorld + border};
    nav::TriangleSoup soup;
    float minY = 1e30f, maxY = -1e30f;
    for (size_t i : list) {
      Source& src = sources[i];
      if (!r.Overlaps(src.bounds)) continue;
      if (!src.mesh) {
        soup.volumes.push_back(src.volume);
        continue;
      }
      src.Prepare();
      const auto& tris = src.mesh->triangles();
      const int base = static_cast<int>(soup.verts.size() / 3);
      soup.verts.insert(soup.verts.end(), src.verts.begin(), src.verts.end());
      bool any = false;
      for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        const float* a = &src.verts[tris[t] * 3];
        const float* b = &src.verts[tris[t + 1] * 3];
        const float* c = &src.verts[tris[t + 2] * 3];
        if (std::max({a[0], b[0], c[0]}) < r.x0 || std::min({a[0], b[0], c[0]}) > r.x1 ||
            std::max({a[2], b[2], c[2]}) < r.z0 || std::min({a[2], b[2], c[2]}) > r.z1)
          continue;
        int i0 = base + static_cast<int>(tris[t]);
        int i1 = base + static_cast<int>(tris[t + 1]);
        int i2 = base + static_cast<int>(tris[t + 2]);
        if (src.flipped) std::swap(i1, i2);
        soup.tris.insert(soup.tris.end(), {i0, i1, i2});
        minY = std::min({minY, a[1], b[1], c[1]});
        maxY = std::max({maxY, a[1], b[1], c[1]});
        any = true;
      }
      if (!any) soup.verts.resize(static_cast<size_t>(base) * 3);
    }
    data_->Replace(key, nav::BuildTile(data_->settings(), soup, key.first, key.second, minY, maxY), sig);
    ++tilesBuilt_;
  }
}

void NavMeshSurface::OnEnable() { NavigationModule::Get().AddSurface(this); }

void NavMeshSurface::OnDisable() {
  if (NavigationModule* m = NavigationModule::Find()) m->RemoveSurface(this);
}

void NavMeshSurface::Describe(TypeBuilder<NavMeshSurface>& d) {
  d.Field("layers", &NavMeshSurface::layers).Layer().Field("cellSize", &NavMeshSurface::cellSize);
  d.Field("cellHeight", &NavMeshSurface::cellHeight).Field("agentRadius", &NavMeshSurface::agentRadius);
  d.Field("agentHeight", &NavMeshSurface::agentHeight).Field("agentMaxClimb", &NavMeshSurface::agentMaxClimb);
  d.Field("agentMaxSlope", &NavMeshSurface::agentMaxSlope).Field("tileSize", &NavMeshSurface::tileSize);
  d.Op("BuildNavMesh", &NavMeshSurface::BuildNavMesh).Op("RemoveData", &NavMeshSurface::RemoveData);
}

CW_REGISTER_COMPONENT(NavMeshSurface);

}  // namespace cw
