// Engine overhead of the frame loop and of template instancing.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "engine/Engine.h"
#include "engine/data/Describe.h"
#include "engine/data/Template.h"
#include "engine/scene/Scene.h"

using namespace cw;

namespace {

// Its Update override is empty, so the frame benchmark times the engine's cost of calling it
// rather than any work of the component.
class EmptyUpdate : public Component {
 public:
  void Update() override {}
  static void Describe(TypeBuilder<EmptyUpdate>&) {}
};
// Runs during static initialisation, before a benchmark can start; the string is the "type" that
// the template's JSON refers to.
[[maybe_unused]] const bool kEmptyUpdateRegistered = RegisterType<EmptyUpdate>(Registry::Global(), "EmptyUpdate");

class NoHooks : public Component {
 public:
  float value = 0;
  static void Describe(TypeBuilder<NoHooks>& d) { d.Field("value", &NoHooks::value); }
};
[[maybe_unused]] const bool kNoHooksRegistered = RegisterType<NoHooks>(Registry::Global(), "NoHooks");

EngineConfig Config(const std::filesystem::path& assets = {}) {
  EngineConfig c;
  c.deterministic = true;
  c.frameTime = 1.0f / 60.0f;
  // An empty path is left unset, which makes the Engine constructor look for the folder with
  // FindAssetsDir.
  if (!assets.empty()) c.assetsDir = assets;
  return c;
}

void BM_FrameWithEmptyUpdates(benchmark::State& state) {
  Engine engine(Config());
  for (int i = 0; i < state.range(0); ++i) engine.scene().CreateObject("o")->AddComponent<EmptyUpdate>();
  // Runs the pending Start pass of the new objects outside the timing, so the loop measures steady
  // frames.
  engine.Frame();
  for (auto _ : state) engine.Frame();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithEmptyUpdates)->Arg(10000)->Unit(benchmark::kMicrosecond);

// 20 objects (a root and 19 children), 3 components each.
void BM_InstantiateTemplate(benchmark::State& state) {
  auto dir = std::filesystem::temp_directory_path() / "cw-bench-template";
  std::filesystem::create_directories(dir);
  std::string children;
  for (int i = 0; i < 19; ++i)
    children += std::string(i ? "," : "") + R"({"name": "c)" + std::to_string(i) +
                R"(", "position": [1, 0, 0], "components": [{"type": "NoHooks", "value": 1}, {"type": "NoHooks"}, {"type": "EmptyUpdate"}]})";
  // The temporary stream is closed at the end of this statement, so the whole file is on disk
  // before it is loaded below.
  std::ofstream(dir / "t.json") << R"({"name": "root", "components": [{"type": "NoHooks"}, {"type": "NoHooks"}, )"
                                   R"({"type": "EmptyUpdate"}], "children": [)"
                                << children << "]}";
  // Must come before the load: the constructor clears Assets and sets its root to this folder,
  // against which "t.json" is resolved.
  Engine engine(Config(dir));
  auto t = Assets::Load<const Template>("t.json");
  int made = 0;
  for (auto _ : state) {
    GameObject* o = t->Instantiate(engine.scene());
    benchmark::DoNotOptimize(o);
    // At 20 objects a copy, the scene is replaced at 10,000 objects, with the teardown kept out of
    // the timing. No frame runs in this loop, so the engine's pending Start pass is not measured
    // either.
    if (++made == 500) {  // keep the scene from growing without bound
      state.PauseTiming();
      engine.NewScene();
      made = 0;
      state.ResumeTiming();
    }
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_InstantiateTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace
