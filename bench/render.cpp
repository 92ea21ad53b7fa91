// Frame cost of 2,000 identical props at 540 x 960 on the offscreen GL device (Mesa's software
// rasteriser here), drawn instanced or one call each, against culling alone and an empty frame;
// and of 2,000 props of 40 sizes (a mesh each) in 8 colours (a material each), drawn combined
// (the small meshes' stream) or one call each.
// Each drawn frame is read back, which makes the GPU finish it inside the timing; the empty
// frame measures that read-back and the full-screen clear.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderModule.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

namespace {

using namespace cw;

constexpr int kProps = 2000;

struct World {
  std::unique_ptr<Engine> engine;
  RenderModule* render = nullptr;
};

World MakeWorld(PlatformMode mode, int props, bool mixed = false) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  EngineConfig config;
  config.deterministic = true;
  World w;
  w.engine = std::make_unique<Engine>(config);
  PlatformOptions o;
  o.mode = mode;
  o.frames = 1;
  std::string error;
  if (!InstallPlatform(*w.engine, o, error)) return w;
  w.render = w.engine->GetModule<RenderModule>();
  Scene& s = w.engine->scene();
  GameObject* cam = s.CreateObject("Camera");
  cam->transform().SetPosition({0, 40, -22});
  cam->transform().SetRotation(QuatFromEuler({50, 0, 0}));
  cam->AddComponent<Camera>();
  GameObject* sun = s.CreateObject("Sun");
  sun->transform().SetRotation(QuatFromEuler({50, 30, 0}));
  sun->AddComponent<Light>();
  std::vector<std::shared_ptr<Material>> materials;
  for (int i = 0; i < (mixed ? 8 : 1); ++i) {
    materials.push_back(std::make_shared<Material>("lit"));
    materials.back()->SetColor(Color(0.3f + 0.08f * static_cast<float>(i), 0.7f, 0.3f, 1));
  }
  // A field of props in front of the camera, all on screen.
  for (int i = 0; i < props; ++i) {
    GameObject* o2 = s.CreateObject("Prop");
    o2->transform().SetPosition({static_cast<float>(i % 25) * 0.8f - 10.0f, 0.0f, static_cast<float>(i / 25) * 0.8f});
    o2->AddComponent<MeshFilter>().primitive = MeshPrimitive::Box;
    o2->GetComponent<MeshFilter>()->size = Vec3(mixed ? 0.3f + 0.005f * static_cast<float>(i % 40) : 0.5f);
    o2->AddComponent<MeshRenderer>().SetSharedMaterial(materials[static_cast<size_t>(i) % materials.size()]);
  }
  return w;
}

void RunFrames(benchmark::State& state, World& w, bool readBack) {
  if (w.render == nullptr) {
    state.SkipWithError("no GL ES 3 context (SDL offscreen driver with Mesa needed)");
    return;
  }
  w.engine->Frame();
  for (auto _ : state) {
    if (readBack) w.render->RequestCapture();
    w.engine->Frame();
    if (readBack) benchmark::DoNotOptimize(w.render->TakeCapture());
  }
  state.counters["draw_calls"] = w.render->stats().drawCalls;
  state.counters["triangles"] = w.render->stats().triangles;
  state.counters["visible"] = w.render->stats().visible;
}

void BM_PropsInstanced(benchmark::State& state) {
  World w = MakeWorld(PlatformMode::Screenshot, kProps);
  RunFrames(state, w, true);
}
BENCHMARK(BM_PropsInstanced)->Unit(benchmark::kMillisecond);

void BM_PropsOneCallEach(benchmark::State& state) {
  World w = MakeWorld(PlatformMode::Screenshot, kProps);
  if (w.render) w.render->SetInstancing(false);
  RunFrames(state, w, true);
}
BENCHMARK(BM_PropsOneCallEach)->Unit(benchmark::kMillisecond);

void BM_MixedPropsCombined(benchmark::State& state) {
  World w = MakeWorld(PlatformMode::Screenshot, kProps, true);
  RunFrames(state, w, true);
}
BENCHMARK(BM_MixedPropsCombined)->Unit(benchmark::kMillisecond);

void BM_MixedPropsOneCallEach(benchmark::State& state) {
  World w = MakeWorld(PlatformMode::Screenshot, kProps, true);
  if (w.render) w.render->SetInstancing(false);
  RunFrames(state, w, true);
}
BENCHMARK(BM_MixedPropsOneCallEach)->Unit(benchmark::kMillisecond);

void BM_EmptyFrameWithReadBack(benchmark::State& state) {
  World w = MakeWorld(PlatformMode::Screenshot, 0);
  RunFrames(state, w, true);
}
BENCHMARK(BM_EmptyFrameWithReadBack)->Unit(benchmark::kMillisecond);

void BM_PropsCullingOnlyHeadless(benchmark::State& state) {
  World w = MakeWorld(PlatformMode::Headless, kProps);
  RunFrames(state, w, false);
}
BENCHMARK(BM_PropsCullingOnlyHeadless)->Unit(benchmark::kMillisecond);

}  // namespace
