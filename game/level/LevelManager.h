#pragma once
// Holds the level catalogue, selects the level to play from the stored progress,
// gives the scene its location's look and reports start, completion and failure.
#include <memory>
#include <string_view>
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

  // With no manager in the scene these give an empty level and 0; CompleteLevel and
  // FailLevel then do nothing but say so once.
  static const LevelInfo& CurrentLevel();
  static int CurrentLevelID();
  static void CompleteLevel(int savedHumans);
  static void FailLevel();

  // The star value reported for a completion: savedHumans * 3 / humanCount, within
  // 0..3; 0 for a level without humans.
  static float StarValue(int savedHumans, int humanCount);

  void Awake() override;
  static void Describe(TypeBuilder<LevelManager>& d);

 private:
  static bool ReportMissing(std::string_view caller);  // false when there is no manager
  int _currentLevel = 0;
  std::shared_ptr<QuorvelSDK::ILevel> currentLevelAnalytics;
};

}  // namespace cw
