#pragma once
// Assembles the level's road from pooled tiles, breaks it tile by tile at a fixed
// rate from the moment the level loaded, and shakes the camera as the collapse
// front nears the vehicle.
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/EventList.h"
#include "engine/scene/Ref.h"

namespace cw {

class BridgeTile;
class Template;

class Road : public Component {
 public:
  std::shared_ptr<const Template> endTile;
  std::shared_ptr<const Template> mainTile;
  EventList onLevelEndEvents;
  std::shared_ptr<const Template> human;

  static inline Ref<Road> instance;

  static float TileBreakTime();
  static BridgeTile* LastBridgeTile();
  GameObject* SpawnTileAtLastPosition(const Template& tile);
  GameObject* SpawnTileAtFirstPosition(const Template& tile);
  GameObject* SpawnTileAtPosition(const Vec3& position, const Template& tile);
  GameObject* GetTileByIndex(int index) const;
  void OnLevelEnd(GameObject* entering);

  const std::vector<Ref<GameObject>>& tiles() const { return roadTiles; }
  // The shake factor for a lead d of the vehicle over the front.
  static float ShakeFactor(float d, float falloff);
  // Tiles broken so far by the collapse (for tools).
  int tilesBroken() const { return tilesBroken_; }
  // Where the collapse front is now along z; the lowest float while the road never breaks.
  float CollapseFrontZ() const;

  void Awake() override;
  void Start() override;
  void Update() override;
  static void Describe(TypeBuilder<Road>& d);

 private:
  std::vector<Ref<GameObject>> roadTiles;
  Ref<GameObject> player;
  float shakeRadius = 0;
  float shakeSpeed = 0;
  float shakeFalloff = 0;
  float breakSpeed = 0;
  int tilesBroken_ = 0;
};

}  // namespace cw
