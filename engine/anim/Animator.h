#pragma once
// Plays an AnimatorController on its object: every frame (Update, scaled time) it takes the
// transitions that are due, advances the current state's clip, calls the clip's events that
// were passed and writes the clip's values. Switching it on starts again from the default state
// with the parameters at their defaults; removing it (or switching it off) leaves everything
// where the animation put it.
//
//   animator->SetTrigger("play");
//   animator->SetFloat("speed", 2.5f);
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"

namespace cw {

class AnimatorController;
class GameObject;
struct AnimatorTransition;

class Animator : public Component {
 public:
  std::shared_ptr<const AnimatorController> controller;
  float speed = 1;  // playback rate of every state

  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  bool GetTrigger(std::string_view name) const;
  // Jumps to a state now, from its start.
  void Play(std::string_view state);

  // The state playing, "" without a controller.
  std::string_view currentState() const;
  // Seconds into the current state's clip (growing past its end when it does not loop).
  float stateTime() const { return time_; }

  void OnEnable() override;
  void OnBuilt() override;
  void Update() override;
  // Far from play a pose is not seen; it goes on from where it stopped.
  bool CanSleep() const override { return true; }
  static void Describe(TypeBuilder<Animator>& d);

 private:
  void Reset();
  void Enter(int state);
  bool TakeTriggered();
  bool TakeAtEnd(float previous);
  bool Allows(const AnimatorTransition& t) const;
  void FireEvents(float from, float to, bool includeFrom);
  void Sample();
  int Parameter(std::string_view name, bool trigger) const;

  const AnimatorController* playing_ = nullptr;  // the controller the state below belongs to
  int state_ = -1;
  float time_ = 0;
  bool justEntered_ = false;
  std::vector<float> floats_;
  std::vector<bool> triggers_;
  void ReserveTracks();
  std::vector<GameObject*> targets_;  // per track of the current clip; refreshed on entering
  std::vector<Ref<GameObject>> targetRefs_;
};

}  // namespace cw
