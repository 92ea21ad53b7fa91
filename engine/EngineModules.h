#pragma once
// The engine's modules, built in this one place in one fixed order. At every step of
// Engine::Frame their hooks run top to bottom in it:
//   1. input       reads the window's (or a script's) events before anything asks
//   2. render      culls and draws the scene
//   3. audio       starts with the first touch input read; plays the frame's sounds
//   4. physics     the world step, after the FixedUpdate hooks
//   5. navigation  moves the agents, after the updates
//   6. canvas      delivers pointer events once input has read them; draws over the scene
// Tools' modules (a run's statistics) follow. No module adds itself on first use.
#include <memory>

#include "engine/audio/AudioModule.h"
#include "engine/input/InputModule.h"
#include "engine/render/RenderDevice.h"

namespace cw {

class Engine;

struct EngineModuleParts {
  std::unique_ptr<RenderDevice> device;  // null: culling only (headless)
  InputModule::EventSource events;       // null: scripted input only
  AudioSettings audio;                   // by default silent, with no device
  bool showStats = false;                // draw calls and triangles over the picture
  // Probes a benchmark times the world step with, just before and just after physics.
  std::unique_ptr<EngineModule> beforePhysics, afterPhysics;
};

void AddEngineModules(Engine& engine, EngineModuleParts parts);

}  // namespace cw
