// The first minute as the runner plays it: a start screen held as long as the script likes costs
// nothing, a level switch is black for under a second, and a pause changes nothing but the clock
// of the frames.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "StraightDriveAssets.h"
#include "TestSupport.h"
#include "app/GameExe.h"
#include "app/HeadlessRun.h"
#include "app/RunStats.h"
#include "app/InputScript.h"
#include "engine/Engine.h"
#include "engine/platform/Platform.h"

namespace {

using cwtest::Crumbleway;
using cwtest::RunResult;

struct FirstMinute : ::testing::Test {
  cwtest::TempDir dir;
  int runs = 0;
  // A run on fresh saves of its own.
  RunResult Run(const std::string& script, const std::string& more) {
    const std::string data = (dir.path() / ("d" + std::to_string(++runs))).string();
    std::string args = "--headless --seed 3 --data-dir " + data + " " + more;
    if (!script.empty()) {
      const std::string name = "script" + std::to_string(runs) + ".json";
      dir.Write(name, script);
      args += " --input " + (dir.path() / name).string();
    }
    lastData = data;
    return Crumbleway(args);
  }
  std::string lastData;
  std::string Analytics() const {
    std::ifstream in(lastData + "/analytics.jsonl");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

constexpr const char* kLateTap = R"([{"t": 30, "press": true}, {"t": 30.05, "release": true}])";

// The autopilot through the runner's own loop, on fresh saves, with a script that plays the start
// screen first (the command line keeps the two apart; the runner lets a script hold the start).
nlohmann::json AutopilotAfter(const cwtest::TempDir& data, const std::vector<cw::ScriptEvent>& startScreen) {
  cw::EngineConfig c = cwtest::TestConfig();
  c.frameTime = 1.0f / 60.0f;
  c.seed = 3;
  c.dataDir = data.path();
  cw::Engine engine(c);
  std::string error;
  if (!cw::InstallPlatform(engine, cwtest::Headless(), error)) return error;
  engine.AddModule(std::make_unique<cw::RunStats>());
  if (!engine.LoadSceneList(&error) || !engine.LoadSceneNow(0, &error)) return error;
  cw::AppOptions options;
  options.autopilot = true;
  options.seed = 3;
  cw::InputScript script;
  script.events = startScreen;
  return cw::PlayHeadless(engine, options, script, 30000);
}

TEST_F(FirstMinute, AStartScreenHeldThirtySecondsLosesNothing) {
  // Up to just before the tap: nothing broke, nothing fell, nothing failed.
  RunResult held = Run(kLateTap, "--frames 1799");
  ASSERT_EQ(held.code, 0) << held.out;
  EXPECT_EQ(held.last["tilesBroken"], 0);
  EXPECT_EQ(held.last["falls"], 0);
  EXPECT_EQ(held.last["failed"], false);
  EXPECT_TRUE(held.last["startScreenSeconds"].is_null()) << "play has not begun";
  EXPECT_EQ(Analytics().find("\"failed\""), std::string::npos) << Analytics();
  EXPECT_LT(held.last["vehicleZ"].get<double>(), 14.0) << "the vehicle waits at the start";

  // The autopilot plays on from the late tap exactly as from an immediate one.
  cw::ScriptEvent press, release;
  press.t = 30;
  press.press = true;
  release.t = 30.05;
  release.release = true;
  const cwtest::TempDir lateData, earlyData;
  const nlohmann::json late = AutopilotAfter(lateData, {press, release});
  const nlohmann::json early = AutopilotAfter(earlyData, {});
  ASSERT_TRUE(late.is_object()) << late;
  ASSERT_TRUE(early.is_object()) << early;
  EXPECT_EQ(late["reachedEnd"], true);
  EXPECT_EQ(early["reachedEnd"], true);
  EXPECT_NEAR(late["startScreenSeconds"].get<double>(), 30, 0.1);
  EXPECT_LT(early["startScreenSeconds"].get<double>(), 0.5);
  ASSERT_TRUE(late["margin"].is_number());
  EXPECT_NEAR(late["margin"].get<double>(), early["margin"].get<double>(), 1e-6);
  EXPECT_EQ(late["tilesBroken"], early["tilesBroken"]) << late.dump() << "\n" << early.dump();
  EXPECT_EQ(late["stars"], early["stars"]);
}

TEST_F(FirstMinute, ALevelSwitchIsBlackForAtMostOneSecond) {
  const cwtest::TempDir copy;
  const auto assets = cwtest::StraightDriveAssets(copy);
  RunResult two = Run("", "--assets " + assets.string() + " --levels 2 --frames 40000");
  ASSERT_EQ(two.code, 0) << two.out;
  ASSERT_EQ(two.last["levelsCompleted"], 2);
  const double black = two.last["blackSeconds"].get<double>();
  EXPECT_GT(black, 0) << "the mask did close for the switch";
  EXPECT_LE(black, 1.0);
}

TEST_F(FirstMinute, TenSecondsPausedChangeNothingButTheFrames) {
  const cwtest::TempDir copy;
  const auto assets = cwtest::StraightDriveAssets(copy);
  const std::string at = "--assets " + assets.string();
  // The pause button's centre in a 540 x 960 window (pixels from the bottom left).
  const std::string button = "[492, 810]";
  const std::string tap = R"({"t": 0.3, "press": true}, {"t": 0.35, "release": true})";
  const std::string paused = "[" + tap + R"(, {"t": 4, "press": true, "at": )" + button +
                             R"(}, {"t": 4.05, "release": true, "at": )" + button +
                             R"(}, {"t": 14, "press": true}, {"t": 14.05, "release": true}])";
  // The resume button sits at the screen's centre, where the plain press goes.
  const std::string plain = "[" + tap + "]";
  const char* watch = " --watch Vehicle.position --watch Vehicle.active";

  // Mid-pause, one second and nine seconds in: the same level, to the bit.
  RunResult early = Run(paused, at + watch + " --frames 310");
  RunResult late = Run(paused, at + watch + " --frames 790");
  ASSERT_EQ(early.code, 0) << early.out;
  ASSERT_EQ(late.code, 0) << late.out;
  for (const char* key : {"tilesBroken", "vehicleZ", "nuts", "falls", "seconds", "watch"})
    EXPECT_EQ(early.last[key], late.last[key]) << key;
  EXPECT_LT(late.last["seconds"].get<double>(), 4.2) << "game time stood still";

  // Resumed, the level plays on to the same closing line as without the pause.
  RunResult withPause = Run(paused, at + watch);
  RunResult without = Run(plain, at + watch);
  ASSERT_EQ(withPause.code, 0) << withPause.out;
  ASSERT_EQ(without.code, 0) << without.out;
  EXPECT_EQ(withPause.last["reachedEnd"], true);
  nlohmann::json a = withPause.last, b = without.last;
  for (const char* key : {"frames", "startScreenSeconds", "frameMsMean", "frameMsMax", "frameMsFirst", "loadMs", "physicsMsMean"}) {
    a.erase(key);
    b.erase(key);
  }
  EXPECT_EQ(a, b) << a.dump() << "\n" << b.dump();
  EXPECT_GE(withPause.last["frames"].get<int>() - without.last["frames"].get<int>(), 590);
}

}  // namespace
