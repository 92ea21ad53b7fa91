#pragma once
// The renderer as an engine module. Its Render step culls every enabled MeshRenderer of the
// running scene against the main camera (setting isVisible(), also headless) and then, when it
// has a device, draws the visible ones. Without a device it is the null renderer of headless runs.
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/render/FrameStats.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderFrame.h"

namespace cw {

class MeshRenderer;

class RenderModule : public EngineModule {
 public:
  explicit RenderModule(std::unique_ptr<RenderDevice> device = nullptr);
  ~RenderModule() override;

  void Render() override;
  void OnSceneStarted(Scene&) override;

  bool hasDevice() const { return device_ != nullptr; }
  RenderDevice* device() const { return device_.get(); }
  // Figures of the last Render step.
  const FrameStats& stats() const { return stats_; }
  // Draw calls and triangles in a text overlay (the --stats option).
  void SetShowStats(bool show) { showStats_ = show; }
  // Drawn over every frame until removed (or until this module goes: OnRendererGone).
  void AddOverlay(RenderOverlay* overlay);
  void RemoveOverlay(RenderOverlay* overlay);
  // One draw call per object instead of instanced batches (for comparison).
  void SetInstancing(bool on) { instancing_ = on; }

  // The next drawn frame is read back; TakeCapture returns it (RGBA rows from the top, of
  // captureWidth() x captureHeight()) and is empty when nothing was drawn.
  void RequestCapture() { captureRequested_ = true; }
  std::vector<uint8_t> TakeCapture() { return std::move(capture_); }
  int captureWidth() const { return captureWidth_; }
  int captureHeight() const { return captureHeight_; }

 private:
  std::unique_ptr<RenderDevice> device_;
  std::vector<RenderOverlay*> overlays_;
  FrameStats stats_;
  bool showStats_ = false;
  bool instancing_ = true;
  bool captureRequested_ = false;
  std::vector<uint8_t> capture_;
  RenderFrame frame_;                   // kept, so that its lists keep their room
  std::vector<MeshRenderer*> visible_;  // of the last Render step
  int captureWidth_ = 0, captureHeight_ = 0;
};

}  // namespace cw
