#pragma once
// Holds the level catalogue, selects the level to play from the stored progress,
// gives the scene its location's look and reports start, completion and failure.
#include <memory>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/level/LevelInfo.h"

namespace QuorvelSDK {
class ILevel;
}

namespace cw {

class LevelManager : public Component {
 public:
  std::vector<std::shared_ptr<const LevelInfo>> levels;

  static inline Ref<LevelManager> instance;

  static const LevelInfo& CurrentLevel();
  static int CurrentLevelID();
  static void CompleteLevel(int savedHumans);
  static void FailLevel();

  // The star value reported for a completion: savedHumans * 3 / humanCount.
  static float StarValue(int savedHumans, int humanCount);
  // How many completions this run of the application has reported (for tools).
  static int completionsThisRun();

  void Awake() override;
  static void Describe(TypeBuilder<LevelManager>& d);

 private:
  int _currentLevel = 0;
  std::shared_ptr<QuorvelSDK::ILevel> currentLevelAnalytics;
};

}  // namespace cw
