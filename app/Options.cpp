#include "app/Options.h"

#include <cstdlib>

namespace cw {

const char* kUsage =
    "usage: crumbleway [--window WxH | --headless | --screenshot FILE] [--frames N] [--stats]\n"
    "                  [--seed S] [--frame-time T] [--data-dir DIR] [--assets DIR]\n"
    "                  [--scene I] [--level N] [--levels K] [--idle] [--input FILE] [--watch PATH]...\n";

namespace {
bool Number(const std::string& s, double& out) {
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && end && *end == 0;
}
}  // namespace

std::optional<AppOptions> ParseAppOptions(const std::vector<std::string>& args, std::string& error) {
  AppOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string* {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return nullptr;
      }
      return &args[++i];
    };
    auto number = [&](double lo, double hi, double& out) {
      const std::string* v = value();
      if (!v) return false;
      if (!Number(*v, out) || out < lo || out > hi) {
        error = a + " needs a number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", got \"" + *v + "\"";
        return false;
      }
      return true;
    };
    double n = 0;
    if (a == "--seed") {
      if (!number(0, 4294967295.0, n)) return std::nullopt;
      o.seed = static_cast<uint32_t>(n);
    } else if (a == "--frame-time") {
      if (!number(1e-4, 1, n)) return std::nullopt;
      o.frameTime = static_cast<float>(n);
      o.frameTimeSet = true;
    } else if (a == "--scene") {
      if (!number(0, 1e6, n)) return std::nullopt;
      o.scene = static_cast<int>(n);
    } else if (a == "--level") {
      if (!number(0, 1e9, n)) return std::nullopt;
      o.level = static_cast<int>(n);
    } else if (a == "--levels") {
      if (!number(1, 1e6, n)) return std::nullopt;
      o.levels = static_cast<int>(n);
    } else if (a == "--idle") {
      o.idle = true;
    } else if (a == "--data-dir" || a == "--assets" || a == "--input" || a == "--watch") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      if (a == "--data-dir") o.dataDir = *v;
      if (a == "--assets") o.assetsDir = *v;
      if (a == "--input") o.inputFile = *v;
      if (a == "--watch") o.watches.push_back(*v);
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else {
      error = "unknown option " + a;
      return std::nullopt;
    }
  }
  return o;
}

}  // namespace cw
