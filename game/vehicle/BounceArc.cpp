#include "game/vehicle/BounceArc.h"

#include <algorithm>
#include <cmath>

namespace cw {

float BounceArc::FlightTime(float fromY, float toY, float upSpeed, float gravity) {
  // fromY + upSpeed t - gravity t^2 / 2 = toY, the later root.
  const float disc = upSpeed * upSpeed - 2 * gravity * (toY - fromY);
  if (disc < 0 || gravity <= 0) return 0;
  return (upSpeed + std::sqrt(disc)) / gravity;
}

BounceArc BounceArc::Plan(const Vec3& from, const Vec3& to, float upSpeed, float gravity, float minSeconds) {
  BounceArc arc;
  arc.from_ = from;
  arc.gravity_ = std::max(gravity, 1e-3f);
  // Long enough to come down onto the spot rather than rise through it: past the apex of the
  // slowest arc that climbs that high.
  const float rise = std::max(to.y - from.y, 0.0f);
  const float descending = 1.05f * std::sqrt(2 * rise / arc.gravity_);
  const float t = std::max({FlightTime(from.y, to.y, upSpeed, arc.gravity_), minSeconds, descending, 0.1f});
  arc.duration_ = t;
  arc.velocity_ = {(to.x - from.x) / t, (to.y - from.y + 0.5f * arc.gravity_ * t * t) / t, (to.z - from.z) / t};
  return arc;
}

Vec3 BounceArc::PositionAt(float t) const {
  t = std::clamp(t, 0.0f, duration_);
  return from_ + velocity_ * t - Vec3(0, 0.5f * gravity_ * t * t, 0);
}

Vec3 BounceArc::VelocityAt(float t) const {
  t = std::clamp(t, 0.0f, duration_);
  return velocity_ - Vec3(0, gravity_ * t, 0);
}

}  // namespace cw
