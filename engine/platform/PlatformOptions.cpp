/*
 * Turns a command line into a filled PlatformOptions, or into false with a message for the user.
 * ParsePlatformOptions walks the arguments once, left to right; a helper that takes a value
 * advances the walk's own index, and numbers pass through ParseInt and ParseSize down to the
 * strict ParseOptionInt. The screenshot's frame count is settled only after the walk, so it does
 * not matter whether --frames comes before or after --screenshot. Options are written as they are
 * read, so after false some may already have changed.
 */
#include "engine/platform/PlatformOptions.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace cw {

bool ParseOptionInt(std::string_view s, long long& out) {
  // from_chars stops quietly at the first character that does not fit: "12x" stores 12 in out and
  // is refused only because r.ptr falls short of the end. Do not use out after false.
  const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool ParseOptionReal(std::string_view s, double& out) {
#if defined(__cpp_lib_to_chars)
  const auto r = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::general);
  return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
#else
  // A library without floating-point from_chars: strtod, held to the same grammar (no spaces,
  // no leading '+', no hex, no inf or nan) by the characters it may see.
  if (s.empty() || s.front() == '+' || s.find_first_not_of("0123456789.eE+-") != std::string_view::npos) return false;
  const std::string text(s);
  char* end = nullptr;
  // strtod sets errno on overflow but never clears it, so an older error would refuse a good
  // number.
  errno = 0;
  out = std::strtod(text.c_str(), &end);
  return errno == 0 && end == text.c_str() + text.size() && std::isfinite(out);
#endif
}

namespace {
bool ParseInt(std::string_view s, int lo, int hi, int& out) {
  long long v = 0;
  // The range is checked on the long long, before the cast: 3000000000 is refused here instead of
  // being cut to fit an int.
  if (!ParseOptionInt(s, v) || v < lo || v > hi) return false;
  out = static_cast<int>(v);
  return true;
}

bool ParseSize(std::string_view s, int& w, int& h) {
  const size_t x = s.find_first_of("xX");
  if (x == std::string_view::npos) return false;
  // Split at the first x, "540x960x2" leaves "960x2" for the height, which ParseInt refuses. By
  // then w already holds 540.
  return ParseInt(s.substr(0, x), 1, kMaxWindowSide, w) && ParseInt(s.substr(x + 1), 1, kMaxWindowSide, h);
}
}  // namespace

bool ParsePlatformOptions(int argc, const char* const* argv, PlatformOptions& o, std::string& error,
                          std::span<const std::string_view> appValueOptions) {
  bool modeSet = false, framesSet = false;
  const auto setMode = [&](PlatformMode m, std::string_view flag) {
    // The same mode given twice is accepted; only two different ones clash.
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
      if (i + 1 >= argc || LooksLikeOption(argv[i + 1])) {
        error = std::string(a) + " needs a value";
        if (i + 1 < argc) error += ", got the option " + std::string(argv[i + 1]);
        return false;
      }
      // Stepping i here makes the loop skip the value, so it is not read as an argument of its
      // own.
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
        error = "--window expects WIDTHxHEIGHT in pixels from 1 to " + std::to_string(kMaxWindowSide) +
                " (for example 540x960), got \"" + std::string(v) + "\"";
        return false;
      }
      o.sizeGiven = true;
    } else if (a == "--frames") {
      if (!value(v)) return false;
      if (!ParseInt(v, 0, std::numeric_limits<int>::max(), o.frames)) {
        error = "--frames expects a whole number of 0 or more, got \"" + std::string(v) + "\"";
        return false;
      }
      framesSet = true;
    } else if (a == "--stats") {
      o.stats = true;
    } else if (a == "--blob-shadows") {
      o.blobShadows = true;
    } else if (a == "--no-vsync") {
      o.vsync = false;
    } else {
      o.rest.emplace_back(a);
      // The application's value, whatever it looks like, is the application's to judge.
      if (std::find(appValueOptions.begin(), appValueOptions.end(), a) != appValueOptions.end() && i + 1 < argc)
        o.rest.emplace_back(argv[++i]);
    }
  }
  // Without --frames a screenshot runs 30 frames; an explicit --frames 0 is kept and refused just
  // below.
  if (o.mode == PlatformMode::Screenshot && !framesSet) o.frames = 30;
  if (o.mode == PlatformMode::Screenshot && o.frames == 0) {
    error = "--screenshot needs at least one frame (--frames 1 or more)";
    return false;
  }
  return true;
}

}  // namespace cw
