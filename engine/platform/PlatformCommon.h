#pragma once
// What every platform backend (SDL's, the browser's) does alike; Platform.h is their interface.
#include <functional>
#include <memory>

#include "engine/audio/AudioModule.h"
#include "engine/input/InputModule.h"

namespace cw {

class Engine;
class RenderDevice;

// Builds the engine's modules (AddEngineModules): input reading `events`, rendering on `device`
// (without a device, culling only: headless), audio with `audio` (its default plays nothing and
// opens no device), physics, navigation and the canvas.
void AddPlatformModules(Engine& engine, std::unique_ptr<RenderDevice> device, InputModule::EventSource events,
                        bool showStats, AudioSettings audio = {});

// Headless frames: `frames` of them (0: until Engine::Quit), `beforeFrame` (when given) before each.
void RunHeadlessFrames(Engine& engine, int frames, const std::function<void()>& beforeFrame);

}  // namespace cw
