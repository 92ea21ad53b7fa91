#pragma once
// One tile of a tiled navigation mesh, built with Recast from world-space triangles.
// Internal to engine/nav: the public headers never include Recast or Detour.
#include <cstdint>
#include <vector>

namespace cw::nav {

struct BuildSettings {
  float cellSize = 0.3f;  // adjusted so that a whole number of cells spans tileSize
  float cellHeight = 0.2f;
  float agentHeight = 2.0f;
  float agentRadius = 0.5f;
  float agentMaxClimb = 0.4f;
  float agentMaxSlope = 45.0f;  // degrees
  float tileSize = 32.0f;       // world units along x and z
  float originX = 0, originZ = 0;

  int CellsPerTile() const;
  float EffectiveCellSize() const;
  // Cells of geometry around a tile that its build also sees, so that neighbours join up.
  int BorderCells() const;
  float BorderWorld() const { return static_cast<float>(BorderCells()) * EffectiveCellSize(); }
  bool operator==(const BuildSettings&) const = default;
};

// A convex footprint (x, y, z per corner, counter-clockwise or clockwise) between two heights
// whose ground is not walkable.
struct Volume {
  std::vector<float> verts;
  float minY = 0, maxY = 0;
};

// Triangles in world space, front faces seen from above running as the engine's meshes do,
// and the volumes cut out of them.
struct TriangleSoup {
  std::vector<float> verts;  // x, y, z per vertex
  std::vector<int> tris;     // three vertex indices per triangle
  std::vector<Volume> volumes;
  bool empty() const { return tris.empty(); }
};

// Detour tile data to hand to dtNavMesh::addTile (freed with dtFree), or null when the tile has
// no walkable polygon.
struct TileData {
  unsigned char* data = nullptr;
  int size = 0;
};

// Builds tile (tx, tz) of the grid from `soup`, which holds the triangles near it.
// `minY`/`maxY` bound the geometry's height. Failures are logged and give an empty tile.
TileData BuildTile(const BuildSettings& s, const TriangleSoup& soup, int tx, int tz, float minY, float maxY);

}  // namespace cw::nav
