#include "engine/platform/PlatformOptions.h"

#include <charconv>
#include <string_view>

namespace cw {

namespace {
bool ParseInt(std::string_view s, int& out) {
  const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool ParseSize(std::string_view s, int& w, int& h) {
  const size_t x = s.find_first_of("xX");
  if (x == std::string_view::npos) return false;
  return ParseInt(s.substr(0, x), w) && ParseInt(s.substr(x + 1), h) && w > 0 && h > 0 && w <= 16384 && h <= 16384;
}
}  // namespace

bool ParsePlatformOptions(int argc, const char* const* argv, PlatformOptions& o, std::string& error) {
  bool modeSet = false, framesSet = false;
  const auto setMode = [&](PlatformMode m, std::string_view flag) {
    if (modeSet && o.mode != m) {
      error = std::string(flag) + " cannot be combined with another of --headless and --screenshot";
      return false;
    }
    o.mode = m;
    modeSet = true;
    return true;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    const auto value = [&](std::string_view& v) {
      if (i + 1 >= argc) {
        error = std::string(a) + " needs a value";
        return false;
      }
      v = argv[++i];
      return true;
    };
    std::string_view v;
    if (a == "--headless") {
      if (!setMode(PlatformMode::Headless, a)) return false;
    } else if (a == "--screenshot") {
      if (!value(v) || !setMode(PlatformMode::Screenshot, a)) return false;
      if (v.empty()) {
        error = "--screenshot needs a file name";
        return false;
      }
      o.screenshotPath = std::string(v);
    } else if (a == "--window") {
      if (!value(v)) return false;
      if (!ParseSize(v, o.width, o.height)) {
        error = "--window expects WIDTHxHEIGHT in pixels (for example 540x960), got \"" + std::string(v) + "\"";
        return false;
      }
    } else if (a == "--frames") {
      if (!value(v)) return false;
      if (!ParseInt(v, o.frames) || o.frames < 0) {
        error = "--frames expects a whole number of 0 or more, got \"" + std::string(v) + "\"";
        return false;
      }
      framesSet = true;
    } else if (a == "--stats") {
      o.stats = true;
    } else if (a == "--no-vsync") {
      o.vsync = false;
    } else {
      o.rest.emplace_back(a);
    }
  }
  if (o.mode == PlatformMode::Screenshot && !framesSet) o.frames = 30;
  if (o.mode == PlatformMode::Screenshot && o.frames == 0) {
    error = "--screenshot needs at least one frame (--frames 1 or more)";
    return false;
  }
  return true;
}

}  // namespace cw
