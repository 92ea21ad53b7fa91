/*
 * Plays catalogue entries headless, with the autopilot and idle, and reports whether each can be
 * won and is lost by doing nothing. ValidateLevel runs ValidateSeed for each seed and keeps the
 * worst row; ValidateSeed compares plays made by PlayLevel, which builds an engine of its own for
 * each. RunValidator chooses the range and either calls ValidateLevel itself or starts worker
 * threads that each run this executable for one entry at a time and read its JSON row back. The
 * exit status is 0 when all levels pass, 1 for a shortfall or a failure, and 2 for a range outside
 * the catalogue.
 */
#include "app/Validator.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "app/ChildProcess.h"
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
  // The distinct kinds in order of first appearance, joined with \"+\".
  std::string kinds;
  int cars = 0;
  double pace = 0;  // tiles the collapse breaks per second; 0 where it never breaks
};

// Callers tell the outcomes apart by error and catalogue: a failure fills error, while an index
// past the end leaves error empty and ok false.
struct Run {
  bool ok = false;  // the scene loaded and played
  std::string error;
  Json line;
  LevelFacts facts;
  int catalogue = 0;  // entries in the catalogue
};

// \"ChessBridge\" becomes \"Chess\" and an empty kind becomes \"End\". A kind that is just
// \"Bridge\" keeps its name, since cutting it would leave nothing.
std::string KindLabel(std::string_view kind) {
  std::string k(kind.empty() ? "End" : kind);
  if (k.size() > 6 && k.ends_with("Bridge")) k.resize(k.size() - 6);
  return k;
}

// Reads the live scene through the game's current instances, so it has to run while the engine
// that played the level still exists. Without a manager or a level the facts stay at their
// defaults.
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
    // A level of 6 tiles is read from road indices 2 to 7. Indices for which the road has no tile
    // are skipped.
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
  // The largest float stands for a road that never breaks, and pace then stays 0. A break time of
  // 2.5 seconds gives 0.4 tiles per second.
  if (const float t = Road::TileBreakTime(); t < std::numeric_limits<float>::max()) f.pace = 1.0 / t;
  return f;
}

// Plays one entry once in a fresh engine, which ends with this call. stored is the progress
// counter the game starts from, kept apart from index so that the generator can play entry 0 with
// a counter of 0 and of 1.
Run PlayLevel(const AppOptions& options, int index, bool idle, int maxFrames, const std::filesystem::path& dataDir,
              const char* argv0, int stored) {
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
  // Added before the scene loads, so that the counts cover the run from its start.
  engine.AddModule(std::make_unique<RunStats>());
  if (!engine.LoadSceneList(&run.error)) return run;
  if (engine.sceneList().empty()) {
    run.error = (config.assetsDir / "scenes.json").string() + ": the scene list is empty";
    return run;
  }
  // The counter has to be in the store before the scene loads, or the scene would start from
  // whatever the store held.
  engine.store().SetInt("level", stored);
  engine.store().Flush();
  if (!engine.LoadSceneNow(0, &run.error)) return run;
  LevelManager* manager = LevelManager::instance.Get();
  run.catalogue = manager ? static_cast<int>(manager->levels.size()) : 0;
  if (index >= run.catalogue) return run;  // asked past the end: the caller says so
  // A fresh set of options, so nothing else from the command line reaches the play; the single
  // level comes from the default of levels.
  AppOptions play;
  play.seed = options.seed;
  play.frameTime = options.frameTime;
  play.autopilot = !idle;
  play.idle = idle;
  run.line = PlayHeadless(engine, play, InputScript{}, maxFrames);
  // Taken after the play and before engine goes out of scope at the return.
  run.facts = FactsOf(engine, index);
  run.ok = true;
  return run;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Together with NoneOr this carries a missing figure through JSON as null, so that no stars or no
// margin is not mistaken for 0.
std::optional<double> NumberOrNone(const Json& j) {
  return j.is_number() ? std::optional<double>(j.get<double>()) : std::nullopt;
}

Json NoneOr(const std::optional<double>& v) { return v ? Json(*v) : Json(nullptr); }

// How many entries the catalogue has, from its scene loaded once without playing.
int CatalogueSize(const AppOptions& options, const char* argv0, std::string& error) {
  // Returns -1 with an error when the scene cannot be loaded, and 0 when it loads without a level
  // manager. The caller treats only the negative value as a failure.
  EngineConfig config;
  config.assetsDir = options.assetsDir.empty() ? FindAssetsDir(argv0) : std::filesystem::path(options.assetsDir);
  config.deterministic = true;
  Engine engine(config);
  PlatformOptions headless;
  headless.mode = PlatformMode::Headless;
  if (!InstallPlatform(engine, headless, error)) return -1;
  engine.AddModule(std::make_unique<PhysicsModule>());
  if (!engine.LoadSceneList(&error)) return -1;
  if (engine.sceneList().empty()) {
    error = (config.assetsDir / "scenes.json").string() + ": the scene list is empty";
    return -1;
  }
  if (!engine.LoadSceneNow(0, &error)) return -1;
  LevelManager* manager = LevelManager::instance.Get();
  return manager ? static_cast<int>(manager->levels.size()) : 0;
}

// The same validation of one level in a copy of this executable, its row read back.
bool ValidateInChild(const AppOptions& options, int index, int maxFrames, const std::filesystem::path& base,
                     const std::string& exe, LevelReport& report, std::string& error) {
  // Equal ends and one job make the child play the level in its own process, so it starts no
  // children in turn.
  std::vector<std::string> args{"--validate", "--levels-from", std::to_string(index), "--levels-to",
                                std::to_string(index), "--jobs", "1", "--rows-json"};
  // Passed on only when given, so the child otherwise falls back on the same defaults.
  // --require-stars is left out: the parent judges the stars from the row.
  if (options.seedSet) args.insert(args.end(), {"--seed", std::to_string(options.seed)});
  if (options.seeds > 1) args.insert(args.end(), {"--seeds", std::to_string(options.seeds)});
  if (options.frameTimeSet) {
    std::ostringstream t;
    // Nine significant digits are enough for a float to be read back as the same value, so the
    // child plays with exactly this frame time.
    t.precision(9);
    t << options.frameTime;
    args.insert(args.end(), {"--frame-time", t.str()});
  }
  if (maxFrames > 0) args.insert(args.end(), {"--frames", std::to_string(maxFrames)});
  if (!options.assetsDir.empty()) args.insert(args.end(), {"--assets", options.assetsDir});
  // The child makes a folder of its own inside base, as RunValidator does for any --data-dir.
  if (!base.empty()) args.insert(args.end(), {"--data-dir", base.string()});
  std::string out;
  int status = 0;
  if (!ChildProcess::Run(exe, args, out, status, error)) return false;
  // Its last line that is an object is the row; exit status 1 only says the level fell short.
  std::istringstream lines(out);
  std::string line, row;
  // The child's closing summary starts with \"validate:\" and so is not taken for the row.
  while (std::getline(lines, line))
    if (!line.empty() && line.front() == '{') row = line;
  if ((status != 0 && status != 1) || row.empty()) {
    error = "level " + std::to_string(index) + ": its validation ended with status " + std::to_string(status) +
            (row.empty() ? " and no row" : "");
    return false;
  }
  // A missing key or a wrong type throws in FromJson. It is caught here because an exception
  // leaving a worker thread would end the program.
  try {
    report = LevelReport::FromJson(Json::parse(row));
  } catch (const std::exception& e) {
    error = "level " + std::to_string(index) + ": its row does not read: " + e.what();
    return false;
  }
  return true;
}

}  // namespace

// The keys are a contract with FromJson, which requires each of them: a field added to one has to
// be added to the other.
Json LevelReport::ToJson() const {
  return Json{{"level", level},         {"location", location}, {"tiles", tiles},       {"kinds", kinds},
              {"cars", cars},           {"humans", humans},     {"rescued", rescued},   {"stars", NoneOr(stars)},
              {"best", best},           {"nutsWon", nutsWon},   {"nutsSpent", nutsSpent}, {"falls", falls},
              {"seconds", seconds},     {"pace", pace},         {"margin", NoneOr(margin)}, {"won", won},
              {"caught", caught},       {"seed", seed}};
}

LevelReport LevelReport::FromJson(const Json& j) {
  LevelReport r;
  r.level = j.at("level").get<int>();
  r.location = j.at("location").get<std::string>();
  r.tiles = j.at("tiles").get<int>();
  r.kinds = j.at("kinds").get<std::string>();
  r.cars = j.at("cars").get<int>();
  r.humans = j.at("humans").get<int>();
  r.rescued = j.at("rescued").get<int>();
  r.stars = NumberOrNone(j.at("stars"));
  r.best = j.at("best").get<double>();
  r.nutsWon = j.at("nutsWon").get<int>();
  r.nutsSpent = j.at("nutsSpent").get<int>();
  r.falls = j.at("falls").get<int>();
  r.seconds = j.at("seconds").get<double>();
  r.pace = j.at("pace").get<double>();
  r.margin = NumberOrNone(j.at("margin"));
  r.won = j.at("won").get<bool>();
  r.caught = j.at("caught").get<bool>();
  r.seed = j.at("seed").get<uint32_t>();
  return r;
}

namespace {

// One level's row from one seed: the autopilot's run, the idle run, and the best stars.
bool ValidateSeed(const AppOptions& options, int index, int maxFrames, const std::filesystem::path& dataDir,
                  const char* argv0, LevelReport& report, int& catalogue, std::string& error, const LevelPlay& how) {
  // A negative value means the counter follows the entry's index, as in an ordinary run through
  // the catalogue.
  const int stored = how.stored >= 0 ? how.stored : index;
  // An empty dataDir stays empty, which gives each play a temporary folder; otherwise the plays
  // would share saves.
  auto folder = [&](const std::string& what) { return dataDir.empty() ? dataDir : dataDir / what; };
  report.seed = options.seed;
  Run pilot = PlayLevel(options, index, false, maxFrames, folder("autopilot"), argv0, stored);
  catalogue = pilot.catalogue;
  if (!pilot.error.empty()) {
    error = pilot.error;
    return false;
  }
  // Past the end is no error at this level. The caller compares index with catalogue before it
  // uses the row, which holds nothing but the seed.
  if (index >= pilot.catalogue) return true;
  Run idle = PlayLevel(options, index, true, maxFrames, folder("idle"), argv0, stored);
  if (!idle.error.empty()) {
    error = idle.error;
    return false;
  }
  // The figures come from the autopilot's run; the idle run contributes only caught.
  const Json& a = pilot.line;
  LevelReport& r = report;
  r.level = index;
  r.location = pilot.facts.location;
  r.tiles = pilot.facts.tiles;
  r.kinds = pilot.facts.kinds;
  r.cars = pilot.facts.cars;
  r.pace = pilot.facts.pace;
  r.humans = a.value("humans", 0);
  r.rescued = a.value("rescued", 0);
  // Unlike value(), operator[] on a const json has no fallback for a missing key, so the line must
  // contain \"stars\" and \"margin\", even if null.
  r.stars = NumberOrNone(a["stars"]);
  r.nutsWon = a.value("nutsWon", 0);
  r.nutsSpent = a.value("nutsSpent", 0);
  r.falls = a.value("falls", 0);
  r.seconds = a.value("seconds", 0.0);
  r.margin = NumberOrNone(a["margin"]);
  // A run that stops at the frame limit has neither reached the end nor failed, so it counts as
  // not won here and as not caught below.
  r.won = a.value("reachedEnd", false) && !a.value("failed", false);
  r.caught = idle.line.value("failed", false) && !idle.line.value("reachedEnd", false);
  // Short of every human, two more seeds say whether the level allows them all.
  auto starsOf = [](const Run& run) {
    const bool won = run.line.value("reachedEnd", false) && !run.line.value("failed", false);
    return won ? NumberOrNone(run.line["stars"]).value_or(0) : 0.0;
  };
  r.best = starsOf(pilot);
  constexpr double kAllStars = 3;
  // Only best can change here: stars, won and the other figures stay those of the row's own seed.
  // The loop ends early once all stars are reached, with a small tolerance for rounding, and an
  // extra run that ends in an error is passed over.
  for (uint32_t extra = 1; how.moreSeeds && extra <= 2 && r.best < kAllStars - 1e-6; ++extra) {
    AppOptions other = options;
    other.seed = options.seed + extra;
    other.seedSet = true;
    Run again = PlayLevel(other, index, false, maxFrames, folder("autopilot-seed+" + std::to_string(extra)), argv0, stored);
    if (again.error.empty()) r.best = std::max(r.best, starsOf(again));
  }
  return true;
}

}  // namespace

bool ValidateLevel(const AppOptions& options, int index, int maxFrames, const std::filesystem::path& dataDir,
                   const char* argv0, LevelReport& report, int& catalogue, std::string& error, const LevelPlay& how) {
  // Each seed plays the level as a run of its own; the row kept is the worst of them: a loss
  // before a win, an escape from idling before a catch, then the least margin.
  const auto badness = [](const LevelReport& r) {
    // Tuples compare from left to right and true is greater than false, so a loss outweighs any
    // margin. The margin is negated to make a smaller one worse: -0.4 is above -1.2. A missing
    // margin counts as the largest and so as the least bad.
    return std::make_tuple(!r.won, !r.caught, -r.margin.value_or(std::numeric_limits<double>::max()));
  };
  double best = 0;
  for (int k = 0; k < std::max(options.seeds, 1); ++k) {
    AppOptions seeded = options;
    seeded.seed = options.seed + static_cast<uint32_t>(k);
    seeded.seedSet = options.seedSet || k > 0;
    // Several seeds need a folder each, so that one seed's saves do not reach the next. Seed 7
    // with three seeds uses seed-7, seed-8 and seed-9.
    const std::filesystem::path folder =
        dataDir.empty() || options.seeds <= 1 ? dataDir : dataDir / ("seed-" + std::to_string(seeded.seed));
    LevelReport row;
    if (!ValidateSeed(seeded, index, maxFrames, folder, argv0, row, catalogue, error, how)) return false;
    if (index >= catalogue) return true;
    best = std::max(best, row.best);
    // The first row is taken as it is, as report holds nothing to compare with yet. On a tie the
    // earlier seed stays.
    if (k == 0 || badness(row) > badness(report)) report = row;
  }
  // Set last, because copying a row into report also copies that row's own best.
  report.best = best;
  return true;
}

void PrintReportTable(const std::vector<LevelReport>& rows) {
  // The kinds column as wide as its longest entry.
  size_t kindsWidth = std::strlen("tile kinds");
  for (const LevelReport& r : rows) kindsWidth = std::max(kindsWidth, r.kinds.size());
  // The * in both format strings takes this width, so the heading and the rows have to keep the
  // same column widths to line up.
  const int kw = static_cast<int>(kindsWidth);
  std::printf("%5s  %-9s %5s  %-*s %4s %6s %7s %5s %5s %8s %10s %5s %7s %4s %6s  %-9s  %s\n", "level", "location",
              "tiles", kw, "tile kinds", "cars", "humans", "rescued", "stars", "best", "nuts won", "nuts spent", "falls",
              "seconds", "pace", "margin", "autopilot", "idle");
  for (const LevelReport& r : rows) {
    // A dash marks a figure the run did not give, which 0.00 would hide.
    char stars[16] = "-", margin[16] = "-";
    if (r.stars) std::snprintf(stars, sizeof stars, "%.2f", *r.stars);
    if (r.margin) std::snprintf(margin, sizeof margin, "%.1f", *r.margin);
    std::printf("%5d  %-9s %5d  %-*s %4d %6d %7d %5s %5.2f %8d %10d %5d %7.1f %4.2f %6s  %-9s  %s\n", r.level,
                r.location.c_str(), r.tiles, kw, r.kinds.c_str(), r.cars, r.humans, r.rescued, stars, r.best,
                r.nutsWon, r.nutsSpent, r.falls, r.seconds, r.pace, margin, r.won ? "won" : "failed",
                r.caught ? "caught" : "not caught");
  }
}

int RunValidator(const AppOptions& options, int maxFrames, const char* argv0) {
  const auto started = std::chrono::steady_clock::now();
  // With --data-dir each run keeps its saves and reports in a folder of its own there.
  std::filesystem::path base;
  if (!options.dataDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(options.dataDir, ec);
    // mkdtemp fills in the X's, so repeated runs with the same --data-dir do not meet each other's
    // saves.
    std::string pattern = (std::filesystem::path(options.dataDir) / "validate-XXXXXX").string();
    if (ec || !mkdtemp(pattern.data())) {
      std::fprintf(stderr, "crumbleway: --data-dir %s: cannot make a folder for the runs there\n",
                   options.dataDir.c_str());
      return 1;
    }
    base = pattern;
  }
  auto folder = [&](int index) {
    return base.empty() ? std::filesystem::path() : base / ("level-" + std::to_string(index));
  };

  std::string error;
  const int first = options.levelsFrom >= 0 ? options.levelsFrom : 0;
  int last = options.levelsTo;  // known once the catalogue is
  // hardware_concurrency may return 0 when the number of cores is unknown; the test below then
  // plays the levels in this process.
  const int wanted = options.jobs > 0 ? options.jobs : static_cast<int>(std::thread::hardware_concurrency());
  // One level, or one job: played here, the catalogue's size learnt from the first scene.
  const bool here = wanted <= 1 || (options.levelsTo >= 0 && options.levelsTo == first);
  int catalogue = -1;
  if (!here && (catalogue = CatalogueSize(options, argv0, error)) < 0) {
    std::fprintf(stderr, "crumbleway: %s\n", error.c_str());
    return 1;
  }
  // Also fills in last when --levels-to was not given, so it has to be called before last is used
  // as a limit. With 5 entries and --levels-from 7 it reports a range from 0 to 4, got 7.
  auto outside = [&](int entries) {
    if (last < 0) last = entries - 1;
    if (first < entries && last < entries) return false;
    std::fprintf(stderr, "crumbleway: --levels-%s expects a catalogue entry from 0 to %d, got %d\n",
                 first >= entries ? "from" : "to", entries - 1, first >= entries ? first : last);
    return true;
  };
  std::vector<LevelReport> rows;
  std::vector<std::string> errors;
  if (here) {
    // last is still negative on the first round if no end was given; outside() sets it after that
    // round. Starting at 2 in a catalogue of 5, the loop plays 2, 3 and 4.
    for (int i = first; last < 0 || i <= last; ++i) {
      LevelReport row;
      std::string e;
      int entries = 0;
      const bool ok = ValidateLevel(options, i, maxFrames, folder(i), argv0, row, entries, e);
      if (!ok) {
        std::fprintf(stderr, "crumbleway: %s\n", e.c_str());
        return 1;
      }
      // Checked before the row is kept, since an index past the end leaves the row unfilled.
      if (outside(entries)) return 2;
      rows.push_back(row);
    }
  } else {
    if (outside(catalogue)) return 2;
    // Levels side by side, each in a process of its own, the next one taken as one ends.
    rows.resize(static_cast<size_t>(last - first + 1));
    errors.resize(rows.size());
    // The range holds at least one level here, so the upper limit is never below the lower one,
    // which clamp requires.
    const int jobs = std::clamp(wanted, 1, static_cast<int>(rows.size()));
    const std::string exe = ChildProcess::SelfPath(argv0);
    std::atomic<int> next{first};
    std::vector<std::thread> workers;
    for (int w = 0; w < jobs; ++w)
      workers.emplace_back([&] {
        // The atomic step hands each index to one worker only. Each worker stops at the first
        // index past last.
        for (int i; (i = next++) <= last;) {
          const auto k = static_cast<size_t>(i - first);
          // The return value is not needed, as a failure leaves its text in errors[k]. The other
          // levels are still played.
          ValidateInChild(options, i, maxFrames, base, exe, rows[k], errors[k]);
        }
      });
    // rows and errors may be read only after all workers have ended.
    for (std::thread& t : workers) t.join();
  }
  const int count = static_cast<int>(rows.size());
  // The first error in level order ends the run without a table, even if other levels gave rows.
  for (const std::string& e : errors)
    if (!e.empty()) {
      std::fprintf(stderr, "crumbleway: %s\n", e.c_str());
      return 1;
    }

  if (options.rowsJson) {
    for (const LevelReport& r : rows) std::printf("%s\n", r.ToJson().dump().c_str());
  } else {
    PrintReportTable(rows);
  }

  std::vector<int> notWon, notCaught, fewStars;
  for (const LevelReport& r : rows) {
    if (!r.won) notWon.push_back(r.level);
    if (!r.caught) notCaught.push_back(r.level);
    // A lost level is already in notWon and is not listed again here. A win without a star value
    // counts as 0, and the small tolerance keeps rounding from failing a level that just meets the
    // demand.
    if (r.won && options.requireStars > 0 && r.stars.value_or(0) < options.requireStars - 1e-6)
      fewStars.push_back(r.level);
  }
  auto list = [](const std::vector<int>& v) {
    std::string s;
    // Gives \"4\", \"4 and 7\" or \"4, 7 and 9\".
    for (size_t k = 0; k < v.size(); ++k) s += (k ? (k + 1 == v.size() ? " and " : ", ") : "") + std::to_string(v[k]);
    return s;
  };
  const int played = count;
  const std::string seeds = options.seeds > 1 ? " with each of " + std::to_string(options.seeds) + " seeds" : "";
  if (notWon.empty() && notCaught.empty() && fewStars.empty()) {
    std::printf("validate: %d level%s, every one won by the autopilot%s and lost by idling%s, in %.1f s\n", played,
                played == 1 ? "" : "s", options.requireStars > 0 ? " with the stars asked for" : "", seeds.c_str(),
                Seconds(started));
    return 0;
  }
  std::string why;
  // Joins the shortfalls with semicolons and skips the empty ones, as in \"level 3 not won by the
  // autopilot; levels 4 and 7 not lost by idling\".
  auto add = [&](const std::vector<int>& v, const std::string& what) {
    if (v.empty()) return;
    why += std::string(why.empty() ? "" : "; ") + (v.size() == 1 ? "level " : "levels ") + list(v) + " " + what;
  };
  add(notWon, "not won by the autopilot");
  add(notCaught, "not lost by idling");
  char required[64];
  std::snprintf(required, sizeof required, "won with fewer than %.2f stars", options.requireStars);
  add(fewStars, required);
  if (options.seeds > 1) {
    // The seed that showed each shortfall, so that a run of its own can show it again.
    std::string shown;
    // Each row carries the seed of its worst run, which is the one to name here.
    for (const LevelReport& r : rows)
      if (!r.won || !r.caught)
        shown += std::string(shown.empty() ? " " : ", ") + "level " + std::to_string(r.level) + " (seed " +
                 std::to_string(r.seed) + ")";
    if (!shown.empty()) why += "; the seeds that showed it:" + shown;
  }
  std::printf("validate: %s (%d level%s in %.1f s)\n", why.c_str(), played, played == 1 ? "" : "s", Seconds(started));
  return 1;
}

}  // namespace cw
