#pragma once
// The game's slots in the creation order (engine/scene/CreationOrder.h offers the mechanism and
// the engine's own slots). Every game type that must come before or after others takes its slot
// from this one table. Slots are distinct: a tie would leave the order to the file.
#include "engine/scene/CreationOrder.h"

namespace cw::GameCreationOrder {

// The scene's catalogue records (the level catalogue): others read the current
// level while they are created.
inline constexpr int kCatalogue = -1200;
// Day or night is decided for the level before anything of the scene asks (the ground's
// pooled props show or hide their night parts as they are handed out).
inline constexpr int kDaySystem = -1175;
// The ground lays its tiles and props for the current level while it is created, so it comes
// after the catalogue; the pooled props it hands out may look for it at once.
inline constexpr int kGround = -1150;
static_assert(kGround < CreationOrder::kCanvas);
// The screen mask reads the main camera's aspect when created, so it comes after the
// cameras have switched on.
inline constexpr int kScreenMask = 100;
static_assert(kScreenMask > CreationOrder::kDefault);

}  // namespace cw::GameCreationOrder
