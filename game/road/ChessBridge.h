#pragma once
// A road tile whose deck is two interleaved sets of hinged plates, laid out like the
// squares of a chessboard. Once a second the sets swap: one swings open and loses its
// ground, the other swings shut and becomes solid. Neighbouring chess tiles are
// always in opposite phase.
#include <vector>

#include "game/road/BridgeTile.h"

namespace cw {

class ChessBridge : public BridgeTile {
 public:
  std::vector<Ref<GameObject>> oddForwardLeafs;
  std::vector<Ref<GameObject>> oddBackwardLeafs;  // the first is the reference plate
  std::vector<Ref<GameObject>> evenForwardLeafs;
  std::vector<Ref<GameObject>> evenBackwardLeafs;
  static constexpr float swapFrequency = 1.0f;
  static constexpr float degreesDelta = 85.0f;
  static constexpr float speed = 10.0f;
  Quat closed{1, 0, 0, 0};
  Quat openedForward{1, 0, 0, 0};
  Quat openedBackward{1, 0, 0, 0};
  std::vector<Ref<GameObject>> oddColliders;
  std::vector<Ref<GameObject>> evenColliders;

  // The phase of a tile at world z at game time `time`: even while the even set is
  // solid, odd while the odd set is. Tiles 16 units apart differ by one.
  static long long Phase(double time, float z);
  static bool OddSolid(long long phase) { return phase % 2 != 0; }
  // Whether this tile's odd set is solid now (for tools).
  bool OddSolidNow() const;
  // One step of a plate's ease towards its target over `deltaTime` seconds.
  static Quat Ease(const Quat& current, const Quat& target, float deltaTime);

  void Awake() override;
  static void Describe(TypeBuilder<ChessBridge>& d);

 protected:
  void UpdateExtent() override;
};

}  // namespace cw
