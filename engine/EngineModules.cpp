/*
 * Turns the caller's parts into modules and hands them to the engine one by one, moving every
 * owned part out of `parts` on the way.
 */
#include "engine/EngineModules.h"

#include "engine/Engine.h"
#include "engine/nav/NavigationModule.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/CanvasModule.h"

namespace cw {

void AddEngineModules(Engine& engine, EngineModuleParts parts) {
  auto input = std::make_unique<InputModule>();
  // With no source given the setter is not called, so the module keeps the one it was made with.
  if (parts.events) input->SetEventSource(std::move(parts.events));
  engine.AddModule(std::move(input));
  auto render = std::make_unique<RenderModule>(std::move(parts.device));
  // Set before the move below, which leaves `render` null.
  render->SetShowStats(parts.showStats);
  engine.AddModule(std::move(render));
  engine.AddModule(std::make_unique<AudioModule>(std::move(parts.audio)));
  if (parts.beforePhysics) engine.AddModule(std::move(parts.beforePhysics));
  engine.AddModule(std::make_unique<PhysicsModule>());
  if (parts.afterPhysics) engine.AddModule(std::move(parts.afterPhysics));
  engine.AddModule(std::make_unique<NavigationModule>());
  CanvasModule::Get(engine);  // draws as the render module's overlay
}

}  // namespace cw
