#pragma once
// Pausing play. The pause button (shown only while play runs) or the player leaving (the window
// losing focus, the tab hidden) stops the game's clock; the panel then shows Resume and the
// sound button. Resuming puts back the time scale it found, so routines, the collapse and
// delayed calls go on exactly where they stopped.
#include <cstdint>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace cw {

class PauseMenu : public Component {
 public:
  Ref<GameObject> pauseButton;  // shown while play can be paused
  Ref<GameObject> panel;        // shown while paused

  static inline Ref<PauseMenu> instance;
  static bool Paused();
  // Whether the primary pointer's press this frame is not a tap on the play field: it went
  // down on a button, or play is paused.
  static bool PointerTaken();

  void Pause();
  void Resume();
  // Play has begun, and no results, failure or switch is under way.
  static bool CanPause();

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  static void Describe(TypeBuilder<PauseMenu>& d);

 private:
  void ShowState();

  bool paused_ = false;
  float scaleBefore_ = 1;
  uint64_t losses_ = 0;
};

}  // namespace cw
