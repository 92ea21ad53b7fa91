#pragma once
// A driver that plays the level loop like a good player, through the player's input path
// only: the joystick's thumb and taps at screen points, queued as scripted input before each
// frame. It taps through the start screen and the results. In play it keeps ahead of the
// collapse, fetches cars (those with a stranded human first) and throws them off the road's
// side, keeps to the ground each tile kind allows (TileKnowledge) and drives into the end
// tile. It decides from the scene alone, so a run is reproducible with a seed.
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Ref.h"
#include "game/autopilot/Thumb.h"

namespace cw {

class Engine;
class GrabObject;
class Joystick;
class PlayerController;
class Road;
class ScriptedInput;

class Autopilot {
 public:
  // Reads the running scene and queues this frame's input; once before each frame.
  void BeforeFrame(Engine& engine, ScriptedInput& in);

  enum class Task { Menu, Cruise, Fetch, Carry };
  Task task() const { return task_; }
  static std::string_view TaskName(Task task);

  // Whether play has started in this scene (a first load waits on the start screen).
  static bool PlayStarted();
  // The centre of the results' next-level button once it has slid into view.
  static bool NextLevelButtonPoint(Vec2& screenPoint);

  // The stick deflection that steers along the world direction `dir` (horizontal) at
  // `magnitude`, for a camera whose right and forward axes are given.
  static Vec2 StickFor(const Vec3& dir, float magnitude, const Vec3& cameraRight, const Vec3& cameraForward);

 private:
  struct Steering {
    Vec3 dir{0, 0, 1};
    float magnitude = 1;
    bool tap = false;  // the hands should switch now
  };

  void NewScene(int scenes);
  void Play(Engine& engine, ScriptedInput& in, double t);
  Steering Decide(PlayerController& vehicle, Road& road, double t);
  GrabObject* ChooseCar(const Vec3& p, float lead) const;
  // The lane to keep: the free x nearest to `want` past the cars ahead, within the band.
  float Lane(const Vec3& p, float want, float xMin, float xMax, const GrabObject* ignore, GrabObject** blocking) const;
  void FindCars(Engine& engine);
  void Apply(ScriptedInput& in, const Steering& s, double t);
  void LiftStick(ScriptedInput& in);

  Thumb thumb_;
  Task task_ = Task::Menu;
  int scene_ = -1;
  Ref<GrabObject> target_;
  float throwSide_ = 1;
  double lastButtonTap_ = -1e9;
  // The scene's cars and stick, looked up again now and then rather than every frame.
  std::vector<Ref<GrabObject>> cars_;
  int carsAge_ = 0;
  Ref<Joystick> stick_;
};

}  // namespace cw
