#include "game/level/QuickLevelSwitch.h"

#include "engine/Engine.h"
#include "engine/data/Describe.h"
#include "engine/scene/Scene.h"
#include "game/level/LevelManager.h"

namespace cw {

void QuickLevelSwitch::CompleteAndReload() {
  if (done_) return;
  done_ = true;
  LevelManager::CompleteLevel(savedHumans);
  Engine::Current().LoadScene(scene().buildIndex() < 0 ? 0 : scene().buildIndex());
}

void QuickLevelSwitch::Describe(TypeBuilder<QuickLevelSwitch>& d) {
  d.Field("savedHumans", &QuickLevelSwitch::savedHumans).Op("CompleteAndReload", &QuickLevelSwitch::CompleteAndReload);
}

CW_REGISTER_COMPONENT(QuickLevelSwitch);

}  // namespace cw
