/*
 * Reserves a splash in the pool at start and takes one out at the player's position on each
 * Splash, both only over water.
 */
#include "game/terrain/FallSplash.h"

#include "engine/data/Describe.h"
#include "engine/data/Template.h"
#include "game/core/PoolManager.h"
#include "game/level/LevelInfo.h"
#include "game/terrain/Ground.h"
#include "game/vehicle/PlayerController.h"

namespace cw {

void FallSplash::Start() {
  // Ground::Awake can replace isWater with the location's own setting, so this test must come
  // after it.
  if (Ground* ground = Ground::instance.Get(); splash && ground && ground->isWater) PoolManager::Reserve(*splash, 1);
}

void FallSplash::Splash() {
  Ground* ground = Ground::instance.Get();
  PlayerController* p = PlayerController::instance.Get();
  if (!splash || !ground || !ground->isWater || !p) return;
  const Vec3 at = p->transform().position();
  // Height ignores the vehicle's y and the waves: ground level -5 with lift 0.3 gives -4.7.
  PoolManager::Create(*splash, {at.x, LevelInfo::groundOffset.y + surfaceLift, at.z});
}

void FallSplash::Describe(TypeBuilder<FallSplash>& d) {
  d.Field("splash", &FallSplash::splash).Field("surfaceLift", &FallSplash::surfaceLift);
  d.Op("Splash", &FallSplash::Splash);
}

CW_REGISTER_COMPONENT(FallSplash);

}  // namespace cw
