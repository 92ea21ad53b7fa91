#include "game/level/LevelInfo.h"

#include <cmath>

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
  d.Field("humanCount", &LevelInfo::humanCount).Field("cars", &LevelInfo::cars);
  d.Field("tiles", &LevelInfo::tiles).Required();
  d.Field("location", &LevelInfo::location).Field("breakSpeed", &LevelInfo::breakSpeed);
}

void Zone::Describe(TypeBuilder<Zone>& d) {
  d.Field("grass", &Zone::grass).Field("grassSqrtCount", &Zone::grassSqrtCount);
  d.Field("groundMaterial", &Zone::groundMaterial).Field("obstacles", &Zone::obstacles);
  d.Field("minObstacleCount", &Zone::minObstacleCount).Field("maxObstacleCount", &Zone::maxObstacleCount);
  d.Field("animals", &Zone::animals).Field("minAnimalCount", &Zone::minAnimalCount);
  d.Field("maxAnimalCount", &Zone::maxAnimalCount).Field("additionalTiles", &Zone::additionalTiles);
  d.Field("postProcessing", &Zone::postProcessing);
}

}  // namespace cw
