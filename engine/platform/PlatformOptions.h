#pragma once
// How an executable runs, from its command line:
//   (nothing)            a window, 540 x 960, resizable, with vsync
//   --window WxH         the window's (or offscreen image's, or headless screen's) size
//   --headless           no window and no GL at all: culling only (tests, autopilot)
//   --screenshot FILE    offscreen GL (SDL's offscreen driver): draw --frames frames, write FILE (PNG)
//   --frames N           frames to run (screenshot: default 30; headless and window: 0 = until quit)
//   --stats              draw calls and triangles in a text overlay
//   --no-vsync           do not wait for the display in window mode
// Arguments it does not know are kept in `rest`, in order, for the application.
#include <string>
#include <vector>

namespace cw {

enum class PlatformMode { Window, Headless, Screenshot };

struct PlatformOptions {
  PlatformMode mode = PlatformMode::Window;
  int width = 540;
  int height = 960;
  std::string screenshotPath;
  int frames = 0;
  bool stats = false;
  bool vsync = true;
  std::vector<std::string> rest;
};

// False with `error` set on a malformed option (missing value, bad size, two modes).
bool ParsePlatformOptions(int argc, const char* const* argv, PlatformOptions& options, std::string& error);

}  // namespace cw
