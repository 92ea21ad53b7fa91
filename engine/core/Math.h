#pragma once
// Maths types and the world-frame conventions shared by engine and game.
// World frame: left-handed, x right, y up, z forward. glm's rotation formulas
// already turn +z towards +x for a positive yaw, so only the camera flips z.
#include <climits>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace cw {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  bool operator==(const Color&) const = default;
  static Color Lerp(const Color& x, const Color& y, float t);
};

// Counters stop at the int bounds instead of wrapping (a wrapped level counter turns negative).
constexpr int SaturatingAdd(int a, int b) {
  int sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? INT_MAX : INT_MIN;
}

// The largest size or coordinate data may give (world units): far beyond any level, and far
// below what the physics broadphase and the navigation grid can turn into integers.
inline constexpr float kWorldLimit = 1e5f;

inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kRight{1, 0, 0};
inline constexpr Vec3 kForward{0, 0, 1};

// Lengths of 1e-5 or less normalise to zero.
Vec3 SafeNormalize(const Vec3& v);
Vec2 SafeNormalize(const Vec2& v);

// Unsigned angle between u and v in degrees (0 when either is near zero).
float Angle(const Vec3& u, const Vec3& v);
// Signed angle from u to v about n: the sign of n . (u x v), where 0 counts as positive.
float SignedAngle(const Vec3& u, const Vec3& v, const Vec3& n);

// Euler angles in degrees, applied z, then x, then y about fixed axes.
Quat QuatFromEuler(const Vec3& degrees);
// Inverse of QuatFromEuler, each angle in [0, 360).
Vec3 EulerFromQuat(const Quat& q);
Quat AngleAxis(float degrees, const Vec3& axis);
// Rotation whose forward is `forward` and whose up is as close to `up` as possible.
Quat LookRotation(const Vec3& forward, const Vec3& up = kUp);

float Clamp01(float v);
float Lerp(float a, float b, float t);
float InverseLerp(float a, float b, float v);
float MoveTowards(float current, float target, float maxDelta);
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta);
float DeltaAngle(float current, float target);  // shortest difference in (-180, 180]
// The turn in [0, 360) after `time` seconds at `degreesPerSecond`, worked out in double
// precision so that it stays exact however long the game has run.
double TurnDegrees(double time, double degreesPerSecond);
bool Approximately(float a, float b);

}  // namespace cw
