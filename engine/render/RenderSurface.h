#pragma once
// A place with a current GL context to draw to: a window or an offscreen surface.
namespace cw {

class RenderSurface {
 public:
  virtual ~RenderSurface() = default;
  virtual int width() const = 0;   // drawable pixels
  virtual int height() const = 0;
  virtual bool visible() const = 0;  // false while minimised
  virtual void Present() = 0;
};

}  // namespace cw
