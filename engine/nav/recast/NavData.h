#pragma once
// A tiled Detour navigation mesh with its query object and, per tile, the signature of the
// geometry it was built from, so that a rebuild only redoes the tiles whose geometry changed.
// Internal to engine/nav.
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstdint>
#include <map>
#include <utility>

#include "engine/core/Math.h"
#include "engine/nav/recast/TileBuilder.h"

namespace cw::nav {

class NavData {
 public:
  // Tiles and polygons per tile that one mesh can hold (with 32-bit polygon references).
  static constexpr int kMaxTiles = 1024;
  static constexpr int kMaxPolysPerTile = 4096;
  // How far from the mesh a destination may lie and still be found.
  static constexpr Vec3 kTargetHalfExtents{4, 8, 4};

  explicit NavData(const BuildSettings& settings);
  ~NavData();
  NavData(const NavData&) = delete;
  NavData& operator=(const NavData&) = delete;

  bool valid() const { return mesh_ != nullptr && query_ != nullptr; }
  const BuildSettings& settings() const { return settings_; }
  dtNavMesh* mesh() const { return mesh_; }
  dtNavMeshQuery* query() const { return query_; }
  // Bumped whenever a tile is added or removed: polygon references of before may be stale.
  uint64_t version() const { return version_; }
  int tileCount() const { return static_cast<int>(tiles_.size()); }

  using Key = std::pair<int, int>;
  // The signature a tile was built from, or 0 when there is no such tile.
  uint64_t Signature(const Key& k) const;
  bool Has(const Key& k) const { return tiles_.count(k) != 0; }
  // Replaces the tile (removing it when `data` is empty) and remembers its signature; takes the data.
  void Replace(const Key& k, TileData data, uint64_t signature);
  void Remove(const Key& k);
  template <class F>
  void ForEachTile(F&& f) const {
    for (auto& [k, t] : tiles_) f(k);
  }

  // The polygon nearest to `p` within `halfExtents`, with the nearest point on it; 0 when none.
  dtPolyRef Nearest(const Vec3& p, const Vec3& halfExtents, Vec3* point) const;

 private:
  struct Tile {
    dtTileRef ref = 0;  // 0: built empty (nothing walkable), kept for its signature
    uint64_t signature = 0;
  };
  BuildSettings settings_;
  dtNavMesh* mesh_ = nullptr;
  dtNavMeshQuery* query_ = nullptr;
  dtQueryFilter filter_;
  std::map<Key, Tile> tiles_;
  uint64_t version_ = 1;
  bool fullReported_ = false;
};

}  // namespace cw::nav
