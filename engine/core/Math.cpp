/*
 * Builds the engine's angle and rotation helpers on glm, taking and giving degrees and working in
 * radians inside. A zero axis or direction gives a fixed result, not NaN. SafeNormalize supplies
 * that test for the rotation builders, and EulerFromQuat undoes QuatFromEuler by reading the
 * angles back from the matrix.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>

namespace cw {

namespace {
constexpr float kDeg = 3.14159265358979323846f / 180.0f;
}

Color Color::Lerp(const Color& x, const Color& y, float t) {
  t = Clamp01(t);
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

Vec3 SafeNormalize(const Vec3& v) {
  float len = glm::length(v);
  return len > 1e-5f ? v / len : Vec3(0);
}

Vec2 SafeNormalize(const Vec2& v) {
  float len = glm::length(v);
  return len > 1e-5f ? v / len : Vec2(0);
}

float Angle(const Vec3& u, const Vec3& v) {
  float d = std::sqrt(glm::dot(u, u) * glm::dot(v, v));
  if (d < 1e-15f) return 0;
  // Rounding can push the ratio just past 1, where acos gives NaN.
  float c = std::clamp(glm::dot(u, v) / d, -1.0f, 1.0f);
  return std::acos(c) / kDeg;
}

float SignedAngle(const Vec3& u, const Vec3& v, const Vec3& n) {
  float sign = glm::dot(n, glm::cross(u, v)) < 0 ? -1.0f : 1.0f;
  return Angle(u, v) * sign;
}

Quat QuatFromEuler(const Vec3& d) {
  // Fixed-axis z, x, y equals the product y * x * z applied to a vector.
  Quat qx = glm::angleAxis(d.x * kDeg, Vec3(1, 0, 0));
  Quat qy = glm::angleAxis(d.y * kDeg, Vec3(0, 1, 0));
  Quat qz = glm::angleAxis(d.z * kDeg, Vec3(0, 0, 1));
  return qy * qx * qz;
}

Vec3 EulerFromQuat(const Quat& qIn) {
  Quat q = glm::normalize(qIn);
  glm::mat3 m = glm::mat3_cast(q);
  // R = Ry * Rx * Rz; m[col][row]. Row 1, col 2 is -sin(x).
  float sx = -m[2][1];
  float x, y, z;
  if (std::abs(sx) < 0.9999999f) {
    x = std::asin(std::clamp(sx, -1.0f, 1.0f));
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {  // gimbal lock: fold z into y
    x = sx > 0 ? 1.5707963f : -1.5707963f;
    // At x = 90 or -90, y and z turn about the same axis, so only their combined turn can be read
    // from the matrix.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  auto wrap = [](float rad) {
    float deg = rad / kDeg;
    deg = std::fmod(deg, 360.0f);
    // asin and atan2 give negative angles too: -30 becomes 330, and a value just under 360 becomes
    // 0 on the next line.
    if (deg < 0) deg += 360.0f;
    if (deg >= 359.9999f) deg = 0;
    return deg;
  };
  return {wrap(x), wrap(y), wrap(z)};
}

Quat AngleAxis(float degrees, const Vec3& axis) {
  Vec3 a = SafeNormalize(axis);
  if (a == Vec3(0)) return Quat(1, 0, 0, 0);
  return glm::angleAxis(degrees * kDeg, a);
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
  Vec3 f = SafeNormalize(forward);
  if (f == Vec3(0)) return Quat(1, 0, 0, 0);
  Vec3 r = SafeNormalize(glm::cross(up, f));
  // Up parallel to forward leaves no sideways direction, so another axis stands in: with both at
  // (0, 1, 0), z is used and r becomes (-1, 0, 0).
  if (r == Vec3(0)) r = SafeNormalize(glm::cross(Vec3(0, 0, 1) == f ? Vec3(0, 1, 0) : Vec3(0, 0, 1), f));
  if (r == Vec3(0)) r = Vec3(1, 0, 0);
  Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: local x, y, z in world
  return glm::normalize(glm::quat_cast(m));
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }

float MoveTowards(float current, float target, float maxDelta) {
  if (std::abs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
  Vec3 d = target - current;
  float len = glm::length(d);
  if (len <= maxDelta || len == 0.0f) return target;
  return current + d / len * maxDelta;
}

float DeltaAngle(float current, float target) {
  // From 350 to 10 this gives -340, which the last step turns into 20.
  float d = std::fmod(target - current, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return d;
}

double TurnDegrees(double time, double degreesPerSecond) {
  double a = std::fmod(time * degreesPerSecond, 360.0);
  // fmod keeps the sign of the product, so a turn of -90 becomes 270.
  return a < 0 ? a + 360.0 : a;
}

bool Approximately(float a, float b) {
  // The tolerance is 1e-6 up to magnitude 1 and grows with the larger value beyond it, to about
  // 0.001 near 1000.
  return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), 1e-6f);
}

}  // namespace cw
