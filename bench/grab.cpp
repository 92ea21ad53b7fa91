// Per-frame cost (logic and physics, headless) of the longest level while driving:
// without cars, and with 30 cars on the road of which one is carried.
#include <benchmark/benchmark.h>

#include "bench/LevelRun.h"

#include <chrono>
#include <filesystem>

#include "engine/Engine.h"
#include "engine/data/Assets.h"
#include "engine/data/Template.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "game/core/PoolManager.h"
#include "game/vehicle/GrabObject.h"
#include "game/vehicle/Human.h"
#include "game/vehicle/PlayerController.h"
#include "game/vehicle/Scanner.h"

using namespace cw;

namespace {

// Each pass builds a new engine on the longest level, clears it of cars and humans, and places its
// own cars in a fixed pattern. The cars settle for 60 frames and one is picked up if asked; then
// the driving alone is timed by hand and reported. The two cases differ just in the number of cars
// and in carrying, so the gap between them is what the cars cost.
constexpr int kFrames = 240;      // four seconds of driving at 60 frames a second

std::unique_ptr<Engine> LoadLevel(const std::filesystem::path& data) {
  EngineConfig c;
  c.deterministic = true;
  c.frameTime = 1.0f / 60.0f;
  c.dataDir = data;
  auto e = std::make_unique<Engine>(c);
  PlatformOptions headless;
  headless.mode = PlatformMode::Headless;
  std::string error;
  InstallPlatform(*e, headless, error);
  e->LoadSceneList(&error);
  e->store().SetInt("level", cwbench::PickLevels().longest);
  e->LoadSceneNow(0);
  // The road is assembled and populated in this first frame, so the searches below must come after
  // it.
  e->Frame();
  // The level's own cars (and the humans beside them) go: each case places exactly what it measures.
  std::vector<GrabObject*> cars;
  e->scene().FindObjectsOfType(cars);
  for (GrabObject* car : cars) PoolManager::Erase(&car->gameObject());
  std::vector<Human*> humans;
  e->scene().FindObjectsOfType(humans);
  for (Human* h : humans) PoolManager::Erase(&h->gameObject());
  return e;
}

void PlaceCars(int count) {
  const char* kinds[] = {"templates/car_compact.json", "templates/car_sedan.json", "templates/car_van.json",
                         "templates/car_pickup.json"};
  // Cars alternate sides, 8 units apart, and the kinds repeat every four. Car 5 is a sedan (5 % 4
  // = 1) at x = -2.4 and z = 14.5 + 40 = 54.5.
  for (int i = 0; i < count; ++i) {
    auto t = Assets::Load<const Template>(kinds[i % 4]);
    float x = (i % 2 == 0 ? 2.4f : -2.4f);
    float z = 14.5f + 8.0f * static_cast<float>(i);
    PoolManager::Create(*t, {x, 0.02f, z});
  }
}

void Drive(benchmark::State& state, int cars, bool carry) {
  auto dir = std::filesystem::temp_directory_path() / "cw-bench-grab";
  double total = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    auto engine = LoadLevel(dir);
    PlaceCars(cars);
    for (int i = 0; i < 60; ++i) engine->Frame();  // the cars settle and fall asleep
    PlayerController* vehicle = PlayerController::instance.Get();
    // The pick-up comes before forced movement starts and before the clock is read, so its cost is
    // not in the result. If no car was taken, the pass would not measure carrying, so it is marked
    // as an error.
    if (carry) {
      vehicle->HandsUp(nullptr);
      if (!vehicle->handsUp()) state.SkipWithError("no car in front to carry");
    }
    vehicle->SetForcedMovement(true);
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i) engine->Frame();
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // The benchmark wants seconds here, while the frameMs counter is summed in milliseconds.
    state.SetIterationTime(s);
    total += s * 1000.0;
    frames += kFrames;
  }
  state.counters["frameMs"] = total / static_cast<double>(frames);
  std::filesystem::remove_all(dir);
}

void BM_DriveWithoutCars(benchmark::State& state) { Drive(state, 0, false); }
void BM_DriveWith30CarsOneCarried(benchmark::State& state) { Drive(state, 30, true); }
// Manual time makes the benchmark use the value given to SetIterationTime; otherwise loading and
// settling would be counted too.
BENCHMARK(BM_DriveWithoutCars)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DriveWith30CarsOneCarried)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
