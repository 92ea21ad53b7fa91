#pragma once
// Command line of the crumbleway executable.
#include <optional>
#include <string>
#include <vector>

namespace cw {

struct AppOptions {
  bool headless = false;
  int frames = -1;  // -1: until quit (headless: 600)
  uint32_t seed = 0;
  float frameTime = 1.0f / 60.0f;
  bool frameTimeSet = false;
  std::string dataDir;
  std::string assetsDir;
  std::vector<std::string> rest;  // options for the platform layer
};

// Parses argv; on a bad option returns nullopt and a message in `error`.
std::optional<AppOptions> ParseOptions(int argc, char** argv, std::string& error);

}  // namespace cw
