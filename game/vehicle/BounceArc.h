#pragma once
// The flight of the vehicle after a fall that cost a nut: thrown up at its authored speed, it
// comes down at a chosen spot over the road. The arc is a parabola under the vehicle's whole
// gravity; its time is never shorter than the flicker, so the collider, off while flickering, is
// back before the vehicle reaches the deck.
#include "engine/core/Math.h"

namespace cw {

class BounceArc {
 public:
  // From `from` to `to` (reached descending), starting upwards at `upSpeed` unless that is too
  // slow to arrive after `minSeconds`: then faster, so that it does. gravity > 0.
  static BounceArc Plan(const Vec3& from, const Vec3& to, float upSpeed, float gravity, float minSeconds);
  // The flight time that upSpeed alone gives from height fromY down to toY (0 when it never reaches toY).
  static float FlightTime(float fromY, float toY, float upSpeed, float gravity);

  float duration() const { return duration_; }
  Vec3 PositionAt(float t) const;
  Vec3 VelocityAt(float t) const;

 private:
  Vec3 from_{0};
  Vec3 velocity_{0};  // at the start
  float gravity_ = 0;
  float duration_ = 0;
};

}  // namespace cw
