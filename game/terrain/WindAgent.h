#pragma once
// Makes a pooled object sway in the scene's wind. It joins the wind at every hand-out and leaves
// it whenever it is switched off, put back in its resting pose. The resting pose is the local
// rotation it has when it first meets the wind after a hand-out, so the placement's own turn and
// tilt (and any random turn of the hand-out) are kept, and a reused object never drifts.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/core/IPool.h"

namespace cw {

class MeshRenderer;

class WindAgent : public Component, public IPool {
 public:
  Quat defauldRotation{1, 0, 0, 0};
  std::vector<Ref<MeshRenderer>> renderers;

  // At least one of `renderers` is drawn by the camera now.
  bool IsVisible();
  // Called by the wind every frame; `sway` is applied on top of the resting pose when visible.
  void Sway(const Quat& sway);
  // Handed out and switched on: it takes part in the wind.
  bool inWind() const { return registered_; }
  // True when the wind's pass `pass` met it already (several of its renderers are in view);
  // marks it met by that pass.
  bool MetBy(uint64_t pass) {
    const bool met = metBy_ == pass;
    metBy_ = pass;
    return met;
  }

  void OnTakeFromPool() override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  static void Describe(TypeBuilder<WindAgent>& d);

 private:
  void GatherRenderers();

  bool handedOut_ = false;   // only agents the pool handed out take part
  bool restPending_ = true;  // the resting pose is still to be taken
  bool swayed_ = false;      // turned away from the resting pose
  bool registered_ = false;
  uint64_t metBy_ = 0;
  friend class Wind;
  size_t windSlot_ = 0;  // its place in the wind's list while it takes part
};

}  // namespace cw
