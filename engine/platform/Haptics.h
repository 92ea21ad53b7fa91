#pragma once
// Short vibrations where the device has a vibrator (a phone's browser: navigator.vibrate); the
// platform layer installs the way to reach it, and without one a call does nothing.
#include <functional>

namespace cw {

class Haptics {
 public:
  static void Vibrate(int milliseconds);
  // Null removes it (natively there is none).
  static void SetVibrator(std::function<void(int)> vibrator);

 private:
  static std::function<void(int)>& vibrator();
};

}  // namespace cw
