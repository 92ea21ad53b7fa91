// What the frame's look costs: the fullest level of the catalogue drawn at 540 x 960 on the
// offscreen GL device and played with forced movement from its start, with the draw calls the
// --stats overlay shows (every pass counted, the sun's shadow pass too). Argument 0 draws it
// plain (blob shadows, no sky, fog or rim light), 1 with the full look, so one run sets them side
// by side.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "LevelRun.h"
#include "engine/Engine.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderSettings.h"
#include "game/level/MainMenu.h"
#include "game/vehicle/PlayerController.h"

using namespace cw;

namespace {

void StartPlay(cwbench::LevelRun& run, bool fullLook) {
  // As on every load after the first: play at once, in the follow camera's view.
  MainMenu::secondScenePerLaunch = true;
  run.engine->LoadSceneNow(0);
  if (!fullLook) {
    // The day system has set the scene's look when it loaded.
    FrameAtmosphere& a = RenderSettings::atmosphere;
    a.sunShadows = false;
    a.skyTop = a.skyHorizon = Color(0, 0, 0, 0);
    a.fogStart = a.fogEnd = 0;
    a.rimColor = Color(0, 0, 0, 1);
  }
  run.engine->Frame();
  PlayerController::instance->SetForcedMovement(true);
}

void BM_FullestLevelDrawn(benchmark::State& state) {
  auto run = cwbench::MakeLevelRun(cwbench::PickLevels().fullest, PlatformMode::Screenshot, "cw-bench-looks");
  if (!run->render || !run->render->hasDevice()) {
    state.SkipWithError("no GL ES 3 context (SDL offscreen driver with Mesa needed)");
    return;
  }
  const bool full = state.range(0) != 0;
  StartPlay(*run, full);
  double calls = 0, most = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    const bool ended = cwbench::RunCounts().completions > 0 || !PlayerController::instance;
    const FrameStats& s = cwbench::DrawnFrame(state, *run, [&] { StartPlay(*run, full); }, ended);
    calls += s.drawCalls;
    most = std::max(most, double(s.drawCalls));
    ++frames;
  }
  const double n = double(std::max<int64_t>(frames, 1));
  state.counters["draw_calls_mean"] = calls / n;
  state.counters["draw_calls_most"] = most;
}
BENCHMARK(BM_FullestLevelDrawn)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1)->Iterations(600);

}  // namespace
