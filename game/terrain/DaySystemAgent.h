#pragma once
// Shows its object only at one time of day: with `activeAtNight` (the default) only at night,
// without it only by day. It decides before its first frame and again at every hand-out by the
// pool, so a reused prop never shows at the wrong time.
#include "engine/scene/Component.h"
#include "game/core/IPool.h"

namespace cw {

class DaySystemAgent : public Component, public IPool {
 public:
  bool activeAtNight = true;

  void OnTakeFromPool() override;
  void Start() override;
  static void Describe(TypeBuilder<DaySystemAgent>& d);

 private:
  void Apply();
};

}  // namespace cw
