#include "engine/core/Noise.h"

#include <algorithm>
#include <cmath>

#define STB_PERLIN_IMPLEMENTATION
#include <stb_perlin.h>

namespace cw {

float Noise::Perlin(float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
  // stb's lattice repeats every 256 cells, and fmod is exact, so reducing the input changes no
  // value but keeps stb's float-to-int floor from overflowing on far coordinates.
  x = std::fmod(x, 256.0f);
  y = std::fmod(y, 256.0f);
  const float n = stb_perlin_noise3(x, y, 0.0f, 0, 0, 0);
  return std::clamp(n * 0.5f + 0.5f, 0.0f, 1.0f);
}

}  // namespace cw
