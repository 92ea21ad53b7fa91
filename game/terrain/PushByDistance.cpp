/*
 * Compares z positions every frame and erases the object, or the pooled object it belongs to, once
 * the vehicle is more than kDistance ahead; without a vehicle nothing happens.
 */
#include "game/terrain/PushByDistance.h"

#include "engine/data/Describe.h"
#include "engine/scene/GameObject.h"
#include "game/core/PoolManager.h"
#include "game/vehicle/PlayerController.h"

namespace cw {

void PushByDistance::Update() {
  PlayerController* vehicle = PlayerController::instance.Get();
  if (!vehicle || vehicle->transform().position().z - transform().position().z <= kDistance) return;
  GameObject* pooled = PoolManager::InstanceOf(&gameObject());
  PoolManager::Erase(pooled ? pooled : &gameObject());
}

void PushByDistance::Describe(TypeBuilder<PushByDistance>&) {}

CW_REGISTER_COMPONENT(PushByDistance);

}  // namespace cw
