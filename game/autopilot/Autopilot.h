#pragma once
// A driver that plays the level loop like a good player, through the player's input path
// only: the joystick's thumb and taps at screen points, queued as scripted input before each
// frame. It taps through the start screen and the results. In play it keeps ahead of the
// collapse, fetches cars (those with a stranded human first) and throws them off the road's
// side, keeps to the ground each tile kind allows (TileKnowledge) and drives into the end
// tile. It decides from the scene alone, so a run is reproducible with a seed.
#include <limits>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Bounds.h"
#include "engine/scene/Ref.h"
#include "game/autopilot/Thumb.h"
#include "game/autopilot/TileKnowledge.h"

namespace cw {

class Engine;
class GrabObject;
class Human;
class Joystick;
class PlayerController;
class Road;
class ScriptedInput;

class Autopilot {
 public:
  Autopilot();
  // Reads the running scene and queues this frame's input; once before each frame.
  void BeforeFrame(Engine& engine, ScriptedInput& in);

  enum class Task { Menu, Cruise, Fetch, Carry, Route };
  Task task() const { return task_; }
  static std::string_view TaskName(Task task);

  // Whether play has started in this scene (a first load waits on the start screen).
  static bool PlayStarted();
  // The centre of the results' next-level button once it has slid into view.
  static bool NextLevelButtonPoint(Vec2& screenPoint);

  // The stick deflection that steers along the world direction `dir` (horizontal) at
  // `magnitude`, for a camera whose right and forward axes are given.
  static Vec2 StickFor(const Vec3& dir, float magnitude, const Vec3& cameraRight, const Vec3& cameraForward);
  // The point `ahead` further along the polyline `route` than the point of it nearest to `p`.
  static Vec2 Pursue(const std::vector<Vec2>& route, Vec2 p, float ahead);

 private:
  struct Steering {
    Vec3 dir{0, 0, 1};
    float magnitude = 1;
    bool tap = false;  // the hands should switch now
  };
  // What the road asks of the vehicle where it is now.
  struct Ground {
    float xMin = -std::numeric_limits<float>::max(), xMax = std::numeric_limits<float>::max();
    float deckMin = -std::numeric_limits<float>::max(), deckMax = std::numeric_limits<float>::max();
    std::vector<Vec2> route;  // the tile kind's way, when one is near
    float stopZ = std::numeric_limits<float>::max();
    float nextSpecialZ = std::numeric_limits<float>::max();  // where the next tile with a way or a wait starts
    float leadAhead = 0;  // the lead the tiles just ahead ask for
  };

  void NewScene(int scenes);
  void Play(Engine& engine, ScriptedInput& in, double t);
  // Valid until the next Read.
  const Ground& Read(Road& road, const Vec3& p, float halfWidth, double t) const;
  Steering Decide(PlayerController& vehicle, Road& road, double t);
  Steering Carry(PlayerController& vehicle, GrabObject& car, const Ground& g, float lead, double t);
  GrabObject* ChooseCar(const Vec3& p, float lead, const Ground& g) const;
  bool HasStrandedHuman(const GrabObject* car) const;
  // Whether a car is light enough to be carried at a good speed.
  static bool Throwable(const GrabObject& car);
  // A car lifted and put down on the road again too often is left alone.
  bool GaveUp(const GrabObject* car) const;
  // The lane to keep: the free x nearest to `want` past the cars ahead, within the band;
  // `blocking` names the car in the way when every lane is blocked.
  float Lane(const Vec3& p, float want, float halfWidth, const Ground& g, const GrabObject* ignore,
             GrabObject** blocking) const;
  // The way to steer along the tiles' way in `g`.
  static Vec3 FollowRoute(const PlayerController& vehicle, const Ground& g);
  // The nearest car ahead that, with the cars beside it, leaves no lane past it.
  GrabObject* Blocker(const Vec3& p, float halfWidth, const Ground& g, const GrabObject* ignore) const;
  void FindCars(Engine& engine);
  void Apply(ScriptedInput& in, const Steering& s, double t);
  void LiftStick(ScriptedInput& in);

  Thumb thumb_;
  Task task_ = Task::Menu;
  int scene_ = -1;
  Ref<GrabObject> target_;
  Ref<GrabObject> blocked_;  // the car last found across every lane
  float throwSide_ = 1;
  bool throwing_ = false;  // the carried car is on its way out
  bool turning_ = false;   // turning on the spot for the throw
  double carrySince_ = 0;  // game time the throw began
  double stuckSince_ = -1;  // game time the vehicle last stood still while driven on, -1 while moving
  double lastButtonTap_ = -1e9;
  // The scene's cars, humans and stick, looked up again now and then rather than every frame.
  std::vector<Ref<GrabObject>> cars_;
  std::vector<Ref<Human>> humans_;
  struct Span {
    float entry, exit;
    TileAdvice advice;
  };
  mutable Ground ground_;  // room for Read
  mutable std::vector<Span> spans_;
  std::vector<GrabObject*> foundCars_;  // room for the look-ups
  std::vector<Human*> foundHumans_;
  // The cars standing on the road this frame, with the boxes round their colliders.
  struct Standing {
    Ref<GrabObject> car;
    Bounds box;
  };
  std::vector<Standing> standing_;
  // Room for the lane searches, kept from frame to frame: steady driving takes nothing from the heap.
  mutable std::vector<std::pair<float, float>> blockedRoom_;
  mutable std::vector<float> candidatesRoom_;
  mutable std::vector<const Standing*> aheadRoom_;
  // Lifts per car in this scene, few enough to look through.
  std::vector<std::pair<const GrabObject*, int>> grabs_;
  int& LiftsOf(const GrabObject* car);
  int lookAge_ = 0;
  Ref<Joystick> stick_;
};

}  // namespace cw
