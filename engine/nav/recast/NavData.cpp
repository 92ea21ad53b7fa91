/*
 * Owns one Detour mesh and the query that reads it, and keeps a map entry per built tile beside
 * them. Tiles come in through Replace, which clears the old one first, and Nearest answers from
 * what the mesh holds. Each change to the map raises the version.
 */
#include "engine/nav/recast/NavData.h"

#include <DetourAlloc.h>

#include <string>

#include "engine/core/Log.h"

namespace cw::nav {

NavData::NavData(const BuildSettings& settings) : settings_(settings) {
  dtNavMeshParams p{};
  p.orig[0] = settings.originX;
  p.orig[1] = 0;
  p.orig[2] = settings.originZ;
  p.tileWidth = p.tileHeight = settings.EffectiveCellSize() * static_cast<float>(settings.CellsPerTile());
  // 1024 tiles take 10 bits and 4096 polygons 12, which leaves 10 bits of a 32-bit reference for
  // the salt, the fewest Detour's init accepts.
  p.maxTiles = kMaxTiles;
  p.maxPolys = kMaxPolysPerTile;
  mesh_ = dtAllocNavMesh();
  if (!mesh_ || dtStatusFailed(mesh_->init(&p))) {
    Log::Error("navigation mesh could not be set up");
    dtFreeNavMesh(mesh_);
    mesh_ = nullptr;
    return;
  }
  query_ = dtAllocNavMeshQuery();
  if (!query_ || dtStatusFailed(query_->init(mesh_, 2048))) {
    Log::Error("navigation query could not be set up");
    dtFreeNavMeshQuery(query_);
    query_ = nullptr;
  }
}

NavData::~NavData() {
  // The query points into the mesh, so it is freed first.
  dtFreeNavMeshQuery(query_);
  dtFreeNavMesh(mesh_);  // frees the tiles' data, which it owns
}

uint64_t NavData::Signature(const Key& k) const {
  auto it = tiles_.find(k);
  return it == tiles_.end() ? 0 : it->second.signature;
}

void NavData::Remove(const Key& k) {
  auto it = tiles_.find(k);
  if (it == tiles_.end()) return;
  if (it->second.ref && mesh_) mesh_->removeTile(it->second.ref, nullptr, nullptr);
  tiles_.erase(it);
  ++version_;
}

void NavData::Replace(const Key& k, TileData data, uint64_t signature) {
  // Detour refuses a second tile at an occupied place, so the old one must go first. Swapping an
  // existing tile therefore raises the version twice.
  Remove(k);
  Tile t;
  t.signature = signature;
  if (data.data && mesh_) {
    dtStatus st = mesh_->addTile(data.data, data.size, DT_TILE_FREE_DATA, 0, &t.ref);
    if (dtStatusFailed(st)) {
      // The mesh takes ownership only when addTile succeeds.
      dtFree(data.data);
      t.ref = 0;
      if (!fullReported_) {
        fullReported_ = true;
        Log::Warn("navigation mesh is full (" + std::to_string(kMaxTiles) + " tiles); tile (" +
                  std::to_string(k.first) + ", " + std::to_string(k.second) + ") and others left out");
      }
    }
  } else if (data.data) {
    dtFree(data.data);
  }
  tiles_[k] = t;
  ++version_;
}

dtPolyRef NavData::Nearest(const Vec3& p, const Vec3& halfExtents, Vec3* point) const {
  if (!query_) return 0;
  float c[3] = {p.x, p.y, p.z}, e[3] = {halfExtents.x, halfExtents.y, halfExtents.z}, out[3] = {p.x, p.y, p.z};
  dtPolyRef ref = 0;
  if (dtStatusFailed(query_->findNearestPoly(c, e, &filter_, &ref, out))) return 0;
  // On a miss `point` keeps the caller's value.
  if (ref && point) *point = {out[0], out[1], out[2]};
  return ref;
}

}  // namespace cw::nav
