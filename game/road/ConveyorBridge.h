#pragma once
// A road tile covered by 4 × 4 conveyor elements whose rollers drag whatever rests on
// them the way the element faces. A connected way of elements leads from the rear row
// to the front row; every other element faces a random axis direction. While the
// vehicle is on the tile it gets grip, so that the rollers move it. Consecutive
// conveyor tiles continue one another's way column.
#include <vector>

#include "game/road/BridgeTile.h"
#include "game/road/TileGrid.h"

namespace cw {

class Trigger;

class ConveyorBridge : public BridgeTile {
 public:
  using Direction = WayDirection;

  float speed = 0;  // roller turning speed in degrees per second, read by the elements
  static constexpr int n = TileGrid::n;
  std::vector<Ref<GameObject>> elements;
  int finalPadIdx = 0;

  // The grip the vehicle gets while it is on the tile.
  static constexpr float kGrip = 10.0f;

  // The elements of the current way in the order walked (for tools: each element
  // faces the next, the last faces +z).
  const std::vector<Ref<GameObject>>& CurrentWay() const { return way_; }
  bool gridValid() const { return gridValid_; }

  std::vector<Ref<GameObject>> GenerateWay();
  void OnPlayerEnter(GameObject* entering);
  void OnPlayerExit(GameObject* leaving);

  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;
  static void Describe(TypeBuilder<ConveyorBridge>& d);

 protected:
  void OnTakeFromPoolExtent() override;

 private:
  std::vector<Ref<GameObject>> way_;
  Ref<Trigger> trigger_;
  bool gridValid_ = false;
};

}  // namespace cw
