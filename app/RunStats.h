#pragma once
// The counts of a run the tools report (the runner's closing line, the validator's table, the
// page's state): one record per Engine, plugged in as its module before the first scene, and
// filled from the game's own reports. `run()` counts since it was plugged in, `level()` since
// the current scene loaded.
#include "game/core/RunObserver.h"

namespace cw {

class RunStats : public RunObserver {
 public:
  struct Counts {
    int carsGrabbed = 0;
    int carsThrown = 0;
    int falls = 0;
    int nutsSpent = 0;
    int failures = 0;
    int completions = 0;
  };

  const Counts& run() const { return run_; }
  const Counts& level() const { return level_; }

  // The record of `engine`, plugged in now when it has none.
  static RunStats& Of(Engine& engine);

  void CarGrabbed() override { Count(&Counts::carsGrabbed); }
  void CarThrown() override { Count(&Counts::carsThrown); }
  void Fall() override { Count(&Counts::falls); }
  void NutSpent() override { Count(&Counts::nutsSpent); }
  void LevelFailed() override { Count(&Counts::failures); }
  void LevelCompleted() override { Count(&Counts::completions); }
  void OnSceneLoaded(Scene&) override { level_ = {}; }

 private:
  void Count(int Counts::*field) {
    ++(run_.*field);
    ++(level_.*field);
  }

  Counts run_;
  Counts level_;
};

}  // namespace cw
