/*
 * Runs one frame on a surface: the backend draws, the overlays draw over it, the result is
 * optionally read back, and then it is presented.
 */
#include "engine/render/gl/GlDevice.h"

#include "engine/render/RenderOverlay.h"

namespace cw {

GlDevice::GlDevice(std::unique_ptr<RenderSurface> surface)
    : surface_(std::move(surface)), backend_(std::make_unique<GlBackend>()) {}

GlDevice::~GlDevice() { backend_.reset(); }

std::unique_ptr<GlDevice> GlDevice::Create(std::unique_ptr<RenderSurface> surface, const std::string& shaderDir,
                                           std::string& error) {
  std::unique_ptr<GlDevice> d(new GlDevice(std::move(surface)));
  // On failure the surface passed in is destroyed along with the half-made device.
  if (!d->backend_->Init(shaderDir, error)) return nullptr;
  return d;
}

FrameStats GlDevice::Draw(const RenderFrame& frame, std::vector<uint8_t>* capture) {
  const int w = surface_->width(), h = surface_->height();
  FrameStats s = backend_->Draw(frame, w, h);
  for (RenderOverlay* o : frame.overlays) s.drawCalls += o->DrawOverlay(w, h);
  // Read before Present, since a swap may leave the back buffer undefined; the overlays are
  // included.
  if (capture != nullptr) *capture = backend_->ReadPixels(w, h);
  surface_->Present();
  return s;
}

}  // namespace cw
