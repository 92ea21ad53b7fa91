#pragma once
// --validate: every level of the catalogue (or entries --levels-from A to --levels-to B)
// played headless twice from fresh saves, by the autopilot and idle, and a table of what
// happened, one row per level. Levels run side by side in copies of this executable
// (--jobs N; the engine's state is one per process).
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Options.h"

namespace cw {

// One row of the table: what a level is made of and how its two runs went.
struct LevelReport {
  int level = 0;
  std::string location;
  int tiles = 0;
  std::string kinds;  // the tile kinds in road order, each once: "Simple+Conveyor"
  int cars = 0;
  int humans = 0, rescued = 0;
  std::optional<double> stars;  // the autopilot's completion, none without one
  double best = 0;              // 3 when some run rescued every human, else the most stars a run got
  int nutsWon = 0, nutsSpent = 0, falls = 0;
  double seconds = 0;
  double pace = 0;
  std::optional<double> margin;
  bool won = false, caught = false;
  uint32_t seed = 0;  // the seed whose run the row shows (the worst of them with --seeds)

  nlohmann::json ToJson() const;
  static LevelReport FromJson(const nlohmann::json& j);
};

// How a level is played for its row: the progress counter stored for it (-1: its index; day
// and night go by the counter's parity), and whether a short run is tried with more seeds.
struct LevelPlay {
  int stored = -1;
  bool moreSeeds = true;
};

// Plays catalogue entry `index` by the autopilot (and, short of every human, again with two more
// seeds for `best`) and idle. False with `error` when its scene does not load; `catalogue` is the
// number of entries, and `index` past them plays nothing.
bool ValidateLevel(const AppOptions& options, int index, int maxFrames, const std::filesystem::path& dataDir,
                   const char* argv0, LevelReport& report, int& catalogue, std::string& error,
                   const LevelPlay& how = {});

// The table's header and rows.
void PrintReportTable(const std::vector<LevelReport>& rows);

// Prints the table; returns the exit status: 0 when the autopilot won every level and idling
// lost every one (and, with --require-stars R, each win got R stars), 1 (naming those levels)
// otherwise, 2 for a range outside the catalogue. `maxFrames` caps each run (0: ten minutes of
// game time each).
int RunValidator(const AppOptions& options, int maxFrames, const char* argv0);

}  // namespace cw
