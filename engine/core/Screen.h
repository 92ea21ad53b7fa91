#pragma once
// Size of the drawing surface in pixels: the window's drawable, the offscreen image, or in
// headless mode the size asked for on the command line (540 x 960 unless told otherwise).
// Also the part of it a phone leaves clear of notches, rounded corners and the home indicator
// (the safe area), and whether the screen should stay on.
namespace cw {

// A rectangle of screen pixels, origin at the bottom-left corner, y up (as input positions).
struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
};

class Screen {
 public:
  static int width() { return width_; }
  static int height() { return height_; }
  static float aspect() { return static_cast<float>(width_) / static_cast<float>(height_); }
  // Set by the platform layer (and by tests that need another size).
  static void SetSize(int width, int height);

  // The screen less the insets, never empty; the whole screen where nothing is covered (natively).
  static ScreenRect safeArea();
  // Pixels covered at each edge; the browser's page reports its safe-area insets here.
  static void SetSafeInsets(int left, int top, int right, int bottom);

  // Play asks the screen not to dim or lock; the page holds a wake lock while this is set.
  static bool keepAwake() { return keepAwake_; }
  static void SetKeepAwake(bool on) { keepAwake_ = on; }

 private:
  static inline int width_ = 540;
  static inline int height_ = 960;
  static inline int insetLeft_ = 0, insetTop_ = 0, insetRight_ = 0, insetBottom_ = 0;
  static inline bool keepAwake_ = false;
};

}  // namespace cw
