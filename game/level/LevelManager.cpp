#include "game/level/LevelManager.h"

#include <algorithm>
#include <climits>

#include "engine/Engine.h"
#include "engine/core/AppStatic.h"
#include "engine/core/Log.h"
#include "engine/data/RecordCodec.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "game/analytics/Analytics.h"
#include "game/core/GameCreationOrder.h"
#include "game/core/RunObserver.h"
#include "game/level/Zone.h"

namespace cw {

namespace {
AppStatic<bool> missingReported(false);
}

void LevelManager::Awake() {
  instance = this;
  // A negative counter (a hand edit, a wrapped old save) would index before the catalogue.
  _currentLevel = scene().engine().store().GetInt("level", 0, 0, INT_MAX);
  if (auto* volume = GetComponent<PostProcessVolume>()) {
    const LevelInfo& level = CurrentLevel();
    volume->profile = level.location ? level.location->postProcessing : nullptr;
  }
  currentLevelAnalytics = QuorvelSDK::Analytics::GetLevel(_currentLevel);
  currentLevelAnalytics->ProgressionStart();
}

const LevelInfo& LevelManager::CurrentLevel() {
  // The loader rejects a catalogue that is empty or has null entries; a manager built
  // in code, or none at all, plays an empty level rather than crash.
  static const LevelInfo none;
  const LevelManager* m = instance.Get();
  if (!m || m->levels.empty()) return none;
  auto n = static_cast<long long>(m->levels.size());
  long long i = ((m->_currentLevel % n) + n) % n;
  const LevelInfo* level = m->levels[static_cast<size_t>(i)].get();
  return level ? *level : none;
}

int LevelManager::CurrentLevelID() { return instance ? instance->_currentLevel : 0; }

float LevelManager::StarValue(int savedHumans, int humanCount) {
  if (humanCount <= 0) return 0;  // a level without humans to save earns nothing from them
  float stars = 3.0f * static_cast<float>(savedHumans) / static_cast<float>(humanCount);
  return std::clamp(stars, 0.0f, 3.0f);
}

void LevelManager::CompleteLevel(int savedHumans) {
  if (!ReportMissing("CompleteLevel")) return;
  LevelManager& m = *instance;
  float stars = StarValue(savedHumans, CurrentLevel().humanCount);
  m.currentLevelAnalytics->ProgressionComplete().CustomEvent("stars", stars);
  m._currentLevel = SaturatingAdd(m._currentLevel, 1);
  Store& store = m.scene().engine().store();
  store.SetInt("level", m._currentLevel);
  store.Flush();  // progress is written at once, not at the end of the frame
  if (RunObserver* o = RunObserver::Of(m)) o->LevelCompleted();
}

void LevelManager::FailLevel() {
  if (ReportMissing("FailLevel")) instance->currentLevelAnalytics->ProgressionFailed();
}

bool LevelManager::ReportMissing(std::string_view caller) {
  if (instance) return true;
  if (!*missingReported) Log::Error("LevelManager::" + std::string(caller) + ": the scene has no LevelManager");
  *missingReported = true;
  return false;
}


void LevelManager::Describe(TypeBuilder<LevelManager>& d) {
  // Created before everything else of its scene: the ground reads CurrentLevel when it is created.
  d.Order(GameCreationOrder::kCatalogue).Field("levels", &LevelManager::levels).NonEmpty();
}

CW_REGISTER_COMPONENT(LevelManager);

}  // namespace cw
