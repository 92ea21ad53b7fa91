#include "game/level/LevelManager.h"

#include <climits>

#include "engine/Engine.h"
#include "engine/core/AppStatic.h"
#include "engine/data/Describe.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/store/Store.h"
#include "engine/scene/CreationOrder.h"
#include "game/analytics/Analytics.h"
#include "game/level/Zone.h"

namespace cw {

namespace {
AppStatic<int> completions(0);
}

void LevelManager::Awake() {
  instance = this;
  // A negative counter (a hand edit, a wrapped old save) would index before the catalogue.
  _currentLevel = Engine::Current().store().GetInt("level", 0, 0, INT_MAX);
  if (auto* volume = GetComponent<PostProcessVolume>()) {
    const LevelInfo& level = CurrentLevel();
    volume->profile = level.location ? level.location->postProcessing : nullptr;
  }
  currentLevelAnalytics = QuorvelSDK::Analytics::GetLevel(_currentLevel);
  currentLevelAnalytics->ProgressionStart();
}

const LevelInfo& LevelManager::CurrentLevel() {
  const LevelManager& m = *instance;
  int n = static_cast<int>(m.levels.size());
  return *m.levels[static_cast<size_t>(m._currentLevel % n)];
}

int LevelManager::CurrentLevelID() { return instance->_currentLevel; }

float LevelManager::StarValue(int savedHumans, int humanCount) {
  return static_cast<float>(savedHumans * 3) / static_cast<float>(humanCount);
}

void LevelManager::CompleteLevel(int savedHumans) {
  LevelManager& m = *instance;
  float stars = StarValue(savedHumans, CurrentLevel().humanCount);
  m.currentLevelAnalytics->ProgressionComplete().CustomEvent("stars", stars);
  m._currentLevel = SaturatingAdd(m._currentLevel, 1);
  Engine::Current().store().SetInt("level", m._currentLevel);
  Engine::Current().store().Flush();  // progress is written at once, not at the end of the frame
  ++*completions;
}

void LevelManager::FailLevel() { instance->currentLevelAnalytics->ProgressionFailed(); }

int LevelManager::completionsThisRun() { return *completions; }

void LevelManager::Describe(TypeBuilder<LevelManager>& d) {
  // Created before everything else of its scene: the ground reads CurrentLevel when it is created.
  d.Order(CreationOrder::kCatalogue).Field("levels", &LevelManager::levels);
}

CW_REGISTER_COMPONENT(LevelManager);

}  // namespace cw
