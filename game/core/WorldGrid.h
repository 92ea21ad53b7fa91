#pragma once
// The world's tile sizes and the ground origin, whose height is the ground level: rules of the
// game every folder may use. LevelInfo names them for the level records.
#include "engine/core/Math.h"

namespace cw {

struct WorldGrid {
  static constexpr float roadTileSize = 16.0f;
  static constexpr float groundTileSize = 115.0f;
  static constexpr Vec3 groundOffset{-25.0f, -9.72f, 35.0f};
  // A body below this height has left the road (whose surface is at height 0).
  static constexpr float offRoadHeight = -0.5f;
};

}  // namespace cw
