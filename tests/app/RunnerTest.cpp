// The crumbleway executable's headless runner, as tools call it.
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "TestSupport.h"

namespace {

struct RunResult {
  int code = -1;
  std::string out;
  nlohmann::json last;  // the closing JSON line
};

RunResult Crumbleway(const std::string& args) {
  RunResult r;
  std::string cmd = std::string(CW_GAME_EXE) + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
  int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  size_t end = r.out.find_last_not_of('\n');
  size_t start = r.out.rfind('\n', end);
  std::string line = r.out.substr(start == std::string::npos ? 0 : start + 1, end + 1);
  r.last = nlohmann::json::parse(line, nullptr, false);
  return r;
}

struct Runner : ::testing::Test {
  cwtest::TempDir data;
  std::string Args(const std::string& more) { return "--headless --seed 7 --data-dir " + data.path().string() + " " + more; }
};

TEST_F(Runner, ForcedMovementFinishesTheLevelAndStoresProgress) {
  RunResult r = Crumbleway(Args("--level 2 --frames 20000"));
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.last["level"], 2);
  EXPECT_EQ(r.last["reachedEnd"], true);
  EXPECT_EQ(r.last["storedLevel"], 3);
  EXPECT_GT(r.last["tilesBroken"].get<int>(), 0);
  EXPECT_GT(r.last["vehicleZ"].get<float>(), 16.0f * 8);
  for (auto key : {"frames", "seconds", "frameMsMean", "frameMsMax", "loadMs"}) EXPECT_TRUE(r.last.contains(key)) << key;
}

TEST_F(Runner, IdleVehicleIsCaughtAndSeveralLevelsRunInARow) {
  RunResult idle = Crumbleway(Args("--idle --frames 20000"));
  ASSERT_EQ(idle.code, 0) << idle.out;
  EXPECT_EQ(idle.last["reachedEnd"], false);
  EXPECT_EQ(idle.last["storedLevel"], 0);
  EXPECT_LT(idle.last["frames"].get<int>(), 20000);

  RunResult two = Crumbleway(Args("--levels 2 --frames 40000"));
  ASSERT_EQ(two.code, 0) << two.out;
  EXPECT_EQ(two.last["levelsCompleted"], 2);
  EXPECT_EQ(two.last["level"], 1);
  EXPECT_EQ(two.last["storedLevel"], 2);
}

TEST_F(Runner, SameInputScriptGivesTheSameRun) {
  data.Write("input.json", R"([
    {"t": 0.5, "joystick": [0.6, 1.0]},
    {"t": 1.5, "joystick": [-0.6, 1.0]},
    {"t": 2.0, "press": true}, {"t": 2.05, "release": true},
    {"t": 2.5, "joystick": [0, 0]}
  ])");
  std::string args = Args("--frames 400 --input " + (data.path() / "input.json").string() +
                          " --watch Vehicle.position --watch Road:Road.breakSpeed --watch Nope.position");
  RunResult a = Crumbleway(args);
  RunResult b = Crumbleway(args);
  ASSERT_EQ(a.code, 0) << a.out;
  for (auto key : {"frameMsMean", "frameMsMax", "loadMs"}) {  // wall-clock figures
    a.last.erase(key);
    b.last.erase(key);
  }
  EXPECT_EQ(a.last, b.last);
  EXPECT_FLOAT_EQ(a.last["watch"]["Road:Road.breakSpeed"].get<float>(), 0.42f);
  EXPECT_EQ(a.last["watch"]["Vehicle.position"].size(), 3u);
  EXPECT_TRUE(a.last["watch"]["Nope.position"].is_null());
}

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

TEST_F(Runner, BadCommandLinesAndScriptsAreReportedNotRun) {
  EXPECT_EQ(Crumbleway("--headless --levels 0").code, 2);
  EXPECT_EQ(Crumbleway("--bogus").code, 2);
  data.Write("bad.json", "[\n  {\"t\": 1, \"joystick\": [1]}\n]");
  RunResult r = Crumbleway(Args("--input " + (data.path() / "bad.json").string()));
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.out.find("bad.json:2:"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("/0/joystick"), std::string::npos) << r.out;
}

}  // namespace
