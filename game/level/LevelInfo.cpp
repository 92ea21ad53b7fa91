#include "game/level/LevelInfo.h"

#include <cmath>
#include <limits>

#include "engine/data/RecordCodec.h"
#include "engine/data/Template.h"
#include "engine/render/Material.h"
#include "engine/render/PostProcessProfile.h"
#include "game/level/Zone.h"

namespace cw {

int LevelInfo::groundTileCount() const {
  // Single precision on purpose: the count is defined by the float result.
  float n = static_cast<float>(static_cast<int>(tiles.size()) + 5) * roadTileSize / groundTileSize;
  return static_cast<int>(std::ceil(n));
}

void LevelInfo::Describe(TypeBuilder<LevelInfo>& d) {
  // Bounds that keep a level's load short: cars and humans well under a second; a road of the
  // most tiles in a few seconds, as its load grows in step with its length.
  // A count of 0 or less means none.
  d.Field("humanCount", &LevelInfo::humanCount).Within(std::numeric_limits<int>::min(), kMaxHumans);
  d.Field("cars", &LevelInfo::cars).AtMost(kMaxCars);
  d.Field("tiles", &LevelInfo::tiles).Required().AtMost(kMaxTiles);
  d.Field("location", &LevelInfo::location).Field("breakSpeed", &LevelInfo::breakSpeed);
}

void Zone::Describe(TypeBuilder<Zone>& d) {
  // Counts per ground tile, bounded so that laying the ground stays quick.
  d.Field("grass", &Zone::grass).Field("grassSqrtCount", &Zone::grassSqrtCount).Within(0, 32);
  d.Field("groundMaterial", &Zone::groundMaterial).Field("obstacles", &Zone::obstacles);
  d.Field("minObstacleCount", &Zone::minObstacleCount).Within(0, 1000);
  d.Field("maxObstacleCount", &Zone::maxObstacleCount).Within(0, 1000);
  d.Field("animals", &Zone::animals).Field("minAnimalCount", &Zone::minAnimalCount).Within(0, 100);
  d.Field("maxAnimalCount", &Zone::maxAnimalCount).Within(0, 100);
  d.Field("additionalTiles", &Zone::additionalTiles).AtMost(64);
  d.Field("postProcessing", &Zone::postProcessing);
}

}  // namespace cw
