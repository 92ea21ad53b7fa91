/*
 * Forwards positive durations to one process-wide callback, built on first use so that static
 * initialisation order cannot matter.
 */
#include "engine/platform/Haptics.h"

namespace cw {

std::function<void(int)>& Haptics::vibrator() {
  static std::function<void(int)> v;
  return v;
}

void Haptics::Vibrate(int milliseconds) {
  if (milliseconds > 0 && vibrator()) vibrator()(milliseconds);
}

void Haptics::SetVibrator(std::function<void(int)> v) { vibrator() = std::move(v); }

}  // namespace cw
