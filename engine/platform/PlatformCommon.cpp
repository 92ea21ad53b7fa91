/*
 * Assembles the engine modules a platform needs, runs the frame loop used without a window, and
 * finds the shader folder, falling back to the built-in assets path when no root is set.
 */
#include "engine/platform/PlatformCommon.h"

#include "engine/Engine.h"
#include "engine/data/Assets.h"
#include "engine/platform/Platform.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderModule.h"

namespace cw {

std::string ShaderDirectory() {
  const std::filesystem::path root = Assets::root();
  return ((root.empty() ? std::filesystem::path(CW_DEFAULT_ASSETS_DIR) : root) / "shaders").string();
}

void AddPlatformModules(Engine& engine, std::unique_ptr<RenderDevice> device, InputModule::EventSource events,
                        bool showStats, AudioSettings audio) {
  auto input = std::make_unique<InputModule>();
  if (events) input->SetEventSource(std::move(events));
  auto render = std::make_unique<RenderModule>(std::move(device));
  render->SetShowStats(showStats);
  engine.AddModule(std::move(input));
  engine.AddModule(std::move(render));
  engine.AddModule(std::make_unique<AudioModule>(std::move(audio)));
}

// Quit is tested only between frames, so a quit requested in `beforeFrame` still lets that frame
// run, and one requested before the call runs none.
void RunHeadlessFrames(Engine& engine, int frames, const std::function<void()>& beforeFrame) {
  for (int i = 0; (frames == 0 || i < frames) && !engine.quitRequested(); ++i) {
    if (beforeFrame) beforeFrame();
    engine.Frame();
  }
}

}  // namespace cw
