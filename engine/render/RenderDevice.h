#pragma once
// Where frames are drawn: the GL device on a window or an offscreen surface. The render module
// without a device only culls (headless).
#include <cstdint>
#include <vector>

#include "engine/render/FrameStats.h"
#include "engine/render/RenderFrame.h"

namespace cw {

class RenderDevice {
 public:
  virtual ~RenderDevice() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  // False while the window is minimised: nothing is drawn then.
  virtual bool CanDraw() const = 0;
  // Draws and presents; when `capture` is given, the finished picture is read back into it
  // (RGBA rows from the top) before presenting.
  virtual FrameStats Draw(const RenderFrame& frame, std::vector<uint8_t>* capture) = 0;
};

}  // namespace cw
