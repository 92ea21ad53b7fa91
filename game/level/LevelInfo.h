#pragma once
// The authored record of one level.
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "game/core/WorldGrid.h"

namespace cw {

class Template;
struct Zone;
template <class T>
class TypeBuilder;

struct LevelInfo {
  static constexpr const char* kRecordName = "LevelInfo";
  static constexpr float roadTileSize = WorldGrid::roadTileSize;
  static constexpr float groundTileSize = WorldGrid::groundTileSize;
  static constexpr Vec3 groundOffset = WorldGrid::groundOffset;
  // The most a level may ask for: far above the catalogue's, and still loading in well under a second.
  static constexpr int kMaxTiles = 4000;
  static constexpr int kMaxCars = 64;
  static constexpr int kMaxHumans = 64;
  // Cars the road places per plain tile at most; more could never all settle on it.
  static constexpr int kMaxCarsPerPlainTile = 3;

  int humanCount = 0;
  std::vector<std::shared_ptr<const Template>> cars;
  std::vector<std::shared_ptr<const Template>> tiles;
  std::shared_ptr<const Zone> location;
  // Tiles the collapse breaks per second on this level; 0 (or less) keeps the road's own rate,
  // and a road that never breaks stays so.
  float breakSpeed = 0;

  int roadTileCount() const { return static_cast<int>(tiles.size()) + 3; }
  int groundTileCount() const;

  static void Describe(TypeBuilder<LevelInfo>& d);
};

}  // namespace cw
