// crumbleway: the game, and its headless runner.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <nlohmann/json.hpp>

#include "app/Options.h"
#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"

namespace cw {

namespace {

bool ParseNumber(const char* s, double& out) {
  char* end = nullptr;
  out = std::strtod(s, &end);
  return end && *end == 0 && end != s;
}

}  // namespace

std::optional<AppOptions> ParseOptions(int argc, char** argv, std::string& error) {
  AppOptions o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* what) -> const char* {
      if (i + 1 >= argc) {
        error = a + " needs " + what;
        return nullptr;
      }
      return argv[++i];
    };
    double n = 0;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--frames" || a == "--seed" || a == "--frame-time") {
      const char* v = value("a number");
      if (!v) return std::nullopt;
      if (!ParseNumber(v, n) || n < 0) {
        error = a + " needs a non-negative number, got \"" + v + "\"";
        return std::nullopt;
      }
      if (a == "--frames") o.frames = static_cast<int>(n);
      if (a == "--seed") o.seed = static_cast<uint32_t>(n);
      if (a == "--frame-time") {
        if (n <= 0 || n > 1) {
          error = "--frame-time needs seconds in (0, 1], got \"" + std::string(v) + "\"";
          return std::nullopt;
        }
        o.frameTime = static_cast<float>(n);
        o.frameTimeSet = true;
      }
    } else if (a == "--data-dir" || a == "--assets") {
      const char* v = value("a folder");
      if (!v) return std::nullopt;
      (a == "--data-dir" ? o.dataDir : o.assetsDir) = v;
    } else if (a == "--help" || a == "-h") {
      error = "help";
      return std::nullopt;
    } else {
      o.rest.push_back(a);
    }
  }
  return o;
}

}  // namespace cw

namespace {

const char* kUsage =
    "usage: crumbleway [--headless] [--frames N] [--seed S] [--frame-time T]\n"
    "                  [--data-dir DIR] [--assets DIR]\n";

double NowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace cw;
  std::string error;
  auto parsed = ParseOptions(argc, argv, error);
  if (!parsed) {
    std::fprintf(stderr, "%s%s", error == "help" ? "" : ("crumbleway: " + error + "\n").c_str(), kUsage);
    return error == "help" ? 0 : 2;
  }
  AppOptions opt = *parsed;
  if (!opt.rest.empty()) {
    std::fprintf(stderr, "crumbleway: unknown option %s\n%s", opt.rest.front().c_str(), kUsage);
    return 2;
  }

  EngineConfig cfg;
  cfg.assetsDir = opt.assetsDir.empty() ? FindAssetsDir(argv[0]) : std::filesystem::path(opt.assetsDir);
  cfg.dataDir = opt.dataDir.empty() ? DefaultDataDir() : std::filesystem::path(opt.dataDir);
  cfg.deterministic = opt.headless || opt.frameTimeSet;
  cfg.frameTime = opt.frameTime;
  cfg.seed = opt.seed;

  Engine engine(cfg);
  if (!engine.LoadSceneList(&error)) {
    std::fprintf(stderr, "crumbleway: %s\n", error.c_str());
    return 1;
  }
  if (!engine.LoadSceneNow(0, &error)) {
    std::fprintf(stderr, "crumbleway: %s\n", error.c_str());
    return 1;
  }

  int frames = opt.frames >= 0 ? opt.frames : 600;
  double sumMs = 0, maxMs = 0;
  int ran = 0;
  for (; ran < frames && !engine.quitRequested(); ++ran) {
    double t0 = NowMs();
    engine.Frame();
    double ms = NowMs() - t0;
    sumMs += ms;
    maxMs = std::max(maxMs, ms);
  }

  nlohmann::json out;
  out["frames"] = ran;
  out["seconds"] = engine.time().time;
  out["frameMsMean"] = ran ? sumMs / ran : 0.0;
  out["frameMsMax"] = maxMs;
  out["loadMs"] = engine.lastLoadMs();
  out["scene"] = engine.scene().name();
  out["objects"] = engine.scene().objectCount();
  std::printf("%s\n", out.dump().c_str());
  return 0;
}
