#pragma once
// The terrain below and beside the road: a row of square ground tiles along +z, each a mesh of
// its own whose corner heights come from Perlin noise of the world position, scattered with the
// location's obstacles, grass, an extra piece and animals. In water mode the tiles are a water
// surface whose heights are sampled again every frame with a drifting offset.
//
// After the build it serves the ground cleaners: DeleteObstacle gives back the prop an object
// belongs to, ClearNoise flattens the cells under a box, across tile borders where needed.
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Bounds.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/core/GameLayers.h"
#include "game/level/LevelInfo.h"

namespace cw {

class Mesh;
class NavMeshSurface;
class Template;
struct Zone;

// The ground's settings for one location, where they differ from the scene's own: a location
// may be water, or have hills of its own.
struct GroundSettings {
  static constexpr const char* kRecordName = "GroundSettings";
  std::shared_ptr<const Zone> location;
  bool isWater = false;
  float noiseScale = 0.05f;
  float maxHeight = 10.0f;
  float heightTint = 0.0f;
  float ravineDepth = 0.0f;
  float ravineHalfWidth = 10.0f;
  float ravineWallWidth = 10.0f;
  static void Describe(TypeBuilder<GroundSettings>& d);
};

class Ground : public Component {
 public:
  static constexpr float kTileSize = LevelInfo::groundTileSize;
  static constexpr float kHalfTile = kTileSize * 0.5f;
  static constexpr int kCells = 10;  // per tile side
  static constexpr float kCellSize = kTileSize / kCells;
  static constexpr int kLandLayer = GameLayers::kLand;
  static constexpr float kSlopeProbe = 0.01f;  // a central difference over twice this
  static constexpr float kDegreesPerRadian = glm::degrees(1.0f);
  static constexpr float kRavineShade = 0.4f;  // the floor's darkening, of the shade above it
  static constexpr int kVerticesPerCell = 6;

  Ref<NavMeshSurface> navMeshSurface;
  static inline Ref<Ground> instance;
  // In the order laid: the first is nearest the start of the road.
  std::list<Ref<GameObject>> groundTiles;
  // Every prop placed on a tile, in the order placed, by the tile's identity (Ref key).
  std::unordered_map<uint64_t, std::vector<Ref<GameObject>>> propsOnParticularTile;
  // Every tile's mesh with the tile's position, for the waves.
  std::vector<std::pair<std::shared_ptr<Mesh>, Vec3>> meshesForWaterEffect;
  bool isWater = false;
  float noiseScale = 0.05f;
  float maxHeight = 10.0f;
  // How much darker the lowest ground is than the highest (0: not at all). Each triangle gets
  // one shade from its mean height, as vertex colours, so the facets read apart; the ground
  // material shows them when it has "vertexColors".
  float heightTint = 0.0f;
  // A ravine along the road (x = 0), so that a fall off the road reads as one: a floor
  // `ravineDepth` below the ground level within `ravineHalfWidth` of the road's line, cliff walls
  // rising to the hills over the next `ravineWallWidth`, darker the deeper. 0: no ravine.
  float ravineDepth = 0.0f;
  float ravineHalfWidth = 10.0f;
  float ravineWallWidth = 10.0f;
  // Settings that replace the seven above for the locations they name.
  std::vector<GroundSettings> locations;

  // Gives back to the pool the registered prop that `requestedObject` is part of.
  static void DeleteObstacle(GameObject* requestedObject);
  // Flattens the cells under `bounds` to the bottom of `bounds`.
  void ClearNoise(const Bounds& bounds);

  // Terrain height above the tiles' base at a world point.
  float Height(float x, float z) const;
  // The flat tile mesh, all heights 0.
  static std::shared_ptr<Mesh> CreateCustomPlane(int size);
  // The props registered on a tile (null for an unknown tile), and a tile's mesh.
  const std::vector<Ref<GameObject>>* PropsOn(const GameObject& tile) const;
  static Mesh* TileMesh(const GameObject& tile);

  // Wall time of the build's parts (for tools and benchmarks).
  struct BuildTimes {
    double meshMs = 0, propsMs = 0, navMs = 0;
  };
  const BuildTimes& buildTimes() const { return buildTimes_; }

  void Awake() override;
  void Update() override;
  static void Describe(TypeBuilder<Ground>& d);

 private:
  using PropList = std::vector<Ref<GameObject>>;
  using TemplateList = std::vector<std::shared_ptr<const Template>>;

  void SpawnTileAtLastPosition();
  GameObject* SpawnTileAtPosition(const Vec3& position);
  Mesh& SetVertices(Mesh& mesh, const Vec3& offset) const;
  PropList& SpawnPropsAtLastTile(const TemplateList& props, int minCount, int maxCount);
  void SpawnAdditionalAtLastTile(const Template* addtitionalTile);
  Mesh& SetVertices(Mesh& mesh, float y, const std::vector<int>& rows, const std::vector<int>& columns,
                    bool canRecource);
  static void SetY(std::vector<Vec3>& vertices, int idx, float value);
  void Tint(Mesh& mesh) const;
  void Register(const GameObject& tile, GameObject& prop);
  std::list<Ref<GameObject>>::iterator TileOf(const Mesh& mesh);

  // Prop -> its tile, both by Ref key: a prop is found from any of its parts.
  std::unordered_map<uint64_t, uint64_t> propTiles_;
  // Room for the rows and columns a clearing flattens: each tile handed out asks for one.
  std::vector<int> clearRows_, clearColumns_, neighbourRow_;
  BuildTimes buildTimes_;
  bool countsReported_ = false;
};

}  // namespace cw
