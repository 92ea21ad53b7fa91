#pragma once
// A navigation mesh built from the scene's geometry on request. It collects the meshes
// (MeshFilter) of every active object on its layers, except objects that carry or sit below a
// NavMeshAgent, cuts out the boxes of every NavMeshObstacle (on any layer), and builds a tiled
// Detour mesh whose tile grid starts at the surface's own
// position (x, z) with tiles of `tileSize` units. BuildNavMesh gives the same mesh as a build
// from scratch, but redoes only the tiles whose geometry (meshes, their versions and poses,
// obstacles, or the settings) changed since the last build, so one more piece of ground costs
// its own tiles.
// The build is synchronous: agents and queries see the new mesh at once.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/scene/Component.h"

namespace cw {

namespace nav {
class NavData;
}

class NavMeshSurface : public Component {
 public:
  std::vector<int> layers;  // layers collected; empty: every layer
  float cellSize = 0.3f;    // made a little smaller where needed so that whole cells span a tile
  float cellHeight = 0.2f;
  float agentRadius = 0.5f;
  float agentHeight = 2.0f;
  float agentMaxClimb = 0.4f;
  float agentMaxSlope = 45.0f;  // degrees
  float tileSize = 32.0f;

  NavMeshSurface();
  ~NavMeshSurface() override;

  void BuildNavMesh();
  // Drops the mesh; agents on it lose their place until the next build.
  void RemoveData();
  bool hasData() const;
  // Figures of the mesh and of the last build: tiles holding walkable polygons, and tiles
  // (re)built by it (for tools and tests).
  int tileCount() const;
  int tilesBuiltLastTime() const { return tilesBuilt_; }

  void OnEnable() override;
  void OnDisable() override;
  static void Describe(TypeBuilder<NavMeshSurface>& d);

  // For the navigation module and queries.
  nav::NavData* data() const { return data_.get(); }

 private:
  void DropData();

  std::unique_ptr<nav::NavData> data_;
  int tilesBuilt_ = 0;
};

}  // namespace cw
