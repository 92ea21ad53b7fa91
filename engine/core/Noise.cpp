#include "engine/core/Noise.h"

#include <algorithm>
#include <cmath>

#define STB_PERLIN_IMPLEMENTATION
#include <stb_perlin.h>

namespace cw {

float Noise::Perlin(float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
  // stb's lattice repeats every 256 cells, so reducing the input changes no value but keeps stb's
  // float-to-int floor from overflowing on far coordinates. The reduction is exact, as fmod's is
  // (256 is a power of two and the whole multiple taken off is never larger than the input), but a
  // few instructions: WebAssembly's fmod is a slow loop, and the water's waves ask for it at every
  // vertex every frame.
  const auto reduce = [](float v) { return v - 256.0f * std::trunc(v / 256.0f); };
  x = reduce(x);
  y = reduce(y);
  const float n = stb_perlin_noise3(x, y, 0.0f, 0, 0, 0);
  return std::clamp(n * 0.5f + 0.5f, 0.0f, 1.0f);
}

}  // namespace cw
