// The autopilot's cost: the mean frame of a level it plays (its own decisions apart and in the
// whole), and the validator's wall time over the whole catalogue.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "LevelRun.h"
#include "app/Options.h"
#include "app/Validator.h"
#include "engine/input/Input.h"
#include "game/autopilot/Autopilot.h"
#include "game/level/LevelManager.h"
#include "game/vehicle/PlayerController.h"

using namespace cw;

namespace {

double Ms(std::chrono::steady_clock::time_point a) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
}

// One level played by the autopilot from its start screen to its end (or its failure). Arg: the
// catalogue entry (10: the longest plain level, with its cars and humans; 23: the last and
// longest, of every tile kind).
void BM_AutopilotLevel(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  double decideMs = 0, frameMs = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto run = cwbench::MakeLevelRun(level, PlatformMode::Headless, "cw-bench-autopilot");
    run->engine->LoadSceneNow(0);
    Autopilot pilot;
    const int completed = cwbench::RunCounts().completions;
    const int failed = cwbench::RunCounts().failures;
    state.ResumeTiming();
    for (int i = 0; i < 60 * 120 && cwbench::RunCounts().completions == completed &&
                    cwbench::RunCounts().failures == failed;
         ++i, ++frames) {
      auto t0 = std::chrono::steady_clock::now();
      pilot.BeforeFrame(*run->engine, *Input::script());
      auto t1 = std::chrono::steady_clock::now();
      run->engine->Frame();
      decideMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
      frameMs += Ms(t0);
    }
  }
  const double n = static_cast<double>(std::max<int64_t>(frames, 1));
  state.counters["frameMsMean"] = frameMs / n;
  state.counters["decideMsMean"] = decideMs / n;
  state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_AutopilotLevel)->Arg(10)->Arg(23)->Iterations(3)->Unit(benchmark::kMillisecond);

// `crumbleway --validate` over the whole catalogue: every level played by the autopilot and idle.
void BM_ValidateCatalogue(benchmark::State& state) {
  AppOptions options;
  options.validate = true;
  int status = 0;
  for (auto _ : state) {
    // The table is the validator's output, not the benchmark's.
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    status = RunValidator(options, 0, nullptr);
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(quiet);
    close(saved);
  }
  state.counters["exitStatus"] = status;
}
BENCHMARK(BM_ValidateCatalogue)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
