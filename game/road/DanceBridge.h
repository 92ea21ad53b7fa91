#pragma once
// A road tile of 4 × 4 dancing pads. Most of the time the pads flash random colours;
// every few seconds they stop and show the safe way across for a moment. Touching a
// pad off the way collapses the tile at once. Consecutive dance tiles continue one
// another's way, and one host among them drives the colours of all.
#include <memory>
#include <vector>

#include "engine/scene/Ref.h"
#include "engine/time/Routine.h"
#include "game/road/BridgeTile.h"
#include "game/road/FallingPlanks.h"
#include "game/road/TileGrid.h"

namespace cw {

class Material;
class MeshRenderer;

class DanceBridge : public BridgeTile {
 public:
  using Direction = WayDirection;

  Ref<GameObject> groundCollider;
  std::vector<Ref<GameObject>> bodies;
  std::vector<Ref<MeshRenderer>> dancePads;
  std::vector<std::shared_ptr<Material>> danceMaterials;
  std::shared_ptr<Material> rightMaterial;
  std::shared_ptr<Material> wrongMaterial;

  static constexpr float timeToDance = 2.0f;
  static constexpr float timeToShow = 1.0f;
  static constexpr float danceFrequency = 5.0f;
  static constexpr int n = TileGrid::n;

  int finalPadIdx = 0;
  Direction finalDirection = Direction::Up;
  bool playerMistaked = false;  // the tile has collapsed (a mistake or the road's break)
  float mistakedTime = 0;       // game time of the collapse

  // The bridge whose routine paints every dance bridge, and all enabled ones in the
  // order they were enabled. Only bridges of the running scene are ever returned.
  static DanceBridge* host();
  static std::vector<DanceBridge*> instances();

  // The safe pads of the current way in the order walked (for tools: the way's cells
  // are the pads' grid cells, their world positions the pads' positions).
  const std::vector<Ref<MeshRenderer>>& RightPads() const { return rightPads; }
  // Whether the pads are laid out as the grid needs; a tile that is not never checks the vehicle.
  bool gridValid() const { return gridValid_; }

  void GenerateWay();
  bool CheckPlayer() const;
  // Whether a vehicle at `p` is on this tile's safe way (or not on this tile at all).
  bool CheckPosition(const Vec3& p) const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  static void Describe(TypeBuilder<DanceBridge>& d);

 protected:
  void OnTakeFromPoolExtent() override;
  void UpdateExtent() override;
  void BreakExtent() override;

 private:
  Routine Dancing();
  void PaintDance() const;
  void PaintWay() const;

  FallingPlanks planks;  // they keep their authored order
  std::vector<Ref<MeshRenderer>> rightPads;
  bool gridValid_ = false;
};

}  // namespace cw
