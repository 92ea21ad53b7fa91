/*
 * Keeps the reset callbacks in a list built on first use, so globals in other files can register
 * during start-up.
 */
#include "engine/core/AppStatic.h"

#include <vector>

namespace cw {

namespace {
std::vector<std::function<void()>>& Resets() {
  static std::vector<std::function<void()>> r;
  return r;
}
}  // namespace

void AppStatics::Register(std::function<void()> reset) { Resets().push_back(std::move(reset)); }

void AppStatics::ResetAll() {
  for (auto& r : Resets()) r();
}

}  // namespace cw
