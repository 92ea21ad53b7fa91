#include "engine/core/Screen.h"

#include <algorithm>

namespace cw {

void Screen::SetSize(int width, int height) {
  width_ = width > 0 ? width : 1;
  height_ = height > 0 ? height : 1;
}

void Screen::SetSafeInsets(int left, int top, int right, int bottom) {
  insetLeft_ = std::max(0, left);
  insetTop_ = std::max(0, top);
  insetRight_ = std::max(0, right);
  insetBottom_ = std::max(0, bottom);
}

ScreenRect Screen::safeArea() {
  // Insets are kept as given and fitted to the size now, so a resize never leaves the area
  // outside the screen; insets that meet leave a one-pixel line rather than nothing.
  ScreenRect r;
  r.x = std::min(insetLeft_, width_ - 1);
  r.y = std::min(insetBottom_, height_ - 1);
  r.width = std::max(1, width_ - r.x - insetRight_);
  r.height = std::max(1, height_ - r.y - insetTop_);
  return r;
}

}  // namespace cw
