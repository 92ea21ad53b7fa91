/*
 * Turns the game's command line into an AppOptions, or into one error message. A single pass looks
 * at each argument, and small helpers fetch, convert and range-check the value that follows it.
 * The first problem ends the parse, so a caller gets either a complete set of options or none.
 */
#include "app/Options.h"

#include <cstdio>

#include "engine/platform/PlatformOptions.h"

namespace cw {

const char* kUsage =
    "usage: crumbleway [--window WxH | --headless | --screenshot FILE] [--frames N] [--stats] [--no-vsync]\n"
    "                  [--seed S] [--frame-time T] [--data-dir DIR] [--assets DIR]\n"
    "                  [--scene I] [--level N] [--levels K] [--idle] [--input FILE] [--watch PATH]...\n";

namespace {
// Used for the bounds in messages: 1e-4 prints as 0.0001 and 1 as 1, without the padding zeros of
// std::to_string.
std::string Format(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}
}  // namespace

// Options such as --window or --frames have no branch here and would be refused as unknown, so
// `args` must come without them. A repeated option overwrites its earlier value, except --watch,
// which adds to the list.
std::optional<AppOptions> ParseAppOptions(const std::vector<std::string>& args, std::string& error) {
  AppOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string* {
      // A following option is not swallowed as a value: "--seed --idle" reports the missing seed
      // and names --idle.
      if (i + 1 >= args.size() || LooksLikeOption(args[i + 1])) {
        error = a + " needs a value";
        if (i + 1 < args.size()) error += ", got the option " + args[i + 1];
        return nullptr;
      }
      // Moves the loop's index onto the value, so the next round starts after it. `a` still refers
      // to the option itself, which the messages rely on.
      return &args[++i];
    };
    auto text = [&](std::string& out, const char* what) {
      const std::string* v = value();
      if (!v) return false;
      if (v->empty()) {
        error = a + " needs " + what + ", got an empty one";
        return false;
      }
      out = *v;
      return true;
    };
    auto whole = [&](long long lo, long long hi, long long& out) {
      const std::string* v = value();
      if (!v) return false;
      // `out` may already be overwritten when the range test fails, so callers use it after
      // success alone.
      if (!ParseOptionInt(*v, out) || out < lo || out > hi) {
        error = a + " expects a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", got \"" +
                *v + "\"";
        return false;
      }
      return true;
    };
    auto real = [&](double lo, double hi, double& out) {
      const std::string* v = value();
      if (!v) return false;
      if (!ParseOptionReal(*v, out) || out < lo || out > hi) {
        error = a + " expects a number from " + Format(lo) + " to " + Format(hi) + ", got \"" + *v + "\"";
        return false;
      }
      return true;
    };
    long long n = 0;
    double r = 0;
    if (a == "--seed") {
      if (!whole(0, 4294967295LL, n)) return std::nullopt;
      o.seed = static_cast<uint32_t>(n);
    } else if (a == "--frame-time") {
      if (!real(1e-4, 1, r)) return std::nullopt;
      o.frameTime = static_cast<float>(r);
      // Records that the option was given, which the value cannot show when it equals the default.
      o.frameTimeSet = true;
    } else if (a == "--scene") {
      if (!whole(0, 1000000, n)) return std::nullopt;
      o.scene = static_cast<int>(n);
    } else if (a == "--level") {
      if (!whole(0, 1000000000, n)) return std::nullopt;
      o.level = static_cast<int>(n);
    } else if (a == "--levels") {
      if (!whole(1, 1000000, n)) return std::nullopt;
      o.levels = static_cast<int>(n);
    } else if (a == "--idle") {
      o.idle = true;
    } else if (a == "--data-dir") {
      if (!text(o.dataDir, "a folder")) return std::nullopt;
    } else if (a == "--assets") {
      if (!text(o.assetsDir, "a folder")) return std::nullopt;
    } else if (a == "--input") {
      if (!text(o.inputFile, "a file")) return std::nullopt;
    } else if (a == "--watch") {
      std::string path;
      if (!text(path, "a path")) return std::nullopt;
      const size_t dot = path.rfind('.');
      // Checks the last dot, the one ReadWatch splits at. "Car.position" passes; ".x", "Car." and
      // "Car:.x" lack an object, a field and a component. Whether the object exists is not known
      // until the path is read.
      if (dot == std::string::npos || dot == 0 || dot + 1 == path.size() || path[dot - 1] == ':') {
        error = "--watch expects Object.property or Object:Component.field, got \"" + path + "\"";
        return std::nullopt;
      }
      o.watches.push_back(path);
    } else if (a == "--help" || a == "-h") {
      // Parsing goes on, so a bad option after --help is still an error.
      o.help = true;
    } else {
      error = "unknown option " + a;
      return std::nullopt;
    }
  }
  return o;
}

}  // namespace cw
