#pragma once
// The clocks, read through static accessors; the running Engine owns the state.
#include <cstdint>

namespace cw {

struct TimeState {
  double time = 0;           // scaled seconds since the application started
  double unscaledTime = 0;
  double fixedTime = 0;      // game time of the current (or last) physics step
  double sceneLoadTime = 0;  // `time` when the current scene was loaded
  double realtime = 0;       // seconds of wall time, or of the virtual clock when deterministic
  float deltaTime = 0;
  float unscaledDeltaTime = 0;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.0f / 3.0f;  // a long frame is clamped to this: no spiral
  float timeScale = 1;
  uint64_t frameCount = 0;
  bool inFixedStep = false;
};

class Time {
 public:
  // Inside a physics step these read as the step's length and game time.
  static float deltaTime() { return s_->inFixedStep ? s_->fixedDeltaTime : s_->deltaTime; }
  static float unscaledDeltaTime() { return s_->unscaledDeltaTime; }
  static float fixedDeltaTime() { return s_->fixedDeltaTime; }
  static void SetFixedDeltaTime(float dt) { s_->fixedDeltaTime = dt > 1e-4f ? dt : 1e-4f; }
  static float time() { return static_cast<float>(s_->inFixedStep ? s_->fixedTime : s_->time); }
  static double timeAsDouble() { return s_->inFixedStep ? s_->fixedTime : s_->time; }
  static float unscaledTime() { return static_cast<float>(s_->unscaledTime); }
  static float fixedTime() { return static_cast<float>(s_->fixedTime); }
  static float timeSinceLevelLoad() { return static_cast<float>(timeAsDouble() - s_->sceneLoadTime); }
  static double realtimeSinceStartup() { return s_->realtime; }
  static float timeScale() { return s_->timeScale; }
  static void SetTimeScale(float s) { s_->timeScale = s < 0 ? 0 : s; }
  static uint64_t frameCount() { return s_->frameCount; }
  static bool inFixedStep() { return s_->inFixedStep; }

  static void Bind(TimeState* state) { s_ = state; }

 private:
  static inline TimeState fallback_{};
  static inline TimeState* s_ = &fallback_;
};

}  // namespace cw
