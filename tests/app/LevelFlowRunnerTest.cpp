// The runner through the whole level loop: falls that spend nuts until the level fails, and
// several levels through the results and the level switch, as its closing line reports them.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "StraightDriveAssets.h"
#include "TestSupport.h"

namespace {

// The closing JSON line of a bounded run (discarded when there is none).
nlohmann::json ClosingLine(const std::string& args) {
  std::string out;
  FILE* p = popen(("timeout 600 " + std::string(CW_GAME_EXE) + " " + args + " 2>&1").c_str(), "r");
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  pclose(p);
  size_t end = out.find_last_not_of('\n');
  size_t start = out.rfind('\n', end);
  return nlohmann::json::parse(out.substr(start == std::string::npos ? 0 : start + 1, end + 1), nullptr, false);
}

struct FlowRun {
  const char* name;
  const char* store;  // the saves it starts from
  const char* args;
  bool failed;
  int falls, nutsSpent, levelsCompleted, storedLevel, scenesLoaded;
  bool starsReported;
};

TEST(LevelFlowRunner, FallsFailuresAndLevelsInARow) {
  const FlowRun rows[] = {
      {"idle with two nuts: both spent, then the level fails", R"({"level": 2, "nuts": 2})", "--idle --frames 20000",
       true, 3, 2, 0, 2, 1, false},
      {"idle without nuts: the first fall fails it", "{}", "--idle --frames 20000", true, 1, 0, 0, 0, 1, false},
      {"two levels through the results and the switch", R"({"nuts": 1})", "--levels 2 --frames 40000", false, 0, 0, 2,
       2, 2, true},
  };
  // Levels a straight drive finishes: the levels in a row must be won without steering.
  const cwtest::TempDir copy;
  const std::filesystem::path assets = cwtest::StraightDriveAssets(copy);
  for (const FlowRun& row : rows) {
    SCOPED_TRACE(row.name);
    cwtest::TempDir data;
    data.Write("store.json", row.store);
    nlohmann::json last = ClosingLine("--headless --seed 3 --assets " + assets.string() + " --data-dir " +
                                      data.path().string() + " " + row.args);
    ASSERT_FALSE(last.is_discarded());
    EXPECT_EQ(last["failed"], row.failed);
    EXPECT_EQ(last["falls"], row.falls);
    EXPECT_EQ(last["fell"], row.falls > 0);
    EXPECT_EQ(last["nutsSpent"], row.nutsSpent);
    EXPECT_EQ(last["levelsCompleted"], row.levelsCompleted);
    EXPECT_EQ(last["storedLevel"], row.storedLevel) << "a failed level keeps the progress";
    EXPECT_EQ(last["scenesLoaded"], row.scenesLoaded);
    EXPECT_EQ(last["stars"].is_number(), row.starsReported);
    if (row.starsReported) {
      EXPECT_EQ(last["stars"], 0.0) << "nobody rescued yet";
    }
    nlohmann::json saved;
    std::ifstream(data.path() / "store.json") >> saved;
    EXPECT_EQ(saved.value("nuts", 0), last["nuts"].get<int>()) << "the nuts left are saved";
  }
}

}  // namespace
