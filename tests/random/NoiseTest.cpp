/*
 * Checks the two-dimensional gradient noise for its range, its value at lattice points, its
 * smoothness, its 256-unit repeat and its behaviour for huge or non-finite input. The tests share
 * no state and can run in any order. Closeness is enough for the smoothness check, but the repeat
 * checks demand exactly equal floats.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Noise.h"

using cw::Noise;

namespace {

TEST(NoiseTest, GridStaysInUnitRangeAndUsesIt) {
  // The extremes start inverted, so the first sample replaces both, and noise stuck near 0.5 fails
  // the two checks after the loops.
  float low = 1, high = 0;
  for (int i = -200; i <= 200; ++i) {
    for (int j = -200; j <= 200; ++j) {
      const float v = Noise::Perlin(i * 0.137f, j * 0.091f);
      ASSERT_GE(v, 0.0f) << i << "," << j;
      ASSERT_LE(v, 1.0f) << i << "," << j;
      low = std::min(low, v);
      high = std::max(high, v);
    }
  }
  EXPECT_LT(low, 0.25f);
  EXPECT_GT(high, 0.75f);
}

TEST(NoiseTest, LatticePointsSitAtTheMiddle) {
  for (int i = -3; i <= 3; ++i) EXPECT_FLOAT_EQ(Noise::Perlin(float(i), float(2 * i + 1)), 0.5f);
}

TEST(NoiseTest, SmallStepGivesSmallChange) {
  constexpr float kStep = 1e-3f;
  for (int i = 0; i < 100; ++i) {
    for (int j = 0; j < 100; ++j) {
      const float x = i * 0.113f - 5.0f, y = j * 0.071f + 3.0f;
      const float v = Noise::Perlin(x, y);
      // A change of 0.01 over a step of 0.001 allows slopes up to 10, while a larger jump at a
      // cell border fails.
      ASSERT_NEAR(Noise::Perlin(x + kStep, y), v, 0.01f) << x << "," << y;
      ASSERT_NEAR(Noise::Perlin(x, y + kStep), v, 0.01f) << x << "," << y;
    }
  }
}

TEST(NoiseTest, DeterministicAndRepeatingEvery256Units) {
  // Points whose shifted copies are exact floats.
  const float points[][2] = {{12.25f, -56.5f}, {0.3125f, 0.6875f}, {-100.125f, 33.75f}};
  for (const auto& p : points) {
    const float v = Noise::Perlin(p[0], p[1]);
    EXPECT_EQ(Noise::Perlin(p[0], p[1]), v);
    EXPECT_EQ(Noise::Perlin(p[0] + 256.0f, p[1] - 512.0f), v);
  }
}

TEST(NoiseTest, FarCoordinatesGiveTheValueOfTheirPlaceInTheFirstRepeat) {
  // fmod's remainder is exact: the noise at a far point is the noise at its remainder, bit for bit.
  const float xs[] = {255.99998f, -255.99998f, 1234.5678f, -98765.43f, 3.3e6f, -7.7e7f, 1e9f, 0.1f};
  for (float x : xs)
    for (float y : xs)
      EXPECT_EQ(Noise::Perlin(x, y), Noise::Perlin(std::fmod(x, 256.0f), std::fmod(y, 256.0f))) << x << "," << y;
}

TEST(NoiseTest, FarAndInvalidCoordinatesStayInRange) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inputs[][2] = {{1e9f, 3.5f}, {-3e38f, 2e20f}, {inf, 0}, {0, -inf}, {nan, 1}};
  for (const auto& p : inputs) {
    const float v = Noise::Perlin(p[0], p[1]);
    // NaN fails every ordered comparison, so these checks reject a NaN result too.
    EXPECT_GE(v, 0.0f) << p[0] << "," << p[1];
    EXPECT_LE(v, 1.0f) << p[0] << "," << p[1];
  }
}

}  // namespace
