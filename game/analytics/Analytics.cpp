/*
 * Appends level progress and custom events to a log as JSON lines. GetLevel returns a handle that
 * carries its level number; its methods pass through Record and return the handle, so calls can be
 * chained.
 */
#include "game/analytics/Analytics.h"

#include <chrono>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/core/AppStatic.h"
#include "engine/core/Log.h"
#include "engine/store/LineLog.h"

namespace QuorvelSDK {

namespace {

constexpr const char* kLogName = "analytics.jsonl";
cw::AppStatic<bool> writeFailureReported(false);

void Record(const char* event, int level, const nlohmann::json& value) {
  try {
    const auto& dir = cw::Engine::Current().dataDir();
    double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    nlohmann::json line = {{"time", now}, {"event", event}, {"level", level}, {"value", value}};
    // A failed append is thrown so that it shares the handler below with errors from building the
    // line.
    if (!cw::LineLog::Append(dir, kLogName, line.dump()))
      throw std::runtime_error("cannot write " + (dir / kLogName).string());
  } catch (const std::exception& e) {
    // Once the flag is set, further failures stay silent, so a full disk does not flood the log.
    if (!*writeFailureReported) cw::Log::Warn(std::string("analytics: ") + e.what());
    writeFailureReported = true;
  }
}

class FileLevel : public ILevel {
 public:
  explicit FileLevel(int level) : level_(level) {}
  ILevel& ProgressionStart() override { return Report("start", nullptr); }
  ILevel& ProgressionComplete() override { return Report("complete", nullptr); }
  ILevel& ProgressionFailed() override { return Report("failed", nullptr); }
  ILevel& CustomEvent(const std::string& eventName, float eventValue) override {
    Record(eventName.c_str(), level_, eventValue);
    return *this;
  }

 private:
  // The progress events pass null as value, which keeps the same four keys on their lines as on
  // custom events.
  ILevel& Report(const char* event, const nlohmann::json& value) {
    Record(event, level_, value);
    return *this;
  }
  int level_;
};

}  // namespace

std::shared_ptr<ILevel> Analytics::GetLevel(int levelNumber) { return std::make_shared<FileLevel>(levelNumber); }

}  // namespace QuorvelSDK
