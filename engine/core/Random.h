#pragma once
// The shared uniform generator. One process-wide sequence, reset by InitState, reproducible
// across runs and platforms for a given seed (mt19937 bits, mappings of our own).
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace cw {

class Random {
 public:
  static void InitState(uint32_t seed);
  static uint32_t seed();

  // [a, b): b is never drawn; returns a when b <= a.
  static int Range(int a, int b);
  // [a, b]: both ends can be drawn.
  static float Range(float a, float b);
  static float value();  // [0, 1]

  static glm::vec3 insideUnitSphere();
  static glm::vec2 insideUnitCircle();
  static glm::vec3 onUnitSphere();

  // The mappings from one 32-bit draw: 0 gives 0 (or a), 0xFFFFFFFF gives 1 (or b).
  static float UnitFromBits(uint32_t bits);
  static float RangeFromBits(uint32_t bits, float a, float b);
};

}  // namespace cw
