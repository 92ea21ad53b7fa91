/*
 * Hands a backend's device, event source and audio settings over to the engine's modules, locates
 * the shader folder, and runs the frame loop used without a window.
 */
#include "engine/platform/PlatformCommon.h"

#include "engine/Engine.h"
#include "engine/EngineModules.h"
#include "engine/data/Assets.h"
#include "engine/platform/Platform.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderModule.h"

namespace cw {

std::string ShaderDirectory() {
  const std::filesystem::path root = Assets::root();
  // An empty assets root falls back to the folder compiled in as CW_DEFAULT_ASSETS_DIR.
  return ((root.empty() ? std::filesystem::path(CW_DEFAULT_ASSETS_DIR) : root) / "shaders").string();
}

void AddPlatformModules(Engine& engine, std::unique_ptr<RenderDevice> device, InputModule::EventSource events,
                        bool showStats, AudioSettings audio) {
  EngineModuleParts parts;
  parts.device = std::move(device);
  parts.events = std::move(events);
  parts.showStats = showStats;
  parts.audio = std::move(audio);
  AddEngineModules(engine, std::move(parts));
}

void RunHeadlessFrames(Engine& engine, int frames, const std::function<void()>& beforeFrame) {
  // Quit is tested only between rounds: if beforeFrame requests it, that round's Frame() still
  // runs.
  for (int i = 0; (frames == 0 || i < frames) && !engine.quitRequested(); ++i) {
    if (beforeFrame) beforeFrame();
    engine.Frame();
  }
}

}  // namespace cw
