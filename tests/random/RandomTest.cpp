/*
 * Tests the shared random generator, which is seeded through static calls and then drawn from as
 * numbers, ranges and points in or on round shapes. All draws advance one common state, so each
 * test that draws seeds it first, which also makes the statistical checks give the same result on
 * every run. The mappings from raw bits to floats are tested apart from the generator, with the
 * lowest, middle and highest bit patterns.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <glm/geometric.hpp>
#include <set>
#include <vector>

#include "engine/core/Random.h"

using cw::Random;

namespace {

constexpr int kDraws = 20000;

// One of every kind of draw, so a change in how any of them consumes bits shows up.
std::vector<float> MixedSequence(uint32_t seed) {
  // Reseeding restarts the sequence, whatever was drawn before.
  Random::InitState(seed);
  std::vector<float> out;
  for (int i = 0; i < 50; ++i) {
    out.push_back(static_cast<float>(Random::Range(-100, 100)));
    out.push_back(Random::Range(-2.5f, 7.0f));
    out.push_back(Random::value());
    const glm::vec3 s = Random::insideUnitSphere();
    const glm::vec2 c = Random::insideUnitCircle();
    const glm::vec3 d = Random::onUnitSphere();
    // Every round adds 3 single values and these 8 components, 550 floats in all.
    out.insert(out.end(), {s.x, s.y, s.z, c.x, c.y, d.x, d.y, d.z});
  }
  return out;
}

TEST(RandomTest, SameSeedGivesSameSequence) {
  const auto first = MixedSequence(42);
  // Still the seed given, although the state has moved on by many draws.
  EXPECT_EQ(Random::seed(), 42u);
  Random::Range(0, 10);  // state left mid-sequence must not leak into the next run
  EXPECT_EQ(MixedSequence(42), first);
  EXPECT_NE(MixedSequence(43), first);
}

TEST(RandomTest, SeededSequenceIsPinned) {
  // mt19937's standard-mandated first output for seed 5489 is 3499211612; saved layouts and
  // replays depend on the mappings below staying as they are.
  Random::InitState(5489);
  // A draw uses up the generator's output, so the seed is set again before each of the three
  // checks to meet the same first number.
  EXPECT_EQ(Random::value(), Random::UnitFromBits(3499211612u));
  Random::InitState(5489);
  // The integer mapping is the raw bits modulo the width, counted from the lower bound: here 12.
  EXPECT_EQ(Random::Range(0, 100), 3499211612 % 100);
  Random::InitState(5489);
  EXPECT_EQ(Random::Range(-1.0f, 1.0f), Random::RangeFromBits(3499211612u, -1.0f, 1.0f));
}

TEST(RandomTest, IntegerRangeExcludesUpperEnd) {
  Random::InitState(7);
  const struct {
    int a, b;
  } ranges[] = {{0, 3}, {-5, -2}, {10, 11}, {-1, 1}};
  for (const auto& r : ranges) {
    std::set<int> seen;
    for (int i = 0; i < kDraws; ++i) {
      const int v = Random::Range(r.a, r.b);
      ASSERT_GE(v, r.a);
      ASSERT_LT(v, r.b);
      seen.insert(v);
    }
    // Each value must have turned up: -5 to -2 gives -5, -4 and -3, so three. With this many draws
    // a missing value means it cannot be reached.
    EXPECT_EQ(seen.size(), static_cast<size_t>(r.b - r.a)) << r.a << ".." << r.b;
  }
}

TEST(RandomTest, IntegerRangeHandlesFullWidth) {
  Random::InitState(11);
  bool negative = false, positive = false;
  for (int i = 0; i < 1000; ++i) {
    // The width, 4294967295, does not fit an int, so computing it as b - a in int would overflow.
    const int v = Random::Range(INT_MIN, INT_MAX);
    ASSERT_LT(v, INT_MAX);
    negative |= v < 0;
    positive |= v > 0;
  }
  EXPECT_TRUE(negative && positive);
}

TEST(RandomTest, DegenerateRanges) {
  Random::InitState(3);
  EXPECT_EQ(Random::Range(4, 4), 4);
  // An empty or reversed integer range returns its first argument, not the smaller one.
  EXPECT_EQ(Random::Range(5, 2), 5);
  EXPECT_EQ(Random::Range(INT_MAX, INT_MIN), INT_MAX);
  EXPECT_EQ(Random::Range(2.5f, 2.5f), 2.5f);
  for (int i = 0; i < 100; ++i) {
    const float v = Random::Range(3.0f, 1.0f);  // reversed bounds still stay between them
    ASSERT_GE(v, 1.0f);
    ASSERT_LE(v, 3.0f);
  }
}

TEST(RandomTest, FloatMappingReachesBothEnds) {
  EXPECT_EQ(Random::UnitFromBits(0), 0.0f);
  // The top is included, so unlike the integer ranges a float draw can equal its upper bound.
  EXPECT_EQ(Random::UnitFromBits(0xFFFFFFFFu), 1.0f);
  EXPECT_FLOAT_EQ(Random::UnitFromBits(0x80000000u), 0.5f);
  // Picked for rounding and overflow. With a = -1e6 and b = 3.3, a + (b - a) in float gives
  // 3.3125, not 3.3. With ±3e38, b - a exceeds the largest float and becomes infinite.
  const struct {
    float a, b;
  } ranges[] = {{0, 1}, {-1, 1}, {0.1f, 0.7f}, {-1e6f, 3.3f}, {5, 5}, {7, -2}, {-3e38f, 3e38f}};
  for (const auto& r : ranges) {
    // Exact equality, also for the reversed pair: zero bits give the first bound and full bits the
    // second.
    EXPECT_EQ(Random::RangeFromBits(0, r.a, r.b), r.a) << r.a << ".." << r.b;
    EXPECT_EQ(Random::RangeFromBits(0xFFFFFFFFu, r.a, r.b), r.b) << r.a << ".." << r.b;
    const float middle = Random::RangeFromBits(0x80000000u, r.a, r.b);
    EXPECT_GE(middle, std::min(r.a, r.b));
    EXPECT_LE(middle, std::max(r.a, r.b));
  }
}

TEST(RandomTest, FloatDrawsStayInClosedRange) {
  Random::InitState(99);
  float low = 1, high = 0;
  for (int i = 0; i < kDraws; ++i) {
    const float v = Random::Range(0.25f, 0.75f);
    ASSERT_GE(v, 0.25f);
    ASSERT_LE(v, 0.75f);
    const float u = Random::value();
    ASSERT_GE(u, 0.0f);
    ASSERT_LE(u, 1.0f);
    low = std::min(low, u);
    high = std::max(high, u);
  }
  // Staying in range is not enough: the draws must also come close to both ends.
  EXPECT_LT(low, 0.01f);
  EXPECT_GT(high, 0.99f);
}

TEST(RandomTest, SphereAndCircleDraws) {
  Random::InitState(1234);
  // Summed in double so that rounding over 20000 additions does not blur the means.
  glm::dvec3 insideSum(0), onSum(0);
  glm::dvec2 circleSum(0);
  for (int i = 0; i < kDraws; ++i) {
    const glm::vec3 inside = Random::insideUnitSphere();
    const glm::vec2 circle = Random::insideUnitCircle();
    const glm::vec3 on = Random::onUnitSphere();
    // No tolerance here: rounding must not push a point outside. Points on the surface may be off
    // by a little either way.
    ASSERT_LE(glm::length(inside), 1.0f);
    ASSERT_LE(glm::length(circle), 1.0f);
    ASSERT_NEAR(glm::length(on), 1.0f, 1e-6f);
    insideSum += glm::dvec3(inside);
    circleSum += glm::dvec2(circle);
    onSum += glm::dvec3(on);
  }
  // No favoured side: the means sit near the centre.
  EXPECT_LT(glm::length(insideSum / double(kDraws)), 0.03);
  EXPECT_LT(glm::length(circleSum / double(kDraws)), 0.03);
  // The mean of 20000 random unit vectors is typically about 1 / sqrt(20000) = 0.007 long, so 0.03
  // leaves ample room for chance but catches a lean to one side.
  EXPECT_LT(glm::length(onSum / double(kDraws)), 0.03);
}

}  // namespace
