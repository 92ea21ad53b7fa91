#pragma once
// Assembles the level's road from pooled tiles, breaks it tile by tile at a fixed
// rate from the moment play began (MainMenu's clock), and shakes the camera as the collapse
// front nears the vehicle.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Bounds.h"
#include "engine/scene/Component.h"
#include "engine/scene/EventList.h"
#include "engine/scene/Ref.h"
#include "game/core/WorldGrid.h"

namespace cw {

class BridgeTile;
class Rigidbody;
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
  // Where a vehicle that fell at `from` is brought back to, `flightSeconds` from now: over the
  // road's centre line, on a tile that still stands then with one whole tile to spare before
  // the front (the end tile at most), and never behind where it fell. Without a road, above
  // the centre line where it fell.
  static Vec3 RecoverySpot(const Vec3& from, float flightSeconds);
  // The height above the deck a recovered vehicle arrives at.
  static constexpr float kRecoveryClearance = 1.0f;

  // Road population: the level's cars dropped onto the plain tiles and settled by stepping
  // the physics by hand before the first frame, then its humans beside distinct cars.
  static constexpr int kSpawnTryLimit = 1000;
  static constexpr float kDropHeight = 5;
  // Along the road a car lands anywhere on its tile; across it, within the tile's ground less
  // the car's half-width, never farther out than kScatter. A car dropped nearer the edge than
  // that often tumbles off, and every car lost costs the whole try again.
  static constexpr float kScatter = 8;
  // The half-width taken for a car without a collider of its own.
  static constexpr float kDefaultCarHalfWidth = 1;
  static constexpr int kSettleSeconds = 10;
  // A car below this height has fallen off the road.
  static constexpr float kGroundTest = WorldGrid::offRoadHeight;
  // Where a car is dropped above a tile at `origin`, and its turn in whole degrees.
  struct CarDrop {
    Vec3 position{0};
    Vec3 euler{0};
  };
  static CarDrop DrawCarDrop(const Vec3& origin, float scatterAcross);
  // How far across the road a car `carHalfWidth` wide on each side may be dropped on `tile`.
  static float ScatterAcross(const BridgeTile& tile, float carHalfWidth);
  // The x range of a plain tile's ground; false for a tile without one.
  static bool DeckOf(const BridgeTile& tile, float& xMin, float& xMax);
  // Half a car's narrow side, from the box round its colliders.
  static float CarHalfWidth(const Bounds& box);
  void SpawnCars(const std::vector<BridgeTile*>& tiles);
  // Steps the world by hand while a listed body is awake, for maxSeconds of fixed steps at
  // most, or until `giveUp` holds.
  static void SimulatePhysics(const std::vector<Ref<Rigidbody>>& bodies, int maxSeconds,
                              const std::function<bool()>& giveUp = {});
  static bool AllCarsOnGroundPredicate(const std::vector<Ref<Rigidbody>>& list);
  void SpawnHumans();
  // The way a car's human stands from it: its right across the road's plane, turned towards +x;
  // zero for a car on its side.
  static Vec3 HumanSide(const Vec3& carRight);
  // Where the human stands: kHumanSideOffset from the car's centre of mass along `side`, on the
  // road's plane, or along -side where that would be off the deck (deckMin to deckMax in x).
  static Vec3 HumanSpot(const Vec3& centre, const Vec3& side, float deckMin, float deckMax);
  static constexpr float kHumanSideOffset = 1;
  // The x range of the plain tile's ground at `z` along the road; false where there is none.
  bool DeckAt(float z, float& xMin, float& xMax) const;
  // Tries the last settling took (0 before any), whether it succeeded, and the humans placed.
  int spawnTries() const { return spawnTries_; }
  bool carsSettled() const { return carsSettled_; }
  int humansPlaced() const { return humansPlaced_; }

  // Around the vehicle, the camera's reach and the collapse front the road and its ground stay
  // awake; farther away they sleep (ActivityBands), so a long road costs what a short one does.
  static constexpr float kAwakeMargin = 32.0f;
  static constexpr float kAwakeBehindFront = 64.0f;
  // Ahead, 25 tiles more: what wakes (and enters the physics world) does so long before anything
  // of play comes near it.
  static constexpr float kAwakeAhead = kAwakeMargin + 25 * WorldGrid::roadTileSize;
  void KeepPlayAwake();
  // Before anything of the level is laid: what lies far from the start is asleep from the moment
  // it is placed (a little less than KeepPlayAwake keeps awake, which wakes the rest).
  static void KeepStartAwake(Scene& scene);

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
  int spawnTries_ = 0;
  bool carsSettled_ = false;
  int humansPlaced_ = 0;
};

}  // namespace cw
