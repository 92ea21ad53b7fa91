#pragma once
// The decorative planks of a tile that drop when it collapses, shared by the tile kinds
// that have them: each plank's authored pose, captured once and restored at every
// hand-out, and a fall that speeds up with the plank's own fall time, tumbles, and raises
// the tile's landing effect once the plank reaches the ground.
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Ref.h"

namespace cw {

class GameObject;
class Template;

struct FallingPlanks {
  std::vector<Vec3> initialPoses;   // local positions as authored
  std::vector<Vec3> degreesSpeeds;  // angular accelerations, degrees per second squared per axis
  std::vector<Vec3> initialRotes;   // local rotations as authored, Euler degrees
  std::vector<bool> dustSpawned;    // the landing effect was raised in the current fall

  // Once, when the tile is made: the poses of `bodies` and a random tumble for each.
  void Capture(const std::vector<Ref<GameObject>>& bodies);
  // At every hand-out: the planks back at their authored poses.
  void Restore(const std::vector<Ref<GameObject>>& bodies);
  // One frame of plank `i` that has been falling for `fallTime` seconds.
  void Fall(const std::vector<Ref<GameObject>>& bodies, size_t i, float fallTime,
            const std::shared_ptr<const Template>& particle);
};

}  // namespace cw
