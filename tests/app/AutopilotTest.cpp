// The autopilot over the real catalogue through the validator, the validator's verdicts, and
// recorded sessions that replay.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "TestSupport.h"
#include "app/GameExe.h"
#include "app/InputRecorder.h"
#include "app/InputScript.h"

namespace {

using cwtest::Crumbleway;
using cwtest::RunResult;
using nlohmann::json;

using cwtest::ReadJson;

// The catalogue as the level scene lists it.
size_t CatalogueSize(const std::filesystem::path& assets) {
  // Objects without components are passed over, and the first LevelManager found decides the size.
  const json scene = ReadJson(assets / "scenes/level.json");
  for (const json& o : scene["objects"])
    for (const json& c : o.value("components", json::array()))
      if (c.value("type", "") == "LevelManager") return c["levels"].size();
  // Zero means no LevelManager was found; the catalogue test asserts a size above zero before it
  // divides the levels into parts.
  return 0;
}

// One line of the validator's table. Columns that the tests don't check are read and dropped in
// TableRows.
struct Row {
  int level = -1;
  int humans = 0, rescued = 0;
  std::string stars;   // the autopilot's, or "-" without a completion
  double best = 0;     // 3 where some run rescued everyone, else the most stars got
  std::string margin;  // seconds, or "-" where the road never breaks
  std::string autopilot, idle;
};

// The table's rows: lines that start with a level number.
std::vector<Row> TableRows(const std::string& out) {
  std::vector<Row> rows;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    // A fresh Row for each line, so a line that fails halfway leaves nothing behind in the next
    // one.
    Row r;
    std::string location, kinds;
    int tiles, cars, won, spent, falls;
    double seconds, pace;
    // The extraction doubles as the filter: a heading or message fails at the first number, and a
    // line with too few columns fails later; both are skipped. Every column up to the autopilot's
    // verdict must be a single word without spaces, or the ones after it shift.
    if (!(in >> r.level >> location >> tiles >> kinds >> cars >> r.humans >> r.rescued >> r.stars >> r.best >> won >>
          spent >> falls >> seconds >> pace >> r.margin >> r.autopilot))
      continue;
    // The idle verdict is the rest of the line, so it may hold several words. With nothing but
    // blanks there, find_first_not_of gives npos and the erase leaves an empty string.
    std::getline(in, r.idle);
    r.idle.erase(0, r.idle.find_first_not_of(' '));
    rows.push_back(r);
  }
  return rows;
}

// The catalogue in three parts: every level won by the autopilot with every human rescued and a
// lead over the collapse to spare, and lost by idling.
class Catalogue : public ::testing::TestWithParam<int> {};

TEST_P(Catalogue, EveryLevelIsWonByTheAutopilotAndLostByIdling) {
  // Must agree with the Range(0, 3) that instantiates the suite; a part without a test would leave
  // its levels unchecked.
  constexpr int kParts = 3;
  const int n = static_cast<int>(CatalogueSize(CW_DEFAULT_ASSETS_DIR));
  ASSERT_GT(n, 0);
  // Both ends are inclusive, and the integer division leaves no gap or overlap. With 10 levels the
  // parts are 0 to 2, 3 to 5 and 6 to 9.
  const int from = GetParam() * n / kParts, to = (GetParam() + 1) * n / kParts - 1;
  // With fewer levels than parts some range is empty: for 2 levels part 0 would run from 0 to -1.
  if (from > to) GTEST_SKIP() << "a catalogue this short has no part " << GetParam();
  cwtest::TempDir data;
  RunResult r = Crumbleway("--validate --require-stars 3 --levels-from " + std::to_string(from) + " --levels-to " +
                           std::to_string(to) + " --data-dir " + data.path().string());
  EXPECT_EQ(r.code, 0) << r.out;
  const std::vector<Row> rows = TableRows(r.out);
  // Stops the test here on a wrong count, with the program's output, since the loop pairs row i
  // with level from + i.
  ASSERT_EQ(rows.size(), static_cast<size_t>(to - from + 1)) << r.out;
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE("level " + std::to_string(from + static_cast<int>(i)));
    EXPECT_EQ(rows[i].level, from + static_cast<int>(i));
    EXPECT_EQ(rows[i].autopilot, "won");
    EXPECT_EQ(rows[i].idle, "caught");
    EXPECT_NE(rows[i].margin, "-") << "every authored road collapses";
    EXPECT_GT(rows[i].humans, 0);
    EXPECT_EQ(rows[i].rescued, rows[i].humans) << "every human rescued";
    EXPECT_EQ(rows[i].stars, "3.00");
    EXPECT_EQ(rows[i].best, 3.0);
    // The check for "-" above records a failure but goes on, and std::stod throws on "-", so the
    // conversion needs its own guard.
    if (rows[i].margin != "-") {
      EXPECT_GE(std::stod(rows[i].margin), 0.3) << "a lead over the collapse to spare";
    }
  }
}
INSTANTIATE_TEST_SUITE_P(Parts, Catalogue, ::testing::Range(0, 3));

// A copy of the assets with one component field of the level scene changed.
struct SceneEdit {
  const char* type;
  const char* field;
  json value;
};

// Sets the field on each matching component of the scene's top-level objects; those nested in
// children are not searched. The result lies inside dir, so dir must outlive the game's run.
std::filesystem::path EditedAssets(const cwtest::TempDir& dir, const SceneEdit& edit) {
  const std::filesystem::path assets = dir.path() / "assets";
  std::filesystem::copy(CW_DEFAULT_ASSETS_DIR, assets, std::filesystem::copy_options::recursive);
  json scene = ReadJson(assets / "scenes/level.json");
  // The contains check matters because operator[] on a non-const object adds a missing key, which
  // would write "components": null into the edited scene.
  for (json& o : scene["objects"])
    if (o.contains("components"))
      for (json& c : o["components"])
        if (c.value("type", "") == edit.type) c[edit.field] = edit.value;
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // game is started on it.
  std::ofstream(assets / "scenes/level.json") << scene.dump(1);
  return assets;
}

TEST(Validator, ALevelNotWonOrNotLostFailsTheRunAndIsNamed) {
  struct Case {
    const char* name;
    SceneEdit edit;
    const char* says;
  };
  // Each edit breaks one of the two verdicts: breakSpeed 0 keeps the road whole, so idling is
  // never caught, and speed 0 keeps the vehicle from reaching the end.
  const Case cases[] = {
      {"a road that never breaks cannot catch the idle vehicle", {"Road", "breakSpeed", 0}, "level 0 not lost by idling"},
      {"a vehicle that cannot move wins nothing", {"PlayerController", "speed", 0}, "level 0 not won by the autopilot"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cwtest::TempDir dir;
    const std::filesystem::path assets = EditedAssets(dir, c.edit);
    // Ten thousand frames bound the run that never ends by itself.
    RunResult r = Crumbleway("--validate --levels-to 0 --frames 10000 --assets " + assets.string());
    // Status 1 is a level that failed its verdict; the bad option further down gives 2.
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    // The failing level still gets its row in the table.
    EXPECT_EQ(TableRows(r.out).size(), 1u) << r.out;
  }
  // Relies on the catalogue having fewer than 1000 levels.
  RunResult past = Crumbleway("--validate --levels-from 999");
  EXPECT_EQ(past.code, 2) << past.out;
  EXPECT_NE(past.out.find("--levels-from expects a catalogue entry from 0 to"), std::string::npos) << past.out;
}

// On these seeds a trampoline on catalogue level 22 lands the vehicle with its nose on the edge
// where two tiles meet; sunk onto it, driving on holds it there until the collapse comes. The
// autopilot backs off a moment and drives on.
TEST(Autopilot, AVehicleCaughtOnATileSeamBacksOffAndDrivesOn) {
  for (int seed : {1, 3}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    cwtest::TempDir dir;
    RunResult r = Crumbleway("--headless --autopilot --level 22 --seed " + std::to_string(seed) + " --data-dir " +
                             dir.path().string());
    // Later lines index into the closing JSON, so a run that ended without one stops here and
    // shows its output.
    ASSERT_TRUE(r.last.is_object()) << r.out;
    EXPECT_EQ(r.last["reachedEnd"], true);
    EXPECT_GT(r.last["vehicleZ"].get<double>(), 150) << "past the tile after the trampoline";
  }
}

TEST(Recording, AnAutopilotSessionReplaysToTheSameClosingLine) {
  cwtest::TempDir dir;
  const std::string file = (dir.path() / "session.json").string();
  // The first run gets a data folder of its own, and the replay is given neither a seed nor a data
  // folder, so whatever it needs has to come from the recording.
  RunResult played = Crumbleway("--headless --autopilot --level 1 --seed 11 --record " + file + " --data-dir " +
                                (dir.path() / "played").string());
  ASSERT_EQ(played.code, 0) << played.out;
  ASSERT_EQ(played.last["reachedEnd"], true) << played.out;
  // The recording names the seed and the saves: the replay needs nothing else.
  RunResult replayed = Crumbleway("--headless --input " + file);
  ASSERT_EQ(replayed.code, 0) << replayed.out;
  json a = played.last, b = replayed.last;
  // These measure real time and differ from run to run. Everything else in the closing line has to
  // match exactly, so a new timing field there must be added to this list.
  for (const char* wallClock : {"frameMsMean", "frameMsMax", "frameMsFirst", "loadMs", "physicsMsMean"}) {
    a.erase(wallClock);
    b.erase(wallClock);
  }
  EXPECT_EQ(a, b);
}

TEST(Recording, KeepsWhatTheGameReadsOfTheInput) {
  using cw::InputEvent;
  using cw::Key;
  using cw::Vec2;
  // Three distinct points, so the expected text shows which event a position came from.
  const Vec2 p{10, 20}, q{30, 40}, r{50, 60};
  struct Case {
    const char* name;
    std::vector<InputEvent> events;
    std::vector<std::string> script;  // the events written, without their time
  };
  // In the second case the first move to q comes before the press and is dropped, the moves to q
  // and r while held fold into one at r, and the move after the release is dropped. In the button
  // case, button 1 going down at q is written as a move there, and its release at the same point
  // adds nothing.
  const Case cases[] = {
      {"a tap", {InputEvent::PointerDown(p), InputEvent::PointerUp(p)},
       {R"({"at":[10.0,20.0],"press":true})", R"({"at":[10.0,20.0],"release":true})"}},
      {"moves count only while held, the last of a run", {InputEvent::PointerMove(q), InputEvent::PointerDown(p),
        InputEvent::PointerMove(q), InputEvent::PointerMove(r), InputEvent::PointerUp(r), InputEvent::PointerMove(q)},
       {R"({"at":[10.0,20.0],"press":true})", R"({"at":[50.0,60.0],"move":true})", R"({"at":[50.0,60.0],"release":true})"}},
      {"a move to where the pointer is already", {InputEvent::PointerDown(p), InputEvent::PointerMove(p)},
       {R"({"at":[10.0,20.0],"press":true})"}},
      {"other buttons move the held pointer only", {InputEvent::PointerDown(p), InputEvent::PointerDown(q, 1),
        InputEvent::PointerUp(q, 1)},
       {R"({"at":[10.0,20.0],"press":true})", R"({"at":[30.0,40.0],"move":true})"}},
      {"the first finger is the pointer, a second one is not", {InputEvent::TouchDown(4, p), InputEvent::TouchDown(5, q),
        InputEvent::TouchMove(5, r), InputEvent::TouchMove(4, q), InputEvent::TouchUp(4, q)},
       {R"({"at":[10.0,20.0],"press":true})", R"({"at":[30.0,40.0],"move":true})", R"({"at":[30.0,40.0],"release":true})"}},
      {"keys held and let go", {InputEvent::KeyDown(Key::LeftArrow), InputEvent::KeyUp(Key::LeftArrow)},
       {R"({"keyDown":"LeftArrow"})", R"({"keyUp":"LeftArrow"})"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Translate carries the pointer's state from call to call through this, so each case starts
    // with a new one and nothing held leaks over.
    cw::InputRecorder::Pointer pointer;
    std::vector<cw::ScriptEvent> out;
    cw::InputRecorder::Translate(c.events, 1.5, pointer, out);
    ASSERT_EQ(out.size(), c.script.size());
    // No recorded start is set, and the script is then written as a plain array, which the loop
    // indexes directly.
    cw::InputScript s;
    s.events = out;
    const json written = json::parse(cw::WriteInputScript(s));
    for (size_t i = 0; i < out.size(); ++i) {
      json e = written[i];
      EXPECT_EQ(e["t"], 1.5);
      // Without the time, the rest can be compared as text. The json type keeps object keys
      // sorted, so "at" comes before "press" in each expected string.
      e.erase("t");
      EXPECT_EQ(e.dump(), c.script[i]);
    }
  }
}

TEST(Recording, ReadsBackAsWritten) {
  cw::InputScript s;
  s.recorded = cw::RecordedStart{7, 0.02f, 320, 480, {{"level", 3}, {"nuts", 2}}};
  cw::ScriptEvent press;
  press.t = 0.1 + 0.2;  // a time that only reads back exactly with every digit
  press.press = true;
  // 0.1f has no exact binary form, so the exact comparison below also tests how floats are
  // written.
  press.at = cw::Vec2(12.25f, 0.1f);
  cw::ScriptEvent key;
  key.t = 1.0 / 3.0;
  key.keyUp = cw::Key::Space;
  cw::ScriptEvent screen;
  screen.t = 2;
  screen.screen = cw::Vec2(640, 480);
  s.events = {press, key, screen};
  cwtest::TempDir dir;
  std::string error;
  ASSERT_TRUE(cw::InputRecorder::Write((dir.path() / "r.json").string(), s, error)) << error;
  cw::InputScript back;
  ASSERT_TRUE(cw::LoadInputScript((dir.path() / "r.json").string(), back, error)) << error;
  // An assertion that stops the test, because the next lines dereference the optional; the same
  // holds for the event count before the indexing.
  ASSERT_TRUE(back.recorded.has_value());
  EXPECT_EQ(back.recorded->seed, 7u);
  EXPECT_EQ(back.recorded->frameTime, 0.02f);
  EXPECT_EQ(back.recorded->width, 320);
  EXPECT_EQ(back.recorded->saves, s.recorded->saves);
  ASSERT_EQ(back.events.size(), 3u);
  EXPECT_EQ(back.events[0].t, press.t);
  EXPECT_EQ(*back.events[0].at, *press.at);
  EXPECT_TRUE(back.events[0].press);
  EXPECT_EQ(back.events[1].t, key.t);
  EXPECT_EQ(back.events[1].keyUp, cw::Key::Space);
  EXPECT_EQ(*back.events[2].screen, cw::Vec2(640, 480));
}

}  // namespace
