#pragma once
// How an executable runs, from its command line:
//   (nothing)            a window, 540 x 960, resizable, with vsync
//   --window WxH         the window's (or offscreen image's, or headless screen's) size
//   --headless           no window and no GL at all: culling only (tests, autopilot)
//   --screenshot FILE    offscreen GL (SDL's offscreen driver): draw --frames frames, write FILE (PNG)
//   --frames N           frames to run (screenshot: default 30; headless and window: 0 = until quit)
//   --stats              draw calls and triangles in a text overlay
//   --no-vsync           do not wait for the display in window mode
//   --blob-shadows       soft blobs under things instead of the sun's shadow map (weak devices)
// Arguments it does not know are kept in `rest`, in order, for the application.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cw {

enum class PlatformMode { Window, Headless, Screenshot };

inline constexpr int kMaxWindowSide = 16384;

struct PlatformOptions {
  PlatformMode mode = PlatformMode::Window;
  int width = 540;
  int height = 960;
  bool sizeGiven = false;  // --window was on the command line
  std::string screenshotPath;
  int frames = 0;
  bool stats = false;
  bool vsync = true;
  bool blobShadows = false;
  std::vector<std::string> rest;
};

// False with `error` set on a malformed option (missing value, bad size, two modes).
// `appValueOptions` names the application's options that take a value: each is kept in
// `rest` with the argument after it, so that value is never read as a platform option.
bool ParsePlatformOptions(int argc, const char* const* argv, PlatformOptions& options, std::string& error,
                          std::span<const std::string_view> appValueOptions = {});

// Strict readers of option values, shared by every executable: the whole string in
// decimal, no spaces, no '+', no hex; a real number must be finite.
bool ParseOptionInt(std::string_view s, long long& out);
bool ParseOptionReal(std::string_view s, double& out);
// "--frames" given where a value was due: an option name is never taken as a value.
inline bool LooksLikeOption(std::string_view s) { return s.size() > 2 && s.substr(0, 2) == "--"; }

}  // namespace cw
