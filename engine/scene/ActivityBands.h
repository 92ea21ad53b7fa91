#pragma once
// The scene cut into bands along z, so that what lies far from where play happens sleeps: the
// objects given a band (a road tile, a prop of the terrain) are dormant while their band lies
// outside the awake range, and cost nothing per frame (GameObject::dormant). Until a range is set
// everything is awake. The range is taken up once a frame, at a point where no hook list is being
// run (Scene::RunPendingStarts), or when asked; only the bands that enter or leave it are looked at.
#include <cstdint>
#include <vector>

#include "engine/scene/Ref.h"

namespace cw {

class GameObject;
class Scene;

class ActivityBands {
 public:
  static constexpr float kBandDepth = 32.0f;
  static constexpr int64_t kMaxBands = 1 << 16;

  explicit ActivityBands(Scene& scene) : scene_(scene) {}
  ActivityBands(const ActivityBands&) = delete;
  ActivityBands& operator=(const ActivityBands&) = delete;

  // Puts `root` and what is below it in the band of `z`, asleep at once if the band is; placed
  // again (a pooled object handed out elsewhere), it moves.
  void Assign(GameObject& root, float z);
  // What must be awake: every band that reaches into [zMin, zMax].
  void SetAwakeRange(float zMin, float zMax);
  // Everything awake again, and no range.
  void ClearAwakeRange();
  // Bands that left the range fall asleep, those that entered it wake.
  void Apply();

  bool hasRange() const { return hasRange_; }
  // Whether `z` lies in a band that is awake now.
  bool IsAwake(float z) const;
  // Bands holding roots that sleep now (for tools and tests).
  int dormantBands() const;
  static int32_t KeyOf(float z);

 private:
  struct Band {
    std::vector<Ref<GameObject>> roots;
    bool awake = true;
  };
  Band* Find(int32_t key);
  Band& At(int32_t key);
  bool Wanted(int32_t key) const;
  void Set(Band& band, bool awake);

  Scene& scene_;
  std::vector<Band> bands_;  // bands_[i] is the band of key base_ + i
  int32_t base_ = 0;
  bool hasRange_ = false;
  int32_t lo_ = 0, hi_ = -1;            // the range asked for, in band keys
  int32_t appliedLo_ = 0, appliedHi_ = -1;  // the range the bands follow now
  bool applied_ = false;                // the bands follow a range (else all are awake)
};

}  // namespace cw
