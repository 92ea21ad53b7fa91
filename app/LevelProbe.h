#pragma once
// What the tools read of the level being played, and the little they hold in it, asked of the
// game's own objects: the runner and the validator name no gameplay class themselves.
#include <optional>

#include <nlohmann/json.hpp>

namespace cw {

class Engine;

class LevelProbe {
 public:
  // The figures of the level now (none of a level without its objects stays at its default).
  struct Figures {
    int tilesBroken = 0;
    float vehicleZ = 0;
    int nutsWon = 0;
    int humans = 0, rescued = 0;  // humans placed on the road, rescues counted
    bool isDay = false;
  };
  static Figures Read();
  // The progress counter played, -1 without a level manager.
  static int CurrentLevel();
  // The nut counter's count, null without one.
  static nlohmann::json Nuts();
  static bool IsDay();
  // The vehicle's lead over the collapse front in seconds; none while the road does not break.
  static std::optional<double> LeadOverCollapse();
  // The results panel shows a completion (then its star value, null before one).
  static bool LevelCompleted();
  static nlohmann::json Stars();
  // The level switch is under way (the mask closing before the reload).
  static bool Switching();
  // The screen mask is fully closed: the screen is black.
  static bool MaskClosed();
  // How long the start screen waited, once play has started (none before).
  static std::optional<double> StartScreenSeconds();
  // Holds the vehicle's forced movement on (or off), as a runner that drives straight does.
  static void SetForcedMovement(bool on);
};

}  // namespace cw
