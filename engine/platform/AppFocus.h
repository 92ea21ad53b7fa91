#pragma once
// Whether the player can see and use the game: the window has the keyboard focus and is not
// minimised, the browser tab is not hidden. `losses` counts the times that went away, so a
// loss and a return between two frames (a tab hidden gets no frames) is still seen.
#include <cstdint>

namespace cw {

class AppFocus {
 public:
  static bool focused() { return focused_; }
  static uint64_t losses() { return losses_; }
  static void Set(bool focused) {
    if (focused_ && !focused) ++losses_;
    focused_ = focused;
  }

 private:
  static inline bool focused_ = true;
  static inline uint64_t losses_ = 0;
};

}  // namespace cw
