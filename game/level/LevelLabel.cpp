/*
 * Writes the prefix and the level number, counted from 1, into the Text on its object once at
 * Start; the saturating add keeps the largest number from overflowing.
 */
#include "game/level/LevelLabel.h"

#include "engine/data/Describe.h"
#include "engine/store/Store.h"
#include "engine/ui/Text.h"
#include "game/level/LevelManager.h"

namespace cw {

void LevelLabel::Start() {
  Text* t = GetComponent<Text>();
  if (t && LevelManager::instance) t->text = prefix + std::to_string(SaturatingAdd(LevelManager::CurrentLevelID(), 1));
}

void LevelLabel::Describe(TypeBuilder<LevelLabel>& d) { d.Field("prefix", &LevelLabel::prefix); }

CW_REGISTER_COMPONENT(LevelLabel);

}  // namespace cw
