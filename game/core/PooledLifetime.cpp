/*
 * Each hand-out cancels the return still pending from an earlier one before scheduling its own, so
 * that a reused object gets its full `seconds`.
 */
#include "game/core/PooledLifetime.h"

#include "engine/data/Describe.h"
#include "game/core/PoolManager.h"

namespace cw {

void PooledLifetime::OnTakeFromPool() {
  CancelInvoke("ReturnToPool");
  Invoke("ReturnToPool", seconds);
}

void PooledLifetime::ReturnToPool() { PoolManager::Erase(&gameObject()); }

void PooledLifetime::Describe(TypeBuilder<PooledLifetime>& d) {
  d.Field("seconds", &PooledLifetime::seconds).Op("ReturnToPool", &PooledLifetime::ReturnToPool);
}

CW_REGISTER_COMPONENT(PooledLifetime);

}  // namespace cw
