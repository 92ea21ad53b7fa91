#pragma once
// The canvas's part of the frame loop. At the start of every frame (after input) it places the
// elements of every active canvas for the current screen size and delivers the primary
// pointer's events: down to the topmost raycast target under it, exit when the pointer leaves
// the object it was over (while pressed, and when released), up to the object that got the
// down. Events go to every enabled component of the hit graphic's own object. The drawing pass
// draws them over the renderer's picture (an overlay). Made on first use by a Canvas.
#include <functional>
#include <vector>

#include <memory>

#include "engine/Engine.h"
#include "engine/core/Math.h"
#include "engine/render/RenderOverlay.h"
#include "engine/scene/Ref.h"
#include "engine/ui/CanvasDrawList.h"

namespace cw {

class Canvas;
class CanvasGl;
class RenderModule;
class Component;
class GameObject;
class Graphic;
class Shadow;
struct PointerEventData;

class CanvasModule : public EngineModule, public RenderOverlay {
 public:
  // The engine's canvas module, made now when it has none (AddEngineModules makes it after the
  // render module); it draws through the engine's renderer when there is one.
  static CanvasModule& Get(Engine& engine);
  CanvasModule();
  ~CanvasModule() override;

  int DrawOverlay(int width, int height) override;
  void OnRendererGone() override;

  void BeginFrame() override;
  void OnSceneUnload(Scene&) override;

  // Places every element of the active canvases.
  void LayoutAll();
  // The topmost enabled raycast target under a screen point, or null.
  Graphic* Raycast(Vec2 screenPoint) const;
  // Enabled graphics of the active canvases in drawing order, each with its canvas.
  void ForEachGraphic(const std::function<void(Graphic&, const Canvas&)>& f) const;
  // Everything the active canvases draw, as screen-pixel triangles in drawing order.
  void BuildDrawList(CanvasDrawList& out, int width, int height) const;

 private:
  void Send(GameObject* target, void (*hook)(Component&, const PointerEventData&), const PointerEventData& e);

  RenderModule* renderer_ = nullptr;
  std::unique_ptr<CanvasGl> gl_;  // made on the first drawn frame, with the context current
  bool glFailed_ = false;
  CanvasDrawList list_;
  Ref<GameObject> pressed_;
  Ref<GameObject> hovered_;
  Vec2 pressPosition_{0, 0};
  bool tracking_ = false;
  // Room for the frame's canvas lists (layout, and the walks over graphics).
  std::vector<Canvas*> canvases_;
  mutable std::vector<Canvas*> graphicCanvases_;
  mutable std::vector<Shadow*> effects_;
};

}  // namespace cw
