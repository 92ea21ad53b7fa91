#pragma once
// The crumbleway executable's own options (the platform layer parses the mode first).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cw {

struct AppOptions {
  uint32_t seed = 0;
  float frameTime = 1.0f / 60.0f;
  bool frameTimeSet = false;
  std::string dataDir;
  std::string assetsDir;
  int scene = 0;    // build index of the first scene
  int level = -1;   // start as if this many levels had been completed
  int levels = 1;   // headless: levels to play in a row
  bool idle = false;
  std::string inputFile;
  std::vector<std::string> watches;
  bool autopilot = false;  // plays by itself through the player's input path
  std::string recordFile;  // writes the input as a recording
  bool validate = false;   // plays the catalogue with the autopilot and idle, prints a table
  int levelsFrom = -1;     // --validate: the first and last catalogue entries (-1: the ends)
  int levelsTo = -1;
  int seeds = 1;           // --validate: seeds each level is played with (--seed and those after)
  int jobs = 0;               // --validate: levels played side by side (0: one per core)
  double requireStars = 0;    // --validate: the stars each won level must get (0: any)
  bool rowsJson = false;      // --validate: each row as a JSON line instead of the table
  int generate = 0;           // --generate N: level records to draw, prove and write
  std::string outDir;         // --generate: the folder they go to
  bool seedSet = false;
  bool levelSet = false;
  bool help = false;
};

// The options above that take a value, for the platform layer to pass through whole.
inline constexpr std::array<std::string_view, 17> kAppValueOptions = {
    "--seed",   "--frame-time", "--scene",  "--level",  "--levels",      "--data-dir",
    "--assets", "--input",      "--watch",  "--record", "--levels-from", "--levels-to",
    "--seeds",  "--jobs",       "--require-stars", "--generate", "--out"};

// Parses what the platform layer left; nullopt and a message on a bad option.
std::optional<AppOptions> ParseAppOptions(const std::vector<std::string>& args, std::string& error);

extern const char* kUsage;

}  // namespace cw
