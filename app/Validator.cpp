#include "app/Validator.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/HeadlessRun.h"
#include "app/RunStats.h"
#include "engine/Engine.h"
#include "engine/data/Assets.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "game/autopilot/TileKnowledge.h"
#include "game/level/LevelManager.h"
#include "game/road/Road.h"
#include "game/vehicle/GrabObject.h"

namespace cw {

namespace {

// What one level is made of, read from the scene that plays it.
struct LevelFacts {
  std::string location;
  int tiles = 0;
  std::string kinds;
  int cars = 0;
  double pace = 0;  // tiles the collapse breaks per second; 0 where it never breaks
};

struct Run {
  bool ok = false;  // the scene loaded and played
  std::string error;
  Json line;
  LevelFacts facts;
  int catalogue = 0;  // entries in the catalogue
};

std::string KindLabel(std::string_view kind) {
  std::string k(kind.empty() ? "End" : kind);
  if (k.size() > 6 && k.ends_with("Bridge")) k.resize(k.size() - 6);
  return k;
}

LevelFacts FactsOf(Engine& engine, int index) {
  LevelFacts f;
  LevelManager* manager = LevelManager::instance.Get();
  if (!manager || manager->levels.empty()) return f;
  const LevelInfo* level = manager->levels[static_cast<size_t>(index) % manager->levels.size()].get();
  if (!level) return f;
  f.tiles = static_cast<int>(level->tiles.size());
  f.location = std::filesystem::path(Assets::PathOf(level->location.get())).stem().string();
  // The kinds as the road laid them: the level's tiles sit between two main tiles and the end.
  if (Road* road = Road::instance.Get()) {
    std::vector<std::string> kinds;
    for (int i = 2; i < 2 + f.tiles; ++i)
      if (GameObject* tile = road->GetTileByIndex(i)) {
        std::string k = KindLabel(TileKnowledge::KindOf(*tile));
        if (std::find(kinds.begin(), kinds.end(), k) == kinds.end()) kinds.push_back(k);
      }
    for (const std::string& k : kinds) f.kinds += (f.kinds.empty() ? "" : "+") + k;
  }
  std::vector<GrabObject*> cars;
  engine.scene().FindObjectsOfType(cars, true);  // the pool keeps those it took back
  f.cars = static_cast<int>(cars.size());
  if (const float t = Road::TileBreakTime(); t < std::numeric_limits<float>::max()) f.pace = 1.0 / t;
  return f;
}

Run PlayLevel(const AppOptions& options, int index, bool idle, int maxFrames, const std::filesystem::path& dataDir,
              const char* argv0) {
  Run run;
  EngineConfig config;
  config.assetsDir = options.assetsDir.empty() ? FindAssetsDir(argv0) : std::filesystem::path(options.assetsDir);
  config.dataDir = dataDir;  // empty: a temporary folder that goes with the engine
  config.deterministic = true;
  config.frameTime = options.frameTime;
  config.seed = options.seed;
  Engine engine(config);
  PlatformOptions headless;
  headless.mode = PlatformMode::Headless;
  if (!InstallPlatform(engine, headless, run.error)) return run;
  engine.AddModule(std::make_unique<RunStats>());
  if (!engine.LoadSceneList(&run.error)) return run;
  if (engine.sceneList().empty()) {
    run.error = (config.assetsDir / "scenes.json").string() + ": the scene list is empty";
    return run;
  }
  engine.store().SetInt("level", index);
  engine.store().Flush();
  if (!engine.LoadSceneNow(0, &run.error)) return run;
  LevelManager* manager = LevelManager::instance.Get();
  run.catalogue = manager ? static_cast<int>(manager->levels.size()) : 0;
  if (index >= run.catalogue) return run;  // asked past the end: the caller says so
  AppOptions play;
  play.seed = options.seed;
  play.frameTime = options.frameTime;
  play.autopilot = !idle;
  play.idle = idle;
  run.line = PlayHeadless(engine, play, InputScript{}, maxFrames);
  run.facts = FactsOf(engine, index);
  run.ok = true;
  return run;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int RunValidator(const AppOptions& options, int maxFrames, const char* argv0) {
  const auto started = std::chrono::steady_clock::now();
  // With --data-dir each run keeps its saves and reports in a folder of its own there.
  std::filesystem::path base;
  if (!options.dataDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(options.dataDir, ec);
    std::string pattern = (std::filesystem::path(options.dataDir) / "validate-XXXXXX").string();
    if (ec || !mkdtemp(pattern.data())) {
      std::fprintf(stderr, "crumbleway: --data-dir %s: cannot make a folder for the runs there\n",
                   options.dataDir.c_str());
      return 1;
    }
    base = pattern;
  }
  auto folder = [&](int index, const char* what) {
    return base.empty() ? std::filesystem::path() : base / ("level-" + std::to_string(index) + "-" + what);
  };

  struct Row {
    int level;
    LevelFacts facts;
    int humans, rescued;
    std::string stars;
    int nutsWon, nutsSpent, falls;
    double seconds;
    std::string margin;
    bool won, caught;
  };
  std::vector<Row> rows;
  std::vector<int> notWon, notCaught;
  int first = options.levelsFrom >= 0 ? options.levelsFrom : 0;
  int last = options.levelsTo;  // known once the catalogue is
  int played = 0;
  std::vector<std::pair<int, uint32_t>> worstSeeds;  // levels that fell short, with the seed that showed it
  for (int i = first; last < 0 || i <= last; ++i) {
    // Each seed plays the level as a run of its own; the row kept is the worst of them: a
    // loss before a win, an escape from idling before a catch, then the least margin.
    std::optional<Row> worst;
    double worstLead = 0;
    uint32_t worstSeed = options.seed;
    for (int k = 0; k < options.seeds; ++k) {
      AppOptions seeded = options;
      seeded.seed = options.seed + static_cast<uint32_t>(k);
      const std::string tag = options.seeds > 1 ? "-seed-" + std::to_string(seeded.seed) : "";
      Run pilot = PlayLevel(seeded, i, false, maxFrames, folder(i, ("autopilot" + tag).c_str()), argv0);
      if (!pilot.error.empty()) {
        std::fprintf(stderr, "crumbleway: %s\n", pilot.error.c_str());
        return 1;
      }
      if (last < 0) last = pilot.catalogue - 1;
      if (i >= pilot.catalogue || last >= pilot.catalogue) {
        std::fprintf(stderr, "crumbleway: --levels-%s expects a catalogue entry from 0 to %d, got %d\n",
                     i >= pilot.catalogue ? "from" : "to", pilot.catalogue - 1, i >= pilot.catalogue ? i : last);
        return 2;
      }
      Run idle = PlayLevel(seeded, i, true, maxFrames, folder(i, ("idle" + tag).c_str()), argv0);
      if (!idle.error.empty()) {
        std::fprintf(stderr, "crumbleway: %s\n", idle.error.c_str());
        return 1;
      }
      const Json& a = pilot.line;
      const bool won = a.value("reachedEnd", false) && !a.value("failed", false);
      const bool caught = idle.line.value("failed", false) && !idle.line.value("reachedEnd", false);
      char stars[16] = "-";
      if (a["stars"].is_number()) std::snprintf(stars, sizeof stars, "%.2f", a["stars"].get<double>());
      char margin[16] = "-";
      if (a["margin"].is_number()) std::snprintf(margin, sizeof margin, "%.1f", a["margin"].get<double>());
      Row row{i, pilot.facts, a.value("humans", 0), a.value("rescued", 0), stars, a.value("nutsWon", 0),
              a.value("nutsSpent", 0), a.value("falls", 0), a.value("seconds", 0.0), margin, won, caught};
      const double lead = a["margin"].is_number() ? a["margin"].get<double>() : std::numeric_limits<double>::max();
      const auto badness = [](const Row& r, double m) { return std::make_tuple(!r.won, !r.caught, -m); };
      if (!worst || badness(row, lead) > badness(*worst, worstLead)) {
        worst = row;
        worstLead = lead;
        worstSeed = seeded.seed;
      }
    }
    if (!worst->won) notWon.push_back(i);
    if (!worst->caught) notCaught.push_back(i);
    if (!worst->won || !worst->caught) worstSeeds.emplace_back(i, worstSeed);
    rows.push_back(*worst);
    ++played;
  }

  // The table, its kinds column as wide as its longest entry.
  size_t kindsWidth = std::strlen("tile kinds");
  for (const Row& r : rows) kindsWidth = std::max(kindsWidth, r.facts.kinds.size());
  const int kw = static_cast<int>(kindsWidth);
  std::printf("%5s  %-9s %5s  %-*s %4s %6s %7s %5s %8s %10s %5s %7s %4s %6s  %-9s  %s\n", "level", "location",
              "tiles", kw, "tile kinds", "cars", "humans", "rescued", "stars", "nuts won", "nuts spent", "falls",
              "seconds", "pace", "margin", "autopilot", "idle");
  for (const Row& r : rows)
    std::printf("%5d  %-9s %5d  %-*s %4d %6d %7d %5s %8d %10d %5d %7.1f %4.2f %6s  %-9s  %s\n", r.level,
                r.facts.location.c_str(), r.facts.tiles, kw, r.facts.kinds.c_str(), r.facts.cars, r.humans, r.rescued,
                r.stars.c_str(), r.nutsWon, r.nutsSpent, r.falls, r.seconds, r.facts.pace, r.margin.c_str(),
                r.won ? "won" : "failed", r.caught ? "caught" : "not caught");

  auto list = [](const std::vector<int>& v) {
    std::string s;
    for (size_t k = 0; k < v.size(); ++k) s += (k ? (k + 1 == v.size() ? " and " : ", ") : "") + std::to_string(v[k]);
    return s;
  };
  if (notWon.empty() && notCaught.empty()) {
    std::printf("validate: %d level%s, every one won by the autopilot and lost by idling%s, in %.1f s\n", played,
                played == 1 ? "" : "s",
                options.seeds > 1 ? (" with each of " + std::to_string(options.seeds) + " seeds").c_str() : "",
                Seconds(started));
    return 0;
  }
  std::string why;
  if (!notWon.empty())
    why += std::string(notWon.size() == 1 ? "level " : "levels ") + list(notWon) + " not won by the autopilot";
  if (!notCaught.empty())
    why += std::string(why.empty() ? "" : "; ") + (notCaught.size() == 1 ? "level " : "levels ") + list(notCaught) +
           " not lost by idling";
  if (options.seeds > 1) {
    why += "; the seeds that showed it:";
    for (size_t k = 0; k < worstSeeds.size(); ++k)
      why += std::string(k ? ", " : " ") + "level " + std::to_string(worstSeeds[k].first) + " (seed " +
             std::to_string(worstSeeds[k].second) + ")";
  }
  std::printf("validate: %s (%d level%s in %.1f s)\n", why.c_str(), played, played == 1 ? "" : "s", Seconds(started));
  return 1;
}

}  // namespace cw
