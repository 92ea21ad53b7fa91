/*
 * At Start, swaps the renderer's shared material for the one set by the current level's location,
 * and leaves it as authored when renderer, manager, location or material is absent.
 */
#include "game/level/GroundLook.h"

#include "engine/data/Describe.h"
#include "engine/render/MeshRenderer.h"
#include "game/level/LevelManager.h"
#include "game/level/Zone.h"

namespace cw {

void GroundLook::Start() {
  MeshRenderer* r = GetComponent<MeshRenderer>();
  if (!r || !LevelManager::instance) return;
  const LevelInfo& level = LevelManager::CurrentLevel();
  if (level.location && level.location->groundMaterial) r->sharedMaterial = level.location->groundMaterial;
}

void GroundLook::Describe(TypeBuilder<GroundLook>& d) { d.Needs<LevelManager>(); }

CW_REGISTER_COMPONENT(GroundLook);

}  // namespace cw
