// The crumbleway executable's headless runner, as tools call it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "StraightDriveAssets.h"
#include "TestSupport.h"
#include "app/GameExe.h"

namespace {

using cwtest::Crumbleway;
using cwtest::Quoted;
using cwtest::RunResult;

// gtest builds a new fixture for each test, so no test sees another's saves; runs within one test
// share the folder, and a later run starts from what an earlier one stored.
struct Runner : ::testing::Test {
  cwtest::TempDir data;
  // The fixed seed makes runs repeatable, and the data folder keeps the saves inside the test's
  // own folder. `more` is appended as plain text without quoting, so an argument that is empty or
  // holds spaces has to go through Quoted instead, as the table of bad runs does.
  std::string Args(const std::string& more) { return "--headless --seed 7 --data-dir " + data.path().string() + " " + more; }
  // The runner's own bookkeeping is tested on straight drives that finish every level.
  std::string StraightDrive(const std::string& more) {
    // Both statics are set up on the first call and shared by later tests in the process, because
    // copying the whole asset tree for each run would be slow. `copy` has to stand before
    // `assets`, which is built inside it. Runs must treat the copy as read-only, or they would
    // disturb one another.
    static const cwtest::TempDir copy;
    static const std::filesystem::path assets = cwtest::StraightDriveAssets(copy);
    return Args("--assets " + assets.string() + " " + more);
  }
};

// Neither --idle nor --input is given, so the vehicle drives straight ahead by itself. Level
// numbers count from 0: finishing level 2 moves the stored progress to 3, the next one to play.
TEST_F(Runner, ForcedMovementFinishesTheLevelAndStoresProgress) {
  RunResult r = Crumbleway(StraightDrive("--level 2 --frames 20000"));
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.last["level"], 2);
  EXPECT_EQ(r.last["reachedEnd"], true);
  EXPECT_EQ(r.last["storedLevel"], 3);
  EXPECT_EQ(r.last["isDay"], true) << "levels completed before it: 2, an even number";
  EXPECT_GT(r.last["tilesBroken"].get<int>(), 0);
  // 16 * 8 = 128: the distance is checked besides the reachedEnd flag, so a run that claims the
  // end without having driven there fails.
  EXPECT_GT(r.last["vehicleZ"].get<float>(), 16.0f * 8);
  // Only the presence of these keys is checked, since the measured times among them differ from
  // machine to machine and from run to run.
  for (auto key : {"frames", "seconds", "frameMsMean", "frameMsMax", "frameMsFirst", "loadMs", "physicsMsMean"}) EXPECT_TRUE(r.last.contains(key)) << key;
}

// Three views of the same two counters: real levels stopped almost at once, a level stripped of
// its humans, and a real level played through.
TEST_F(Runner, TheClosingLineCountsTheLevelsHumansAndItsRescues) {
  // Two frames are enough to load the level and count its humans, yet too few for the vehicle to
  // reach one, which is what makes the expected zero rescues certain.
  struct Case {
    int level, frames, humans;
  } cases[] = {{0, 2, 1}, {5, 2, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    RunResult r = Crumbleway(Args("--level " + std::to_string(c.level) + " --frames " + std::to_string(c.frames)));
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.last["humans"], c.humans);
    EXPECT_EQ(r.last["rescued"], 0) << "nobody is rescued before the vehicle comes";
  }
  // The straight-drive copy empties `cars` and sets `humanCount` to 0 in the levels it rewrites,
  // so the count must be 0 whichever of them the saves select.
  RunResult none = Crumbleway(StraightDrive("--frames 2"));
  ASSERT_EQ(none.code, 0) << none.out;
  EXPECT_EQ(none.last["humans"], 0) << "no car, no human";
  // A straight drive through the first level rescues its human on the way (its car pushed aside
  // or taken by the collapse).
  RunResult played = Crumbleway(Args("--level 0 --frames 20000"));
  ASSERT_EQ(played.code, 0) << played.out;
  // The two counts are compared with each other, not with a number; the first row above has
  // already fixed the humans of level 0 at 1, so this asks for one rescue.
  EXPECT_EQ(played.last["rescued"], played.last["humans"]);
}

TEST_F(Runner, IdleVehicleIsCaughtAndSeveralLevelsRunInARow) {
  RunResult idle = Crumbleway(Args("--idle --frames 20000"));
  ASSERT_EQ(idle.code, 0) << idle.out;
  EXPECT_EQ(idle.last["reachedEnd"], false);
  EXPECT_EQ(idle.last["storedLevel"], 0);
  // Ending below the 20000 frame limit shows that the run stopped because the level was lost, not
  // because the frames ran out.
  EXPECT_LT(idle.last["frames"].get<int>(), 20000);

  // The idle run left the stored level at 0 in the shared saves, so these two levels are 0 and 1.
  // The closing line therefore names level 1 as the last one played, while the progress already
  // points at 2. One level was completed before the last, an odd number, hence night.
  RunResult two = Crumbleway(StraightDrive("--levels 2 --frames 40000"));
  ASSERT_EQ(two.code, 0) << two.out;
  EXPECT_EQ(two.last["levelsCompleted"], 2);
  EXPECT_EQ(two.last["level"], 1);
  EXPECT_EQ(two.last["isDay"], false) << "the level played last was by night";
  EXPECT_EQ(two.last["storedLevel"], 2);
}

TEST_F(Runner, SameInputScriptGivesTheSameRun) {
  // Steer right, then left, tap while still steering, then let go: joystick and touch are mixed so
  // that both kinds of input must be replayed identically. The times have to be in ascending
  // order, or the runner refuses the script.
  data.Write("input.json", R"([
    {"t": 0.5, "joystick": [0.6, 1.0]},
    {"t": 1.5, "joystick": [-0.6, 1.0]},
    {"t": 2.0, "press": true}, {"t": 2.05, "release": true},
    {"t": 2.5, "joystick": [0, 0]}
  ])");
  // The three watches cover a property named by object alone, one named by object and component,
  // and an object that does not exist.
  std::string args = Args("--frames 400 --input " + (data.path() / "input.json").string() +
                          " --watch Vehicle.position --watch Road:Road.breakSpeed --watch Nope.position");
  RunResult a = Crumbleway(args);
  // The second run starts from the same saves as the first: the first stored its hint marks.
  std::filesystem::remove(data.path() / "store.json");
  RunResult b = Crumbleway(args);
  ASSERT_EQ(a.code, 0) << a.out;
  for (auto key : {"frameMsMean", "frameMsMax", "frameMsFirst", "loadMs", "physicsMsMean"}) {  // wall-clock figures
    a.last.erase(key);
    b.last.erase(key);
  }
  // The whole closing line is compared, so a new field that depends on the real clock has to be
  // added to the erased keys above, or this check will fail at random.
  EXPECT_EQ(a.last, b.last);
  EXPECT_FLOAT_EQ(a.last["watch"]["Road:Road.breakSpeed"].get<float>(), 0.30f) << "the first level's own pace";
  EXPECT_EQ(a.last["watch"]["Vehicle.position"].size(), 3u);
  // A watch that finds no object does not fail the run: the exit code stays 0 and the value reads
  // as null.
  EXPECT_TRUE(a.last["watch"]["Nope.position"].is_null());
}

// Position is read as x, y, z, with x growing to the right and z forward. The stick points right
// and forward, so both must have grown, while 150 frames are too few to reach the end of the
// level.
TEST_F(Runner, AJoystickScriptSteersTheVehicleLikeAThumb) {
  data.Write("right.json", R"([{"t": 0.2, "joystick": [0.8, 0.6]}, {"t": 1.5, "joystick": [0, 0]}])");
  RunResult r = Crumbleway(Args("--frames 150 --input " + (data.path() / "right.json").string() +
                                " --watch Vehicle.position"));
  ASSERT_EQ(r.code, 0) << r.out;
  auto p = r.last["watch"]["Vehicle.position"];
  EXPECT_GT(p[0].get<float>(), 1.0f) << "steered to the right";
  EXPECT_GT(p[2].get<float>(), 11.0f) << "and forward";
  EXPECT_EQ(r.last["reachedEnd"], false);
}

TEST_F(Runner, WithoutFramesEachLevelGetsItsOwnTimeAndFramesCapTheWholeRun) {
  // Enough levels that together they outlast one level's ten minutes, short ones included.
  RunResult many = Crumbleway(StraightDrive("--levels 40"));
  ASSERT_EQ(many.code, 0) << many.out;
  // This guards the test itself: if the 40 levels took less than 600 seconds in total, the run
  // would pass even with a single level's time limit applied to all of them.
  ASSERT_GT(many.last["seconds"].get<double>(), 600.0) << "the levels take longer than one level's time";
  EXPECT_EQ(many.last["levelsCompleted"], 40);
  EXPECT_EQ(many.last["storedLevel"], 40);

  // The saves already stand at level 40 from the run before, but levelsCompleted counts this run
  // alone. Exactly 3000 frames with fewer than 40 levels done shows that the limit covers the
  // whole run and is not granted anew to each level.
  RunResult capped = Crumbleway(StraightDrive("--levels 40 --frames 3000"));
  ASSERT_EQ(capped.code, 0) << capped.out;
  EXPECT_EQ(capped.last["frames"], 3000);
  EXPECT_LT(capped.last["levelsCompleted"].get<int>(), 40);
}

// Bad input scripts and command lines: status 2, a message saying what is wrong, and
// nothing run or stored.
struct BadRun {
  const char* name;
  std::vector<std::string> args;  // "SCRIPT" stands for the row's script file
  // The pointer does not own its text: the rows that use `big` and `deep` point into those
  // strings, which must therefore outlive the table.
  const char* script;             // written as the file; null: none
  std::vector<const char*> mentions;
};

TEST_F(Runner, BadInputScriptsAndCommandLinesAreReportedNotRun) {
  // 5 << 20 is 5242880 spaces between two brackets: still a valid empty list, so its size is the
  // only reason to refuse it.
  const std::string big = "[" + std::string(5u << 20, ' ') + "]";
  // The brackets balance, so this is well-formed JSON nested 100000 deep; a parser that recursed
  // without a limit could exhaust its stack. The time is wrong as well, but the message must be
  // about the nesting.
  const std::string deep = R"([{"at": )" + std::string(100000, '[') + std::string(100000, ']') + R"(, "t": "x"}])";
  // Opening a FIFO for reading normally blocks until something writes to it, and nothing here
  // does, so the runner has to turn it away by its type instead of hanging.
  mkfifo((data.path() / "fifo").c_str(), 0600);
  const BadRun rows[] = {
      {"press given a string", {"--input", "SCRIPT"}, R"([{"t": 0, "press": "yes"}])", {"SCRIPT:1:", "/0/press", "true or false"}},
      {"press given a number", {"--input", "SCRIPT"}, R"([{"t": 0, "press": 1}])", {"/0/press", "true or false"}},
      {"release given null", {"--input", "SCRIPT"}, R"([{"t": 0, "release": null}])", {"/0/release", "true or false"}},
      {"time past any double", {"--input", "SCRIPT"}, R"([{"t": 1e999, "press": true}])", {"SCRIPT:"}},
      {"negative time", {"--input", "SCRIPT"}, R"([{"t": -1, "press": true}])", {"/0/t", "0 or more"}},
      {"time as a string", {"--input", "SCRIPT"}, R"([{"t": "1", "press": true}])", {"/0/t"}},
      {"event without a time", {"--input", "SCRIPT"}, R"([{"press": true}])", {"/0", "\"t\""}},
      {"unknown key", {"--input", "SCRIPT"}, R"([{"t": 0, "press": true, "prees": true}])", {"/0/prees", "unknown key \"prees\""}},
      {"short joystick", {"--input", "SCRIPT"}, "[\n  {\"t\": 1, \"joystick\": [1]}\n]", {"SCRIPT:2:", "/0/joystick"}},
      {"joystick past full deflection", {"--input", "SCRIPT"}, R"([{"t": 0, "joystick": [2, 0]}])", {"/0/joystick/0", "-1 to 1"}},
      {"at not numbers", {"--input", "SCRIPT"}, R"([{"t": 0, "press": true, "at": ["x", 1]}])", {"/0/at/0"}},
      {"unknown key name", {"--input", "SCRIPT"}, R"([{"t": 0, "key": "Nope"}])", {"/0/key", "Nope"}},
      {"event doing nothing", {"--input", "SCRIPT"}, R"([{"t": 0}])", {"/0", "needs one of"}},
      {"events out of order", {"--input", "SCRIPT"}, R"([{"t": 2, "press": true}, {"t": 1, "release": true}])", {"/1/t", "order"}},
      {"not a list", {"--input", "SCRIPT"}, R"({"t": 0, "press": true})", {"SCRIPT", "an array"}},
      {"move without a place", {"--input", "SCRIPT"}, R"([{"t": 0, "move": true}])", {"/0", "\"at\""}},
      {"unknown key held", {"--input", "SCRIPT"}, R"([{"t": 0, "keyDown": "Nope"}])", {"/0/keyDown", "Nope"}},
      {"screen of a fraction", {"--input", "SCRIPT"}, R"([{"t": 0, "screen": [540.5, 960]}])", {"/0/screen", "whole"}},
      {"recording without a seed", {"--input", "SCRIPT"}, R"({"frameTime": 0.02, "window": [540, 960], "saves": {}, "events": []})",
       {"SCRIPT", "\"seed\""}},
      {"recording's saves not whole", {"--input", "SCRIPT"},
       R"({"seed": 1, "frameTime": 0.02, "window": [540, 960], "saves": {"level": 1.5}, "events": []})",
       {"/saves/level", "whole number"}},
      {"recording's saves past 64 bits", {"--input", "SCRIPT"},
       R"({"seed": 1, "frameTime": 0.02, "window": [540, 960], "saves": {"nuts": 18446744073709551615}, "events": []})",
       {"/saves/nuts", "whole number from -2147483648 to 2147483647"}},
      {"recording's saves past int", {"--input", "SCRIPT"},
       R"({"seed": 1, "frameTime": 0.02, "window": [540, 960], "saves": {"nuts": 2147483648}, "events": []})",
       {"/saves/nuts", "whole number from"}},
      {"seeds without validate", {"--seeds", "3"}, nullptr, {"--seeds only goes with --validate"}},
      {"seeds zero", {"--validate", "--seeds", "0"}, nullptr, {"--seeds"}},
      {"recording's events not a list", {"--input", "SCRIPT"},
       R"({"seed": 1, "frameTime": 0.02, "window": [540, 960], "saves": {}, "events": {}})", {"/events", "an array"}},
      {"autopilot and idle", {"--autopilot", "--idle"}, nullptr, {"--autopilot cannot be used with --idle"}},
      {"autopilot and a script", {"--autopilot", "--input", "SCRIPT"}, "[]", {"--autopilot cannot be used with --input"}},
      {"validate and the autopilot", {"--validate", "--autopilot"}, nullptr, {"--validate cannot be used with --autopilot"}},
      {"validate and a level", {"--validate", "--level", "2"}, nullptr, {"--validate cannot be used with --level"}},
      {"levels-from alone", {"--levels-from", "1"}, nullptr, {"--levels-from only goes with --validate"}},
      {"levels-from after levels-to", {"--validate", "--levels-from", "3", "--levels-to", "1"}, nullptr, {"comes after"}},
      {"record file empty", {"--record", ""}, nullptr, {"--record"}},
      {"record into a missing folder", {"--record", (data.path() / "none" / "rec.json").string()}, nullptr,
       {"--record", "rec.json", "cannot be written"}},
      {"broken JSON", {"--input", "SCRIPT"}, "[{\"t\": 0,", {"SCRIPT:1:", "invalid JSON"}},
      {"nested too deep", {"--input", "SCRIPT"}, deep.c_str(), {"SCRIPT:1:", "levels of nested arrays"}},
      {"script too large", {"--input", "SCRIPT"}, big.c_str(), {"SCRIPT", "larger than"}},
      {"script is a folder", {"--input", data.path().string()}, nullptr, {"is a folder"}},
      {"script is a device", {"--input", "/dev/zero"}, nullptr, {"/dev/zero", "not a regular file"}},
      {"script is a FIFO", {"--input", (data.path() / "fifo").string()}, nullptr, {"fifo", "not a regular file"}},
      {"script missing", {"--input", (data.path() / "none.json").string()}, nullptr, {"none.json", "cannot be read"}},
      {"frame time nan", {"--frame-time", "nan"}, nullptr, {"--frame-time", "\"nan\""}},
      {"frame time inf", {"--frame-time", "inf"}, nullptr, {"--frame-time"}},
      {"frame time zero", {"--frame-time", "0"}, nullptr, {"--frame-time"}},
      {"frame time past a double", {"--frame-time", "1e999"}, nullptr, {"--frame-time"}},
      {"frame time hex", {"--frame-time", "0x1p-6"}, nullptr, {"--frame-time"}},
      {"scene nan", {"--scene", "nan"}, nullptr, {"--scene", "\"nan\""}},
      {"scene past the list", {"--level", "3", "--scene", "99"}, nullptr, {"--scene", "99"}},
      {"scene negative", {"--scene", "-1"}, nullptr, {"--scene"}},
      {"level with a fraction", {"--level", "1.9"}, nullptr, {"--level", "whole number", "\"1.9\""}},
      {"level in hex", {"--level", "0x10"}, nullptr, {"--level", "\"0x10\""}},
      {"level with a space", {"--level", " 3"}, nullptr, {"--level", "\" 3\""}},
      {"level with a plus", {"--level", "+3"}, nullptr, {"--level"}},
      {"level empty", {"--level", ""}, nullptr, {"--level"}},
      {"levels zero", {"--levels", "0"}, nullptr, {"--levels"}},
      {"levels with a suffix", {"--levels", "2x"}, nullptr, {"--levels"}},
      {"seed negative", {"--seed", "-1"}, nullptr, {"--seed"}},
      {"seed past 32 bits", {"--seed", "4294967296"}, nullptr, {"--seed"}},
      {"seed with a fraction", {"--seed", "1.5"}, nullptr, {"--seed"}},
      {"frames negative", {"--frames", "-2"}, nullptr, {"--frames"}},
      {"frames nan", {"--frames", "nan"}, nullptr, {"--frames"}},
      {"frames past an int", {"--frames", "99999999999"}, nullptr, {"--frames"}},
      {"window with a space", {"--window", " 540x960"}, nullptr, {"--window"}},
      {"window of three sides", {"--window", "540x960x2"}, nullptr, {"--window"}},
      {"data folder empty", {"--data-dir", ""}, nullptr, {"--data-dir"}},
      {"assets folder empty", {"--assets", ""}, nullptr, {"--assets"}},
      {"input file empty", {"--input", ""}, nullptr, {"--input"}},
      {"watch empty", {"--watch", ""}, nullptr, {"--watch"}},
      {"watch without a field", {"--watch", "Vehicle"}, nullptr, {"--watch", "Object.property"}},
      {"option where a value is due", {"--watch", "--frames", "5"}, nullptr, {"--watch needs a value", "--frames"}},
      {"option taken for a value", {"--watch", "--frames", "5", "Vehicle.position"}, nullptr, {"--watch needs a value"}},
      {"platform option where a value is due", {"--screenshot", "--frames", "3"}, nullptr, {"--screenshot needs a value"}},
      {"value missing at the end", {"--seed"}, nullptr, {"--seed needs a value"}},
      {"unknown option", {"--bogus"}, nullptr, {"unknown option --bogus"}},
  };
  for (const BadRun& row : rows) {
    SCOPED_TRACE(row.name);
    const std::filesystem::path script = data.path() / "script.json";
    // The saves go to a subfolder that the rows share and that nothing else fills, so a store.json
    // found there can only come from a run that should have been refused.
    std::vector<std::string> args = {"--data-dir", (data.path() / "saves").string()};
    for (std::string a : row.args) args.push_back(a == "SCRIPT" ? script.string() : a);
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // runner starts. Rows without a script leave the previous row's file in place, which does not
    // matter because their arguments never name it.
    if (row.script) std::ofstream(script, std::ios::binary) << row.script;
    // Quoting matters to the rows themselves: without it the empty values and " 3" would be lost
    // or changed before the runner saw them.
    RunResult r = Crumbleway("--headless" + Quoted(args));
    EXPECT_EQ(r.code, 2) << r.out;
    for (std::string m : row.mentions) {
      if (m.starts_with("SCRIPT")) m.replace(0, 6, script.string());
      EXPECT_NE(r.out.find(m), std::string::npos) << "wants \"" << m << "\" in: " << r.out;
    }
    EXPECT_TRUE(r.last.is_discarded()) << "no closing line: " << r.out;
    EXPECT_FALSE(std::filesystem::exists(data.path() / "saves" / "store.json")) << "nothing stored";
  }
}

TEST_F(Runner, ScreenshotModeWritesThePngAndExitsCleanly) {
  // In the sanitizer build this is also the leak check of a whole GL run.
  const std::filesystem::path shot = data.path() / "shot.png";
  RunResult r = Crumbleway("--screenshot " + shot.string() + " --frames 3 --window 180x320 --data-dir " +
                           (data.path() / "saves").string());
  ASSERT_EQ(r.code, 0) << r.out;
  std::ifstream in(shot, std::ios::binary);
  // The zeros make a missing or short file compare unequal. The array has no terminator, so the
  // length 8 is passed explicitly when it becomes a string.
  char sig[8] = {};
  in.read(sig, sizeof sig);
  EXPECT_EQ(std::string(sig, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

// The run's product that cannot be written is a failure, and nothing of the target is replaced
// by what is not a regular file.
TEST_F(Runner, AScreenshotOrRecordingThatCannotBeWrittenFailsTheRun) {
  mkfifo((data.path() / "fifo").c_str(), 0600);
  data.Write("victim", "keep");
  // The link sits beside the recording's target under the name rec.json.part. If the run wrote
  // through it, the text of `victim` would change; the run must still succeed and leave that text
  // alone.
  std::filesystem::create_symlink(data.path() / "victim", data.path() / "rec.json.part");
  struct Row {
    const char* name;
    std::string args;
    bool fails;
  } rows[] = {
      {"a screenshot onto a FIFO", "--screenshot " + (data.path() / "fifo").string() + " --frames 2 --window 90x160", true},
      {"a screenshot into a missing folder", "--screenshot " + (data.path() / "none" / "s.png").string() + " --frames 2", true},
      {"a recording onto a FIFO", "--headless --frames 3 --record " + (data.path() / "fifo").string(), true},
      {"a recording beside a planted link", "--headless --frames 3 --record " + (data.path() / "rec.json").string(), false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    RunResult run = Crumbleway(r.args + " --seed 1 --data-dir " + (data.path() / "saves").string());
    if (r.fails) {
      EXPECT_NE(run.code, 0) << run.out;
      EXPECT_NE(run.out.find("cannot"), std::string::npos) << run.out;
    } else {
      EXPECT_EQ(run.code, 0) << run.out;
    }
    // Checked after every row, including those that do not use the FIFO: a run that renamed a
    // finished file over it would leave a regular file here.
    EXPECT_EQ(std::filesystem::status(data.path() / "fifo").type(), std::filesystem::file_type::fifo);
    std::ifstream victim(data.path() / "victim");
    std::string kept;
    // An emptied or deleted file leaves `kept` empty, so truncation is caught as well as
    // overwriting.
    victim >> kept;
    EXPECT_EQ(kept, "keep");
  }
}

// A fall off the side with nuts to spare: the bounce brings the vehicle back over the road,
// standing on it once the flicker (1.5 s) is over.
TEST_F(Runner, AFallOffTheSideWithNutsToSpareLandsBackOnTheRoad) {
  data.Write("store/store.json", R"({"nuts": 3})");
  // The tap at the start begins play, then the stick is held fully to the right from 0.3 to 1.6
  // seconds, long enough to leave the road. It is centred afterwards, so the return to the road is
  // not the result of steering back.
  data.Write("off.json", R"([{"t": 0, "press": true}, {"t": 0.05, "release": true},
                             {"t": 0.3, "joystick": [1, 0.3]}, {"t": 1.6, "joystick": [0, 0]}])");
  RunResult r = Crumbleway("--headless --seed 3 --frames 260 --data-dir " + (data.path() / "store").string() +
                           " --input " + (data.path() / "off.json").string() + " --watch Vehicle.position");
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.last["falls"], 1);
  // One fall costs one nut: 3 - 1 = 2.
  EXPECT_EQ(r.last["nuts"], 2);
  auto p = r.last["watch"]["Vehicle.position"];
  // The script never steers left, so an x within 4.5 of the centre line after the fall means the
  // bounce itself moved the vehicle back.
  EXPECT_LT(std::abs(p[0].get<float>()), 4.5f) << "over the road";
  EXPECT_GT(p[1].get<float>(), -2.0f) << "on it, not below";
}

}  // namespace
