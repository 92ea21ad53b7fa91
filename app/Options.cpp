/*
 * Turns the command line into an AppOptions, or into one error message. ParseAppOptions first
 * walks the arguments, checking each value by itself, and then checks which options may stand
 * together, so their order on the command line does not matter for those rules. The first problem
 * found ends the parsing. An option that takes a value must also be listed in kAppValueOptions,
 * which the platform layer uses to pass the value through.
 */
#include "app/Options.h"

#include <cstdio>

#include "engine/platform/PlatformOptions.h"

namespace cw {

const char* kUsage =
    "usage: crumbleway [--window WxH | --headless | --screenshot FILE] [--frames N] [--stats] [--no-vsync] [--blob-shadows]\n"
    "                  [--seed S] [--frame-time T] [--data-dir DIR] [--assets DIR]\n"
    "                  [--scene I] [--level N] [--levels K] [--idle] [--input FILE] [--watch PATH]...\n"
    "                  [--autopilot] [--record FILE]\n"
    "       crumbleway --validate [--levels-from A --levels-to B] [--seed S] [--seeds N] [--frame-time T] [--frames N]\n"
    "                  [--jobs N] [--require-stars R] [--rows-json] [--data-dir DIR] [--assets DIR]\n"
    "       crumbleway --generate N --out DIR [--seed S] [--assets DIR]\n";

namespace {
// Prints limits in error messages without trailing zeros: 0.0001 and 1, where std::to_string would
// give 0.000100 and 1.000000.
std::string Format(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}
}  // namespace

std::optional<AppOptions> ParseAppOptions(const std::vector<std::string>& args, std::string& error) {
  AppOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument and moves i past it, so the loop does not read it as an option. The
    // reference a was bound before that and still names the option in messages. A following option
    // is not swallowed: \"--seed --idle\" fails with \"--seed needs a value, got the option
    // --idle\".
    auto value = [&]() -> const std::string* {
      if (i + 1 >= args.size() || LooksLikeOption(args[i + 1])) {
        error = a + " needs a value";
        if (i + 1 < args.size()) error += ", got the option " + args[i + 1];
        return nullptr;
      }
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
    // Both limits are allowed. out may already hold a refused number when this returns false, so
    // callers must leave without using it.
    auto whole = [&](long long lo, long long hi, long long& out) {
      const std::string* v = value();
      if (!v) return false;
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
      // The upper limit is the largest uint32_t, so the cast below loses nothing.
      if (!whole(0, 4294967295LL, n)) return std::nullopt;
      o.seed = static_cast<uint32_t>(n);
      o.seedSet = true;
    } else if (a == "--frame-time") {
      // The lower limit keeps the frame time above zero.
      if (!real(1e-4, 1, r)) return std::nullopt;
      o.frameTime = static_cast<float>(r);
      o.frameTimeSet = true;
    } else if (a == "--scene") {
      if (!whole(0, 1000000, n)) return std::nullopt;
      o.scene = static_cast<int>(n);
    } else if (a == "--level") {
      if (!whole(0, 1000000000, n)) return std::nullopt;
      o.level = static_cast<int>(n);
      o.levelSet = true;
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
      // There must be text on both sides of the last dot, and no colon right before it.
      // \"Door.angle\" and \"Door:Hinge.angle\" pass; \"Door\", \".angle\", \"Door.\" and
      // \"Door:.angle\" do not. Whether such an object exists is not checked here.
      if (dot == std::string::npos || dot == 0 || dot + 1 == path.size() || path[dot - 1] == ':') {
        error = "--watch expects Object.property or Object:Component.field, got \"" + path + "\"";
        return std::nullopt;
      }
      o.watches.push_back(path);
    } else if (a == "--autopilot") {
      o.autopilot = true;
    } else if (a == "--record") {
      if (!text(o.recordFile, "a file")) return std::nullopt;
    } else if (a == "--validate") {
      o.validate = true;
    } else if (a == "--levels-from") {
      if (!whole(0, 1000000, n)) return std::nullopt;
      o.levelsFrom = static_cast<int>(n);
    } else if (a == "--levels-to") {
      if (!whole(0, 1000000, n)) return std::nullopt;
      o.levelsTo = static_cast<int>(n);
    } else if (a == "--seeds") {
      if (!whole(1, 10000, n)) return std::nullopt;
      o.seeds = static_cast<int>(n);
    } else if (a == "--jobs") {
      if (!whole(1, 1024, n)) return std::nullopt;
      o.jobs = static_cast<int>(n);
    } else if (a == "--require-stars") {
      if (!real(0, 3, r)) return std::nullopt;
      o.requireStars = r;
    } else if (a == "--rows-json") {
      o.rowsJson = true;
    } else if (a == "--generate") {
      if (!whole(1, 10000, n)) return std::nullopt;
      o.generate = static_cast<int>(n);
    } else if (a == "--out") {
      if (!text(o.outDir, "a folder")) return std::nullopt;
    } else if (a == "--help" || a == "-h") {
      // Only sets the flag: the remaining arguments and the combinations are still checked, and an
      // error among them wins over the help.
      o.help = true;
    } else {
      error = "unknown option " + a;
      return std::nullopt;
    }
  }
  // Options that cannot go together.
  auto conflict = [&](bool a, const char* na, bool b, const char* nb) {
    if (a && b) error = std::string(na) + " cannot be used with " + nb;
    return a && b;
  };
  if (conflict(o.autopilot, "--autopilot", o.idle, "--idle") ||
      conflict(o.autopilot, "--autopilot", !o.inputFile.empty(), "--input"))
    return std::nullopt;
  if (o.validate) {
    // Options without a flag of their own count as given when they differ from their default, so
    // \"--validate --levels 1\" passes and \"--validate --levels 2\" does not.
    const std::pair<bool, const char*> others[] = {
        {o.autopilot, "--autopilot"}, {o.idle, "--idle"},        {!o.inputFile.empty(), "--input"},
        {!o.recordFile.empty(), "--record"}, {o.levelSet, "--level"}, {o.levels != 1, "--levels"},
        {o.scene != 0, "--scene"},    {!o.watches.empty(), "--watch"}};
    for (auto& [given, name] : others)
      if (conflict(true, "--validate", given, name)) return std::nullopt;
  } else if (o.levelsFrom >= 0 || o.levelsTo >= 0) {
    error = std::string(o.levelsFrom >= 0 ? "--levels-from" : "--levels-to") + " only goes with --validate";
    return std::nullopt;
  } else if (o.seeds != 1) {
    error = "--seeds only goes with --validate";
    return std::nullopt;
  }
  // The least value --jobs accepts is 1, so a 0 here means it was not given. \"--require-stars 0\"
  // equals the default and passes without --validate.
  if (!o.validate && (o.jobs > 0 || o.requireStars > 0 || o.rowsJson)) {
    error = std::string(o.jobs > 0 ? "--jobs" : o.requireStars > 0 ? "--require-stars" : "--rows-json") +
            " only goes with --validate";
    return std::nullopt;
  }
  // --validate is listed here and not in its own table above, so the pair is refused in this block
  // whichever came first.
  if (o.generate > 0) {
    const std::pair<bool, const char*> others[] = {
        {o.validate, "--validate"}, {o.autopilot, "--autopilot"}, {o.idle, "--idle"}, {!o.inputFile.empty(), "--input"},
        {!o.recordFile.empty(), "--record"}, {o.levelSet, "--level"}, {o.levels != 1, "--levels"},
        {o.scene != 0, "--scene"}, {!o.watches.empty(), "--watch"}};
    for (auto& [given, name] : others)
      if (conflict(true, "--generate", given, name)) return std::nullopt;
    if (o.outDir.empty()) {
      error = "--generate needs --out DIR, the folder the levels go to";
      return std::nullopt;
    }
  } else if (!o.outDir.empty()) {
    error = "--out only goes with --generate";
    return std::nullopt;
  }
  // Equal ends are allowed and mean one level. With only one end given, the range can be checked
  // only once the catalogue's size is known, which RunValidator does.
  if (o.levelsFrom >= 0 && o.levelsTo >= 0 && o.levelsFrom > o.levelsTo) {
    error = "--levels-from " + std::to_string(o.levelsFrom) + " comes after --levels-to " + std::to_string(o.levelsTo);
    return std::nullopt;
  }
  return o;
}

}  // namespace cw
