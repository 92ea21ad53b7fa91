#pragma once
// A road tile that turns as a whole about the vertical axis, like a turntable, in a
// sense drawn at random for each tile. While the vehicle is on it, the vehicle gets
// some grip, so that the turning deck carries it round.
#include "engine/scene/Ref.h"
#include "game/road/BridgeTile.h"

namespace cw {

class Rigidbody;
class Trigger;

class ReelBridge : public BridgeTile {
 public:
  float speed = 0;  // degrees per second; the sign is drawn anew at every hand-out
  Ref<Rigidbody> myRigidbody;

  // The grip the vehicle gets while it is on the deck.
  static constexpr float kGrip = 0.6f;

  void OnPlayerEnter(GameObject* entering);
  void OnPlayerExit(GameObject* leaving);

  void Awake() override;
  void FixedUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;
  static void Describe(TypeBuilder<ReelBridge>& d);

 protected:
  void OnTakeFromPoolExtent() override;

 private:
  Ref<Trigger> trigger_;
};

}  // namespace cw
