#include "engine/core/Random.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace cw {

namespace {

constexpr uint32_t kDefaultSeed = 5489u;  // mt19937's own default, so an unseeded run is reproducible too
constexpr double kMaxBits = 4294967295.0;

struct State {
  std::mt19937 engine{kDefaultSeed};
  uint32_t seed = kDefaultSeed;
};

State& GetState() {
  static State state;
  return state;
}

uint32_t NextBits() { return static_cast<uint32_t>(GetState().engine()); }

// Squares of floats are exact in double, so a compiler fusing the multiply-adds cannot change
// the sum, and rejection sampling takes the same number of draws on every platform.
double LengthSquared(float x, float y, float z = 0.0f) {
  return static_cast<double>(x) * x + static_cast<double>(y) * y + static_cast<double>(z) * z;
}

}  // namespace

void Random::InitState(uint32_t seed) {
  State& state = GetState();
  state.engine.seed(seed);
  state.seed = seed;
}

uint32_t Random::seed() { return GetState().seed; }

int Random::Range(int a, int b) {
  if (b <= a) return a;
  constexpr uint64_t kBitsCount = uint64_t{1} << 32;
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);  // 1 .. 2^32 - 1
  // Reject the incomplete block at the top so every value is equally likely.
  const uint64_t limit = kBitsCount - kBitsCount % span;
  uint64_t bits = NextBits();
  while (bits >= limit) bits = NextBits();
  return static_cast<int>(static_cast<int64_t>(a) + static_cast<int64_t>(bits % span));
}

float Random::Range(float a, float b) { return RangeFromBits(NextBits(), a, b); }

float Random::value() { return UnitFromBits(NextBits()); }

float Random::UnitFromBits(uint32_t bits) { return static_cast<float>(bits / kMaxBits); }

float Random::RangeFromBits(uint32_t bits, float a, float b) {
  const double t = bits / kMaxBits;
  // a(1-t) + bt hits both ends exactly; the explicit fma gives the same rounding whether or not
  // the compiler would contract the expression on its own.
  const double mixed = std::fma(static_cast<double>(b), t, static_cast<double>(a) * (1.0 - t));
  return std::clamp(static_cast<float>(mixed), std::min(a, b), std::max(a, b));
}

glm::vec3 Random::insideUnitSphere() {
  for (;;) {
    const glm::vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    if (LengthSquared(p.x, p.y, p.z) <= 1.0) return p;
  }
}

glm::vec2 Random::insideUnitCircle() {
  for (;;) {
    const glm::vec2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    if (LengthSquared(p.x, p.y) <= 1.0) return p;
  }
}

glm::vec3 Random::onUnitSphere() {
  // Uniform direction from a point uniform in the ball; points near the centre have no
  // reliable direction.
  for (;;) {
    const glm::vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    const double lengthSquared = LengthSquared(p.x, p.y, p.z);
    if (lengthSquared > 1.0 || lengthSquared < 1e-6) continue;
    const double length = std::sqrt(lengthSquared);
    return glm::vec3(static_cast<float>(p.x / length), static_cast<float>(p.y / length),
                     static_cast<float>(p.z / length));
  }
}

}  // namespace cw
