#pragma once
// Base of every road tile: the shared break state, the optional fall of the whole
// tile, and the hooks through which a tile kind adds its own behaviour.
#include <memory>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/core/IPool.h"

namespace cw {

class Rigidbody;
class Template;

class BridgeTile : public Component, public IPool {
 public:
  bool isBroken = false;
  float timeSinceBreak = 0;
  Vec3 breakAngularSpeed{0};
  bool particleSpawned = false;
  std::shared_ptr<const Template> particle;
  bool breakGlobal = false;

  float BreakProgress() const;
  void Break();

  void OnTakeFromPool() override;
  void Start() override;
  void Update() override;
  static void Describe(TypeBuilder<BridgeTile>& d);

 protected:
  virtual void OnTakeFromPoolExtent() {}
  virtual void UpdateExtent() {}
  virtual void BreakExtent() {}

  Ref<Rigidbody> rb;
  bool isPhysical = false;
};

}  // namespace cw
