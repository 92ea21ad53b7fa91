// The game given one corrupted data file: a data error naming the file and the place
// in it, exit status 2 (bad input, as for a bad option), never a crash or a hang.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>

#include "TestSupport.h"

namespace {

using nlohmann::json;

// Runs the real game as a child process on a copy of the assets in which one file is spoiled, then
// checks its exit status and printed error. A table pairs a file and a Corruption, which is a
// function from the old text to the new, with a pattern for the expected message. AssetsCopy ties
// them together: Corrupt must come first, as it makes the copy, and Play then starts the game on
// it. The last tests use the same two steps for files that cannot be read as data and for odd but
// valid levels that must still run.
struct GameRun {
  int code = -1;  // the exit status; -1 when the game ended by a signal
  std::string out;
};

GameRun Crumbleway(const std::string& args) {
  GameRun r;
  // Error output is merged into the pipe, so r.out holds the data errors whichever stream they
  // went to.
  FILE* p = popen((std::string(CW_GAME_EXE) + " " + args + " 2>&1").c_str(), "r");
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
  // Called after the output is read to its end: a game that writes more than the pipe holds would
  // otherwise block while this waits for it to exit.
  int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// `pattern` anywhere in `text`; in the pattern '#' stands for a run of digits and '*'
// for any run of characters.
bool MatchHere(std::string_view t, std::string_view p) {
  // Matches the pattern against the start of t only; text left over when the pattern runs out is
  // fine.
  while (!p.empty()) {
    if (p[0] == '*') {
      for (size_t k = 0; k <= t.size(); ++k)
        if (MatchHere(t.substr(k), p.substr(1))) return true;
      return false;
    }
    // Takes the whole run of digits and never gives any back, so a pattern with a digit straight
    // after '#' cannot match: "#5" fails on "15".
    if (p[0] == '#') {
      size_t k = 0;
      while (k < t.size() && std::isdigit(static_cast<unsigned char>(t[k]))) ++k;
      // At least one digit is required, so a place without its line number does not pass.
      if (k == 0) return false;
      t.remove_prefix(k);
    } else {
      if (t.empty() || t[0] != p[0]) return false;
      t.remove_prefix(1);
    }
    p.remove_prefix(1);
  }
  return true;
}
bool Matches(std::string_view text, std::string_view pattern) {
  // An empty text matches nothing, not even an empty pattern, since there is no position to try.
  for (size_t i = 0; i < text.size(); ++i)
    if (MatchHere(text.substr(i), pattern)) return true;
  return false;
}

using Corruption = std::function<std::string(const std::string&)>;

// The first number after "key": becomes `value`.
Corruption NumberOf(std::string key, std::string value) {
  // Works on the raw text because a JSON library could not carry the values: 1e999 does not fit a
  // double, so it could be neither parsed nor written back as a number.
  return [key, value](const std::string& text) {
    size_t at = text.find("\"" + key + "\":");
    // Records a failure and hands back the text unchanged, so a renamed key shows up as such and
    // not just as a game that ran normally.
    if (at == std::string::npos) {
      ADD_FAILURE() << "no \"" << key << "\" to corrupt";
      return text;
    }
    // Skips the key, its two quotes and the colon: 5 + 3 = 8 characters for "speed". The search
    // takes the next digit or minus sign wherever it is, so the key's value must itself be a
    // number.
    size_t start = text.find_first_of("-0123456789", at + key.size() + 3);
    size_t end = text.find_first_not_of("-+.0123456789eE", start);
    return text.substr(0, start) + value + text.substr(end);
  };
}

// An edit of the parsed document (comments are dropped).
Corruption Edit(std::function<void(json&)> edit) {
  // The file is written anew with other line breaks, which is one reason the expected errors use
  // '#' for line and column.
  return [edit](const std::string& text) {
    json j = json::parse(text, nullptr, true, /*ignore_comments=*/true);
    edit(j);
    return j.dump(2);
  };
}

// Ignores the old text. The new one is made when the test runs, so the table does not hold the
// very large documents.
Corruption Replace(std::function<std::string()> make) {
  return [make](const std::string&) { return make(); };
}

// Every component of `type` anywhere in a template or scene.
void ForEachComponent(json& j, const std::string& type, const std::function<void(json&)>& f) {
  // Visits nested values too, so components of children at any depth are found. The edit runs
  // before the descent, so values it adds are visited as well. Where an object has a "type", it
  // must be a string, or value() throws.
  if (j.is_object()) {
    if (j.value("type", "") == type) f(j);
    for (auto& [key, value] : j.items()) ForEachComponent(value, type, f);
  } else if (j.is_array()) {
    for (json& v : j) ForEachComponent(v, type, f);
  }
}

// The component of `type` on the root object `name` of a scene.
json& ComponentOf(json& scene, const std::string& name, const std::string& type) {
  // Looks at top-level objects only and returns a reference into the scene, so assigning to the
  // result edits the document.
  for (json& o : scene["objects"])
    if (o.value("name", "") == name)
      for (json& c : o["components"])
        if (c["type"] == type) return c;
  ADD_FAILURE() << "no " << type << " on " << name;
  // Gives the caller something to write to after the recorded failure, so the test goes on and
  // reports instead of crashing.
  static json none;
  return none;
}

// Nested("[", "", "]", 3) gives "[[[]]]". Built as plain text in loops, so the depth costs no
// recursion here even at 100000.
std::string Nested(const std::string& open, const std::string& inner, const std::string& close, int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += open;
  s += inner;
  for (int i = 0; i < depth; ++i) s += close;
  return s;
}

struct BadDataCase {
  // Used as the test's name, so letters, digits and underscores only.
  std::string name;
  std::string file;  // under assets/
  Corruption corrupt;
  std::string error;  // a pattern for Matches
};
// GoogleTest finds this by its name and uses it to print the parameter; without it a failure would
// show the struct's raw bytes.
void PrintTo(const BadDataCase& c, std::ostream* os) { *os << c.name; }

// A copy of the assets folder with one file corrupted.
struct AssetsCopy : ::testing::Test {
  cwtest::TempDir dir;
  // Initialised from dir, so it has to stay declared after it.
  std::filesystem::path assets = dir.path() / "assets";
  void Corrupt(const std::string& file, const Corruption& corrupt) {
    // The copy options do not allow overwriting, so a second copy over the first throws. Tests
    // that loop empty the folder before each call.
    std::filesystem::copy(CW_DEFAULT_ASSETS_DIR, assets, std::filesystem::copy_options::recursive);
    std::ifstream in(assets / file);
    ASSERT_TRUE(in) << file;
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    // The old text is already in memory when the file is truncated, and the temporary stream
    // closes with this statement, so the game sees the finished file.
    std::ofstream(assets / file, std::ios::trunc) << corrupt(text.str());
  }
  // Saves go to the same temp folder, so runs do not touch each other's. The default of 30 frames
  // ends a game that wrongly accepts its data, which then shows as a wrong exit status.
  GameRun Play(const std::string& more = "--frames 30") {
    return Crumbleway("--headless --seed 3 --assets " + assets.string() + " --data-dir " + (dir.path() / "data").string() +
                      " " + more);
  }
};

struct BadAssets : AssetsCopy, ::testing::WithParamInterface<BadDataCase> {};

TEST_P(BadAssets, AreReportedWithTheirPlaceAndStopTheGame) {
  Corrupt(GetParam().file, GetParam().corrupt);
  GameRun r = Play();
  EXPECT_EQ(r.code, 2) << r.out.substr(0, 3000);
  EXPECT_TRUE(Matches(r.out, GetParam().error)) << "want " << GetParam().error << "\ngot " << r.out.substr(0, 3000);
}

// These two strings must stay above the table: objects at namespace scope in one file are
// initialised in order, and the table copies them.
const std::string kScene = "scenes/level.json";
const std::string kLevel = "levels/level001.json";

// In the patterns "#:#" is line and column, and '#' in a path is an index that may shift as the
// scene changes. 1e39 fits a double but not a float, whose largest value is about 3.4e38, while
// 1e999 fits neither, hence two different messages. An error met while a level loads is wrapped in
// the place that named the level, so NumberOverflowInALevelRecord expects the scene's path first
// and then the level's.
const BadDataCase kBadData[] = {
    {"NumberOverflowInTheScene", kScene, NumberOf("speed", "1e999"),
     "scenes/level.json:#:#: at /objects/#/components/#/speed: expected a finite number, got 1e999"},
    {"NumberBeyondFloatRange", kScene, NumberOf("speed", "1e39"),
     "scenes/level.json:#:#: at /objects/#/components/#/speed: expected a finite number no larger than 3.4e38"},
    {"NumberOverflowInALevelRecord", kLevel, NumberOf("humanCount", "-1e999"),
     "scenes/level.json:#:#: at /objects/#/components/#/levels/0: asset \"levels/level001.json\" could not be loaded: "
     "levels/level001.json:#:#: at /humanCount: expected a finite number, got -1e999"},
    {"EmptyLevelList", kScene, Edit([](json& s) { ComponentOf(s, "LevelManager", "LevelManager")["levels"] = json::array(); }),
     "scenes/level.json:#:#: at /objects/#/components/#/levels: expected at least one item (LevelManager needs "
     "\"levels\"), got an array of 0"},
    {"NullLevelRecord", kScene, Edit([](json& s) { ComponentOf(s, "LevelManager", "LevelManager")["levels"][2] = nullptr; }),
     "scenes/level.json:#:#: at /objects/#/components/#/levels/2: expected an asset path (LevelManager needs every "
     "item of \"levels\"), got null"},
    {"NullMainTile", kScene, Edit([](json& s) { ComponentOf(s, "Road", "Road")["mainTile"] = nullptr; }),
     "scenes/level.json:#:#: at /objects/#/components/#/mainTile: expected an asset path (Road needs \"mainTile\"), got null"},
    {"NullEndTile", kScene, Edit([](json& s) { ComponentOf(s, "Road", "Road")["endTile"] = nullptr; }),
     "scenes/level.json:#:#: at /objects/#/components/#/endTile: expected an asset path (Road needs \"endTile\"), got null"},
    {"MissingMainTile", kScene, Edit([](json& s) { ComponentOf(s, "Road", "Road").erase("mainTile"); }),
     "scenes/level.json:#:#: at /objects/#/components/#: Road needs \"mainTile\": expected an asset path, got nothing"},
    {"NullTileOfALevel", kLevel, Edit([](json& l) { l["tiles"][1] = nullptr; }),
     "levels/level001.json:#:#: at /tiles/1: expected an asset path (LevelInfo needs every item of \"tiles\"), got null"},
    {"SceneWithoutItsLevelManager", kScene,
     Edit([](json& s) {
       // Removes the whole object and not just its component, so the first one to miss it is
       // Ground, whose place the error names.
       auto& objects = s["objects"];
       for (size_t i = 0; i < objects.size(); ++i)
         if (objects[i]["name"] == "LevelManager") objects.erase(i);
     }),
     "scenes/level.json:#:#: at /objects/#/components/#/type: Ground needs a LevelManager in its scene: expected an "
     "object with a LevelManager component, found none"},
    {"ChildrenTenThousandDeep", kScene,
     Replace([] { return "{\"objects\": [" + Nested(R"({"children": [)", "{}", "]}", 10000) + "]}"; }),
     "scenes/level.json:#:#: at /objects/0/children/0/*: expected at most 256 levels of nested arrays and objects"},
    {"ArraysHundredThousandDeep", kLevel,
     Replace([] { return "{\"humanCount\": 1, \"tiles\": " + Nested("[", "", "]", 100000) + "}"; }),
     "levels/level001.json:#:#: at /tiles/0/0/*: expected at most 256 levels of nested arrays and objects"},
    {"TemplateChildrenHundredDeep", "templates/tile_end.json",
     Replace([] { return Nested(R"({"children": [)", "{}", "]}", 100); }),
     "templates/tile_end.json:#:#: at /children/0/*: expected objects nested at most 64 levels deep"},
    // Values beyond what the world, the physics or the navigation grid can hold.
    {"ColliderSizeBeyondTheWorld", "templates/tile_simple.json",
     Edit([](json& t) { ForEachComponent(t, "BoxCollider", [](json& c) { c["size"] = json::array({1e38, 1, 16}); }); }),
     "templates/tile_simple.json:#:#: at /*/size/0: expected a number from -100000 to 100000, got "},
    {"ObstacleFarAway", "templates/props/rock_pillar.json",
     Edit([](json& t) { ForEachComponent(t, "NavMeshObstacle", [](json& c) { c["center"] = json::array({1e20, 1.4, 0}); }); }),
     "templates/props/rock_pillar.json:#:#: at /*/center/0: expected a number from -100000 to 100000, got "},
    {"PositionBeyondTheWorld", "templates/tile_main.json", Edit([](json& t) { t["position"] = json::array({0, 0, 3e30}); }),
     "templates/tile_main.json:#:#: at /position/2: expected a number from -100000 to 100000, got "},
    {"ScaleBeyondTheWorld", "templates/tile_main.json", Edit([](json& t) { t["scale"] = 1e9; }),
     "templates/tile_main.json:#:#: at /scale: expected a number from -100000 to 100000, got "},
    {"TwentyThousandTiles", kLevel,
     Edit([](json& l) {
       // 20000 paths against a limit of 4000. The cars are emptied so that the tile list is the
       // only thing wrong with the level.
       l["tiles"] = json(std::vector<std::string>(20000, "templates/tile_simple.json"));
       l["cars"] = json::array();
     }),
     "levels/level001.json:#:#: at /tiles: expected a list of at most 4000 items, got 20000"},
    {"TwoHundredCars", kLevel, Edit([](json& l) { l["cars"] = json(std::vector<std::string>(200, "templates/car_sedan.json")); }),
     "levels/level001.json:#:#: at /cars: expected a list of at most 64 items, got 200"},
    {"HumanCountAtIntMax", kLevel, NumberOf("humanCount", "2147483647"),
     "levels/level001.json:#:#: at /humanCount: expected a number from -2147483648 to 64, got the number 2147483647"},
    {"ObstacleCountAtIntMax", "zones/snowfield.json", NumberOf("maxObstacleCount", "2147483647"),
     "zones/snowfield.json:#:#: at /maxObstacleCount: expected a number from 0 to 1000, got the number 2147483647"},
    {"GrassCountTooLarge", "zones/snowfield.json", Edit([](json& z) { z["grassSqrtCount"] = 1000; }),
     "zones/snowfield.json:#:#: at /grassSqrtCount: expected a number from 0 to 32, got the number 1000"},
    {"ShaderOutsideItsFolder", "materials/car_blue.json", Edit([](json& m) { m["shader"] = "../../../etc/passwd"; }),
     "materials/car_blue.json:#:#: at /shader: expected a shader name of letters, digits and underscores"},
    {"UnknownShader", "materials/car_blue.json", Edit([](json& m) { m["shader"] = "no_such_shader"; }),
     "materials/car_blue.json:#:#: at /shader: unknown shader \"no_such_shader\""},
    {"SyntaxErrorInATemplate", "templates/tile_main.json", [](const std::string& t) { return t.substr(0, t.size() / 2); },
     "templates/tile_main.json:#:#: invalid JSON"},
};

INSTANTIATE_TEST_SUITE_P(OneFile, BadAssets, ::testing::ValuesIn(kBadData),
                         [](const auto& c) { return c.param.name; });

// A level file that is a pipe, a device or a folder is refused at once, never read for ever.
TEST_F(AssetsCopy, ALevelFileThatIsNotARegularFileIsADataError) {
  struct Row {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
  } rows[] = {
      {"a FIFO", [](const std::filesystem::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
      {"a link to /dev/zero", [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/zero", p); }},
      {"a folder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Clears the previous row's copy, since Corrupt cannot copy over it. For the link to
    // /dev/zero, remove_all deletes the link and does not follow it.
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directories(dir.path());
    // Returns the text as it was: this call is wanted only for the copy of the assets.
    Corrupt(kLevel, [](const std::string& t) { return t; });
    // The name has to be free, because mkfifo, create_symlink and create_directory fail where a
    // regular file exists.
    std::filesystem::remove(assets / kLevel);
    row.make(assets / kLevel);
    // A plain read would hang here: opening a FIFO waits for a writer that never comes, and
    // /dev/zero has no end.
    GameRun r = Play();
    EXPECT_EQ(r.code, 2) << r.out.substr(0, 3000);
    EXPECT_TRUE(Matches(r.out, "levels/level001.json: cannot be read (*level001.json: *a")) << r.out.substr(0, 3000);
  }
}

// More cars than one plain tile can hold: the road places a few and says so; the load stays short.
TEST_F(AssetsCopy, ManyCarsOnOnePlainTileLoadABoundedNumber) {
  Corrupt(kLevel, Edit([](json& l) {
    l["tiles"] = json::array({"templates/tile_simple.json"});
    // 60 stays under the list limit of 64, so the file itself is accepted and the limit of 3 cars
    // per simple tile is what applies: 1 tile * 3 = 3.
    l["cars"] = json(std::vector<std::string>(60, "templates/car_sedan.json"));
  }));
  GameRun r = Play("--frames 5");
  // Too many cars for the road is a message and not a data error, so the game still ends with 0.
  ASSERT_EQ(r.code, 0) << r.out.substr(0, 3000);
  EXPECT_TRUE(Matches(r.out, "the level has 60 cars for 1 simple bridge tiles, expected at most 3 a tile")) << r.out;
}

// A level without humans to save still completes, and reports 0 stars, not NaN.
TEST_F(AssetsCopy, ALevelWithoutHumansReportsNoStars) {
  // Passed as text because NumberOf pastes it into the file. Negative counts are accepted by the
  // loader, so both values reach the star calculation.
  for (const char* count : {"0", "-3"}) {
    SCOPED_TRACE(std::string("humanCount ") + count);
    // Also removes the analytics of the previous pass, whose events would otherwise count as this
    // one's.
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directories(dir.path());
    Corrupt(kLevel, NumberOf("humanCount", count));
    // Long enough for the level to be completed, which is when the stars are reported, yet still a
    // bound on the run.
    GameRun r = Play("--frames 20000");
    ASSERT_EQ(r.code, 0) << r.out;
    std::ifstream analytics(dir.path() / "data" / "analytics.jsonl");
    std::string line;
    // Without this flag a run that never completed the level would pass, since the checks in the
    // loop would not be reached.
    bool reported = false;
    while (std::getline(analytics, line)) {
      json e = json::parse(line, nullptr, false);
      if (e.value("event", "") != "stars") continue;
      reported = true;
      // JSON has no NaN and the json library writes one as null, so the type is checked before the
      // value is read.
      ASSERT_TRUE(e["value"].is_number()) << line;
      EXPECT_EQ(e["value"].get<float>(), 0.0f) << line;
    }
    EXPECT_TRUE(reported) << "the level was not completed: " << r.out;
  }
}

}  // namespace
