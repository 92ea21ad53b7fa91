#pragma once
// The game's physics layers, named once: code uses these constants, data the names
// (RegisterGameTypes gives them to the registry; numbers stay accepted in data).
namespace cw {

struct GameLayers {
  static constexpr int kDefault = 0;
  static constexpr int kVehicle = 8;       // the vehicle and its grab scanner
  static constexpr int kTurningParts = 9;  // conveyor rollers, the reel's drum, the rotor
  static constexpr int kSensors = 10;      // tiles' vehicle-only sensors, ground-cleaner boxes
  static constexpr int kLand = 13;         // the ground tiles that are not water
  static constexpr int kProps = 14;        // scenery standing on the ground
};

}  // namespace cw
