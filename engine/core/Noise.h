#pragma once
// Two-dimensional Perlin noise.

namespace cw {

class Noise {
 public:
  // Smooth noise in [0, 1], 0.5 on integer lattice points, repeating every 256 units.
  static float Perlin(float x, float y);
};

}  // namespace cw
