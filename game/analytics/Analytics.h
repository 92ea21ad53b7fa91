#pragma once
// The publisher's analytics, through a level handle. Every report is appended as
// one JSON line to the log analytics.jsonl beside the saves (engine/store/LineLog.h);
// a failed write never affects play.
#include <memory>
#include <string>

namespace QuorvelSDK {

class ILevel {
 public:
  virtual ~ILevel() = default;
  virtual ILevel& ProgressionStart() = 0;
  virtual ILevel& ProgressionComplete() = 0;
  virtual ILevel& ProgressionFailed() = 0;
  virtual ILevel& CustomEvent(const std::string& eventName, float eventValue) = 0;
};

class Analytics {
 public:
  static std::shared_ptr<ILevel> GetLevel(int levelNumber);
};

}  // namespace QuorvelSDK
