// Bad saves through the real executable: the game starts, plays, and no progress is lost or set back.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "StraightDriveAssets.h"
#include "TestSupport.h"
#include "engine/store/Store.h"

namespace fs = std::filesystem;

namespace {

struct GameRun {
  int code = -1;  // -1: ended by a signal
  std::string out;
  nlohmann::json last;  // the closing JSON line
};

GameRun Crumbleway(const std::string& args) {
  GameRun r;
  const std::string cmd = std::string(CW_GAME_EXE) + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
  const int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  const size_t end = r.out.find_last_not_of('\n');
  if (end == std::string::npos) return r;
  const size_t start = r.out.rfind('\n', end);
  r.last = nlohmann::json::parse(r.out.substr(start == std::string::npos ? 0 : start + 1), nullptr, false);
  return r;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Repeat(const std::string& part, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += part;
  return out;
}

size_t LongestLine(const std::string& text) {
  size_t longest = 0;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) longest = std::max(longest, line.size());
  return longest;
}

struct BadSave {
  std::string name;
  std::string text;
  // Set when the file is read with a repaired value: the level played first. Unset: the file
  // cannot be trusted, is set aside whole, and the game starts from empty values.
  std::optional<int> playedLevel;
};

std::vector<BadSave> BadSaves() {
  return {
      {"negative level", R"({"level": -1})", 0},
      {"lowest int level", R"({"level": -2147483648})", 0},
      {"highest int level", R"({"level": 2147483647})", INT_MAX},
      {"level next to the top", R"({"level": 2147483646})", INT_MAX - 1},
      {"level beyond int", R"({"level": 2147483648})", std::nullopt},
      {"number beyond double", R"({"level": 40, "coins": 1e400})", std::nullopt},
      {"deep nesting", R"({"level": 3, "a": )" + Repeat("[", 100000) + Repeat("]", 100000) + "}", std::nullopt},
      {"long string", R"({"level": 5, "name": ")" + std::string(4 << 20, 'a') + "\"}", std::nullopt},
      {"truncated", R"({"level": 4, "coi)", std::nullopt},
      {"not an object", "[40]", std::nullopt},
      {"level as text", R"({"level": "40"})", std::nullopt},
  };
}

std::vector<fs::path> DamagedCopies(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().starts_with("store.json.damaged")) found.push_back(entry.path());
  return found;
}

std::string Args(const fs::path& dir, const std::string& more, int seed = 3) {
  // Any stored level must be one that forced movement finishes.
  static const cwtest::TempDir copy;
  static const fs::path assets = cwtest::StraightDriveAssets(copy);
  return "--headless --seed " + std::to_string(seed) + " --assets " + assets.string() + " --data-dir " + dir.string() +
         " --watch Canvas/LevelLabel:Text.text " + more;
}

void PlayOn(const BadSave& c) {
  cwtest::TempDir data;
  data.Write("store.json", c.text);

  // Forced movement finishes the first level.
  const GameRun first = Crumbleway(Args(data.path(), "--frames 20000"));
  ASSERT_EQ(first.code, 0) << first.out.substr(0, 2000);
  ASSERT_TRUE(first.last.is_object()) << first.out.substr(0, 2000);
  EXPECT_EQ(first.last["reachedEnd"], true);
  EXPECT_LT(LongestLine(first.out), 1000u) << "warnings quote only an excerpt";

  const int played = c.playedLevel.value_or(0);
  const int stored = c.playedLevel ? cw::SaturatingAdd(played, 1) : 1;
  EXPECT_EQ(first.last["level"], played);
  EXPECT_EQ(first.last["storedLevel"], stored);
  const auto file = nlohmann::json::parse(ReadText(data.path() / "store.json"), nullptr, false);
  ASSERT_TRUE(file.is_object());
  EXPECT_EQ(file.value("level", -1), stored);

  const auto copies = DamagedCopies(data.path());
  if (c.playedLevel) {
    EXPECT_TRUE(copies.empty());
  } else {
    // The progress the file held is kept in its copy, byte for byte.
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(ReadText(copies[0]) == c.text);
  }

  // A second start plays on from the stored progress, shown by its label, and warns of nothing.
  const GameRun second = Crumbleway(Args(data.path(), "--frames 30"));
  ASSERT_EQ(second.code, 0) << second.out.substr(0, 2000);
  EXPECT_EQ(second.last["level"], stored);
  EXPECT_EQ(second.last["watch"]["Canvas/LevelLabel:Text.text"],
            "Level " + std::to_string(cw::SaturatingAdd(stored, 1)));
  EXPECT_EQ(second.out.find("Store:"), std::string::npos) << second.out.substr(0, 2000);
  EXPECT_EQ(DamagedCopies(data.path()).size(), copies.size());
}

TEST(BadSave, GameStartsAndPlaysAndKeepsProgress) {
  for (const auto& c : BadSaves()) {
    SCOPED_TRACE(c.name);
    PlayOn(c);  // a failed row ends there, the others still run
  }
}

TEST(BadSave, RunsSharingADataDirectoryDoNotDisturbEachOther) {
  cwtest::TempDir data;
  std::vector<FILE*> runs;
  for (int seed = 1; seed <= 4; ++seed) {
    const std::string cmd = std::string(CW_GAME_EXE) + " " +
                            Args(data.path(), "--levels 2 --frames 40000", seed) + " 2>&1";
    runs.push_back(popen(cmd.c_str(), "r"));
    ASSERT_NE(runs.back(), nullptr);
  }
  for (FILE* p : runs) {
    std::string out;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    const int status = pclose(p);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out.substr(0, 2000);
    EXPECT_EQ(out.find("Store:"), std::string::npos) << out.substr(0, 2000);
  }
  // The last write wins; a run that started after another's completion plays on from it.
  const auto file = nlohmann::json::parse(ReadText(data.path() / "store.json"), nullptr, false);
  EXPECT_GE(file.value("level", -1), 2);
  for (const auto& entry : fs::directory_iterator(data.path()))
    EXPECT_FALSE(entry.path().filename().string().starts_with("store.json.tmp")) << entry.path();
}

}  // namespace
