#pragma once
// A road tile with an elastic membrane: every body that drops into the tile's trigger
// volume is thrown straight up, and the membrane wobbles after each hit.
#include "engine/scene/Ref.h"
#include "game/road/BridgeTile.h"

namespace cw {

class Collider;

class TrampolineBridge : public BridgeTile {
 public:
  float force = 0;  // vertical speed given to a body that drops in
  Ref<GameObject> plane;
  Vec3 initialScale{1};
  float maxAmplitude = 0;  // wobble right after a hit, a fraction of the membrane's z scale
  float speed = 0;         // wobble frequency in radians per second
  float fadeSpeed = 0;     // amplitude lost per second
  double hitTime = 0;      // game time of the last hit
  float amplitude = 0;     // never below 0

  // The membrane's z scale factor `since` seconds after a hit at `amplitude`.
  static float Stretch(double since, float speed, float amplitude);

  void OnTriggerEnter(Collider& other) override;
  void Awake() override;
  static void Describe(TypeBuilder<TrampolineBridge>& d);

 protected:
  void UpdateExtent() override;
};

}  // namespace cw
