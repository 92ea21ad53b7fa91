/*
 * Creates the current level's cars through the pool at Start and keeps references to them in
 * placed_.
 */
#include "game/level/HandPlacedCars.h"

#include "engine/data/Describe.h"
#include "engine/data/Template.h"
#include "game/core/PoolManager.h"
#include "game/level/LevelManager.h"

namespace cw {

void CarPlacement::Describe(TypeBuilder<CarPlacement>& d) {
  d.Field("car", &CarPlacement::car).Required().Field("position", &CarPlacement::position).Field("yaw", &CarPlacement::yaw);
}

void LevelCars::Describe(TypeBuilder<LevelCars>& d) { d.Field("cars", &LevelCars::cars); }

void HandPlacedCars::Start() {
  LevelManager* manager = LevelManager::instance.Get();
  if (!manager || manager->levels.empty()) return;
  // The level number can outgrow the catalogue, so it wraps: number 7 with 5 levels gives index 2.
  // The check for an empty catalogue above keeps the modulo from dividing by zero.
  size_t index = static_cast<size_t>(LevelManager::CurrentLevelID()) % manager->levels.size();
  if (index >= levels.size()) return;
  for (const CarPlacement& p : levels[index].cars)
    if (p.car) placed_.emplace_back(PoolManager::Create(*p.car, p.position, QuatFromEuler({0, p.yaw, 0})));
}

void HandPlacedCars::Describe(TypeBuilder<HandPlacedCars>& d) { d.Field("levels", &HandPlacedCars::levels); }

CW_REGISTER_COMPONENT(HandPlacedCars);

}  // namespace cw
