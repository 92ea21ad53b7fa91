#pragma once
// SDL2 window with an OpenGL ES 3.0 context, on the display or on SDL's offscreen driver.
// SDL's headers stay in the .cpp.
#include <memory>
#include <string>
#include <vector>

#include "engine/input/InputEvent.h"
#include "engine/render/RenderSurface.h"

struct SDL_Window;

namespace cw {

class SdlWindow : public RenderSurface {
 public:
  // Null and `error` when SDL, the window or a GL ES 3 context cannot be had.
  static std::unique_ptr<SdlWindow> Create(bool offscreen, int width, int height, bool vsync, std::string& error);
  ~SdlWindow() override;

  int width() const override;
  int height() const override;
  bool visible() const override { return !minimized_; }
  void Present() override;

  // Moves waiting events into `out` as input events; sets `quit` when the window was closed.
  void PollEvents(std::vector<InputEvent>& out, bool& quit);
  const std::string& glVersion() const { return glVersion_; }

 private:
  SdlWindow() = default;
  Vec2 ToPixels(float windowX, float windowY) const;

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool minimized_ = false;
  std::string glVersion_;
};

}  // namespace cw
