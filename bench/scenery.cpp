// Scenery in the real level scene: the frame cost of the longest level with every prop swaying
// (the camera lifted to see the whole ground) and every animal running, against its culling
// alone and the wind's turn of all its agents; and the draw calls of the merged pieces (the
// extra ground pieces and the biplane) drawn on the offscreen GL device before and after their
// merge, instanced and one call per object.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "LevelRun.h"
#include "engine/Engine.h"
#include "engine/data/Assets.h"
#include "engine/data/Template.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderModule.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "game/core/Timer.h"
#include "game/terrain/Critter.h"
#include "game/terrain/MeshCombiner.h"
#include "game/terrain/Wind.h"
#include "game/vehicle/CameraBehaviour.h"
#include "game/vehicle/PlayerController.h"

using namespace cw;

namespace {


using Run = cwbench::LevelRun;

// The longest level with the camera high over the whole ground, so that every agent is on screen
// and sways, and every animal sent running.
std::unique_ptr<Run> EverythingMoving(const char* name) {
  auto run = cwbench::MakeLevelRun(cwbench::PickLevels().longest, PlatformMode::Headless, name);
  run->engine->LoadSceneNow(0);
  run->engine->Frame();
  Scene& s = run->engine->scene();
  if (auto* follow = s.FindObjectOfType<CameraBehaviour>()) follow->SetEnabled(false);
  if (Camera* cam = Camera::main()) {
    cam->transform().SetPosition({-25, 380, 180});
    cam->transform().SetRotation(QuatFromEuler({90, 0, 0}));
    cam->fieldOfView = 100;
    cam->farClipPlane = 1000;
  }
  std::vector<Critter*> critters;
  s.FindObjectsOfType(critters);
  for (Critter* c : critters) c->activationDistance = 1e6f;
  if (PlayerController* p = PlayerController::instance.Get()) p->SetForcedMovement(true);
  for (int i = 0; i < 5; ++i) run->engine->Frame();  // paths found, everything culled once
  return run;
}

void Counters(benchmark::State& state, Scene& s) {
  std::vector<Critter*> critters;
  s.FindObjectsOfType(critters);
  int running = 0;
  for (Critter* c : critters)
    if (auto* a = c->navMeshAgent.Get(); a && glm::length(a->velocity()) > 0.1f) ++running;
  state.counters["agents"] = Wind::instance ? static_cast<double>(Wind::instance->agents.size()) : 0.0;
  state.counters["animals"] = static_cast<double>(critters.size());
  state.counters["animalsRunning"] = running;
}

// A whole frame headless: logic, physics, navigation, the wind, and culling of every renderer;
// ten seconds of play, while the animals are still on their way.
void BM_SwayingLevelFrame(benchmark::State& state) {
  auto run = EverythingMoving("cw-bench-scenery-frame");
  for (auto _ : state) run->engine->Frame();
  Counters(state, run->engine->scene());
}
BENCHMARK(BM_SwayingLevelFrame)->Unit(benchmark::kMicrosecond)->Iterations(600)->Repetitions(5);

// Culling alone (the headless render step), to take out of the frame above.
void BM_SwayingLevelCulling(benchmark::State& state) {
  auto run = EverythingMoving("cw-bench-scenery-culling");
  for (auto _ : state) run->render->Render();
}
BENCHMARK(BM_SwayingLevelCulling)->Unit(benchmark::kMicrosecond)->Iterations(600)->Repetitions(5);

// The wind's turn of every visible agent.
void BM_WindAllAgents(benchmark::State& state) {
  auto run = EverythingMoving("cw-bench-scenery-wind");
  Wind* wind = Wind::instance.Get();
  for (auto _ : state) wind->Update();
  Counters(state, run->engine->scene());
}
BENCHMARK(BM_WindAllAgents)->Unit(benchmark::kMicrosecond);

// The merged pieces, `copies` of each, on screen at 540 x 960: draw calls as their parts, then
// merged. Range 0: copies; range 1: instancing on (1) or off (0).
void BM_CombinerDrawCalls(benchmark::State& state) {
  const int copies = static_cast<int>(state.range(0));
  const bool instancing = state.range(1) != 0;
  auto run = cwbench::MakeLevelRun(0, PlatformMode::Screenshot, "cw-bench-scenery-combine");
  if (!run->render || !run->render->hasDevice()) {
    state.SkipWithError("no GL ES 3 context (SDL offscreen driver with Mesa needed)");
    return;
  }
  run->render->SetInstancing(instancing);
  Scene& s = run->engine->scene();
  GameObject* cam = s.CreateObject("Camera");
  cam->transform().SetPosition({0, 140, -40});
  cam->transform().SetRotation(QuatFromEuler({70, 0, 0}));
  cam->AddComponent<Camera>().farClipPlane = 1000;
  s.CreateObject("Sun")->AddComponent<Light>();
  const char* pieces[] = {"templates/props/extra_oak.json",    "templates/props/extra_boulders.json",
                          "templates/props/extra_farm.json",   "templates/props/extra_mesa.json",
                          "templates/props/extra_spire.json",  "templates/props/extra_island.json",
                          "templates/props/biplane.json"};
  std::vector<MeshCombiner*> combiners;
  int column = 0;
  for (const char* path : pieces) {
    auto t = Assets::Load<const Template>(path);
    for (int k = 0; k < copies; ++k) {
      GameObject* o = t->Instantiate(s, {-90.0f + 30.0f * float(column), 0, 30.0f * float(k)}, Quat(1, 0, 0, 0));
      // Made outside the pool, nothing merges them until asked below.
      std::vector<Timer*> timers;
      o->GetComponentsInChildren(timers, true);
      for (Timer* timer : timers) s.DestroyImmediate(timer);
      std::vector<MeshCombiner*> found;
      o->GetComponentsInChildren(found);
      combiners.insert(combiners.end(), found.begin(), found.end());
    }
    ++column;
  }
  const auto draw = [&] {
    run->render->RequestCapture();
    run->engine->Frame();
    benchmark::DoNotOptimize(run->render->TakeCapture());
    return run->render->stats();
  };
  draw();
  FrameStats apart = draw();
  for (MeshCombiner* c : combiners) c->Combine();
  draw();
  FrameStats merged = draw();
  for (auto _ : state) draw();
  state.counters["callsApart"] = apart.drawCalls;
  state.counters["callsMerged"] = merged.drawCalls;
  state.counters["batchesApart"] = apart.batches;
  state.counters["batchesMerged"] = merged.batches;
  state.counters["renderersApart"] = apart.renderers;
  state.counters["renderersMerged"] = merged.renderers;
}
BENCHMARK(BM_CombinerDrawCalls)
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({4, 1})
    ->Args({4, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace
