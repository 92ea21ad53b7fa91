#pragma once
// --generate N --out DIR: draws N level records of difficulty rising over kRampLevels levels (road length, the mix and
// order of tile kinds, cars and humans, the collapse's pace, the locations by turns), proves each
// by playing it (won by the autopilot with every human, by day and by night, and lost idle) and
// writes the proven ones as DIR/levelNN.json. A level that fails is drawn again from the next seed.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Options.h"

namespace cw {

class LevelGenerator {
 public:
  // The tile kinds in the order they are introduced, each first alone.
  static const std::vector<std::string>& KindOrder();
  // Where in a run of `count` levels each kind of KindOrder is introduced (-1: not at all).
  static std::vector<int> Introductions(int count);
  // The record of level `index` (from 0) of `count`, drawn from `seed`.
  static nlohmann::json Draw(int index, int count, uint32_t seed);
  // The whole command; returns the exit status (2 for a bad --out).
  static int Run(const AppOptions& options, int maxFrames, const char* argv0);

  // The least lead over the collapse a proven level leaves the autopilot, in seconds.
  static constexpr double kProofMargin = 0.5;
  // Levels from the easiest to the hardest draw.
  static constexpr int kRampLevels = 75;
  // Draws per level before the generator gives up.
  static constexpr int kDrawsPerLevel = 40;
};

}  // namespace cw
