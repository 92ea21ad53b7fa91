#pragma once
// The physics facility plugged into the frame loop: steps the world after the FixedUpdate hooks.
#include <memory>

#include "engine/Engine.h"

namespace cw {

namespace bullet {
class PhysicsSystem;
}

class PhysicsModule : public EngineModule {
 public:
  PhysicsModule();
  ~PhysicsModule() override;

  void FixedStep(float dt) override;
  void OnSceneUnload(Scene& scene) override;
  void OnSceneLoaded(Scene& scene) override;

  // The running engine's module (AddEngineModules builds it); throws when it has none.
  static PhysicsModule& Get();
  // The running engine's module, or nullptr (no engine, or none added).
  static PhysicsModule* Find();
  bullet::PhysicsSystem& system() { return *system_; }
  // What is in the world now (diagnostics and tests).
  size_t colliderCount() const;
  size_t bodyCount() const;
  // Wall time spent inside the physics library's own step, in ms, since the module was made.
  double stepMsTotal() const;

 private:
  std::unique_ptr<bullet::PhysicsSystem> system_;
};

}  // namespace cw
