#pragma once
// Size of the drawing surface in pixels: the window's drawable, the offscreen image, or in
// headless mode the size asked for on the command line (540 x 960 unless told otherwise).
namespace cw {

class Screen {
 public:
  static int width() { return width_; }
  static int height() { return height_; }
  static float aspect() { return static_cast<float>(width_) / static_cast<float>(height_); }
  // Set by the platform layer (and by tests that need another size).
  static void SetSize(int width, int height);

 private:
  static inline int width_ = 540;
  static inline int height_ = 960;
};

}  // namespace cw
