#include "engine/physics/PhysicsModule.h"

#include <stdexcept>

#include "engine/Engine.h"
#include "engine/physics/bullet/PhysicsSystem.h"
#include "engine/scene/Scene.h"

namespace cw {

PhysicsModule::PhysicsModule() : system_(std::make_unique<bullet::PhysicsSystem>()) {}
PhysicsModule::~PhysicsModule() = default;

void PhysicsModule::FixedStep(float dt) {
  if (system_->autoSimulation) system_->Step(dt);
}

// The scene's colliders and bodies leave the world through their disable hooks as it is destroyed;
// no trigger notifications are sent meanwhile.
void PhysicsModule::OnSceneUnload(Scene&) { system_->BeginUnload(); }
void PhysicsModule::OnSceneLoaded(Scene&) { system_->EndUnload(); }

size_t PhysicsModule::colliderCount() const { return system_->colliderCount(); }
size_t PhysicsModule::bodyCount() const { return system_->bodyCount(); }
double PhysicsModule::stepMsTotal() const { return system_->world().stepMsTotal(); }

PhysicsModule* PhysicsModule::Find() {
  const Scene* scene = Scene::Active();
  return scene ? scene->engine().GetModule<PhysicsModule>() : nullptr;
}

PhysicsModule& PhysicsModule::Get() {
  if (PhysicsModule* m = Find()) return *m;
  // Built with the others (AddEngineModules); a hook that finds none fails, logged by its guard.
  throw std::logic_error("the engine has no physics module (see AddEngineModules)");
}

}  // namespace cw
