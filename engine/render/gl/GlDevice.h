#pragma once
// The GL ES 3 device: a surface with its context and the backend that draws on it.
#include <memory>
#include <string>

#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSurface.h"
#include "engine/render/gl/GlBackend.h"

namespace cw {

class GlDevice : public RenderDevice {
 public:
  // The surface's context must be current. Null (and `error`) when the shaders cannot be built.
  static std::unique_ptr<GlDevice> Create(std::unique_ptr<RenderSurface> surface, const std::string& shaderDir,
                                          std::string& error);
  ~GlDevice() override;

  int width() const override { return surface_->width(); }
  int height() const override { return surface_->height(); }
  bool CanDraw() const override { return surface_->visible(); }
  FrameStats Draw(const RenderFrame& frame, std::vector<uint8_t>* capture) override;

 private:
  explicit GlDevice(std::unique_ptr<RenderSurface> surface);
  // Declared first so that it goes last: the backend's GL objects die while the context lives.
  std::unique_ptr<RenderSurface> surface_;
  std::unique_ptr<GlBackend> backend_;
};

}  // namespace cw
