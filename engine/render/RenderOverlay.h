#pragma once
// Something drawn over the finished picture (the interface canvas), after the 3D view,
// its post-processing, the screen mask and the stats text, with the device's GL context
// current. It owns the GL objects it makes.
namespace cw {

class RenderOverlay {
 public:
  virtual ~RenderOverlay() = default;
  // Returns the draw calls it made.
  virtual int DrawOverlay(int width, int height) = 0;
  // The renderer and its context are going away: free GL objects now and forget it.
  virtual void OnRendererGone() {}
};

}  // namespace cw
