#pragma once
// A short-lived label (the "−1" at the nut counter when a fall spends a nut): Play shows it at
// its authored place, lets it rise `rise` canvas units over `duration` seconds while it fades in
// the second half, then switches it off. Playing again starts it over.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace cw {

class RisingLabel : public Component {
 public:
  float rise = 70;
  float duration = 1.1f;

  void Play();
  bool playing() const { return playing_; }
  // Offset and opacity at `t` seconds of a label rising `rise` over `duration`.
  static void Pose(float t, float rise, float duration, float& offset, float& alpha);

  void Awake() override;
  void Update() override;
  static void Describe(TypeBuilder<RisingLabel>& d);

 private:
  void Apply();

  Vec2 rest_{0};
  Color color_{1, 1, 1, 1};
  float t_ = 0;
  bool playing_ = false;
};

}  // namespace cw
