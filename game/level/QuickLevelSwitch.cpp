/*
 * Ends a level in one of two ways, with done_ letting just the first through: CompleteAndReload
 * reports and loads at once, while Update watches for a fall and reloads after reloadDelay.
 */
#include "game/level/QuickLevelSwitch.h"

#include "engine/Engine.h"
#include "engine/data/Describe.h"
#include "engine/scene/Scene.h"
#include "game/level/LevelInfo.h"
#include "game/level/LevelManager.h"
#include "game/vehicle/PlayerController.h"

namespace cw {

void QuickLevelSwitch::CompleteAndReload() {
  if (done_) return;
  done_ = true;
  LevelManager::CompleteLevel(savedHumans);
  Reload();
}

// A negative build index falls back to scene 0.
void QuickLevelSwitch::Reload() { Engine::Current().LoadScene(scene().buildIndex() < 0 ? 0 : scene().buildIndex()); }

void QuickLevelSwitch::Update() {
  PlayerController* p = PlayerController::instance.Get();
  if (done_ || !p || p->transform().position().y >= LevelInfo::groundOffset.y) return;
  done_ = true;
  LevelManager::FailLevel();
  Invoke("Reload", reloadDelay);
}

void QuickLevelSwitch::Describe(TypeBuilder<QuickLevelSwitch>& d) {
  d.Needs<LevelManager>();
  d.Field("savedHumans", &QuickLevelSwitch::savedHumans).Field("reloadDelay", &QuickLevelSwitch::reloadDelay);
  // Reload has to keep this name, since Update's Invoke asks for it by string.
  d.Op("CompleteAndReload", &QuickLevelSwitch::CompleteAndReload).Op("Reload", &QuickLevelSwitch::Reload);
}

CW_REGISTER_COMPONENT(QuickLevelSwitch);

}  // namespace cw
