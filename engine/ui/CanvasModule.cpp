/*
 * Lays out the canvases, sends pointer presses to their graphics and draws them over the rendered
 * view. Drawing and hit tests share one walk: canvases by sorting order, and in each the active
 * objects, parents before children. A hit is therefore the last match, the one drawn on top.
 * BeginFrame does the layout and then the input, following a press through pressed_, hovered_ and
 * tracking_ until release or scene unload.
 */
#include "engine/ui/CanvasModule.h"

#include <exception>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/RenderModule.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasDrawList.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/gl/CanvasGl.h"
#include "engine/scene/Dispatch.h"

namespace cw {

namespace {

template <class F>
void VisitActive(GameObject& o, F& f) {
  // An inactive or dying object hides its whole subtree from layout, drawing and hits.
  if (!o.activeInHierarchy() || o.isDestroying()) return;
  f(o);
  for (Transform* c : o.transform().children()) VisitActive(c->gameObject(), f);
}

void Down(Component& c, const PointerEventData& e) { c.OnPointerDown(e); }
void Up(Component& c, const PointerEventData& e) { c.OnPointerUp(e); }
void Exit(Component& c, const PointerEventData& e) { c.OnPointerExit(e); }

}  // namespace

CanvasModule& CanvasModule::Get(Engine& engine) {
  if (auto* m = engine.GetModule<CanvasModule>()) return *m;
  engine.AddModule(std::make_unique<CanvasModule>());
  CanvasModule& m = *engine.GetModule<CanvasModule>();
  if (auto* r = engine.GetModule<RenderModule>()) {
    r->AddOverlay(&m);
    m.renderer_ = r;
  }
  return m;
}

CanvasModule::CanvasModule() = default;

CanvasModule::~CanvasModule() {
  if (renderer_) renderer_->RemoveOverlay(this);
}

int CanvasModule::DrawOverlay(int width, int height) {
  // After one failed Init glFailed_ stops further tries, so the error is logged once and not every
  // frame.
  if (!gl_ && !glFailed_) {
    gl_ = std::make_unique<CanvasGl>();
    std::string error;
    if (!gl_->Init(error)) {
      Log::Error("the interface cannot be drawn: " + error);
      gl_.reset();
      glFailed_ = true;
    }
    // A new context has none of the atlas's pixels.
    list_.atlas.Clear();
  }
  if (!gl_) return 0;
  BuildDrawList(list_, width, height);
  return gl_->Draw(list_, width, height);
}

void CanvasModule::OnRendererGone() {
  gl_.reset();
  // With this null the destructor does not call into a renderer that is gone.
  renderer_ = nullptr;
}

void CanvasModule::LayoutAll() {
  const RectTransform::LayoutPass pass;
  Canvas::ActiveCanvases(canvases_);
  for (Canvas* c : canvases_) {
    auto place = [](GameObject& o) {
      if (auto* r = o.GetComponent<RectTransform>()) r->Layout();
    };
    VisitActive(c->gameObject(), place);
  }
}

void CanvasModule::ForEachGraphic(const std::function<void(Graphic&, const Canvas&)>& f) const {
  // The list is a member that each walk refills, so f must not start another walk or a Raycast on
  // this module: that would change the list under this loop.
  Canvas::ActiveCanvases(graphicCanvases_);
  for (Canvas* c : graphicCanvases_) {
    auto visit = [&](GameObject& o) {
      Graphic* g = o.GetComponent<Graphic>();
      if (g && g->isActiveAndEnabled()) f(*g, *c);
    };
    VisitActive(c->gameObject(), visit);
  }
}

Graphic* CanvasModule::Raycast(Vec2 screenPoint) const {
  Graphic* hit = nullptr;
  ForEachGraphic([&](Graphic& g, const Canvas& c) {
    if (!g.raycastTarget) return;
    const RectTransform* r = g.rectTransform();
    if (r && r->ContainsCanvasPoint(c.ScreenToCanvas(screenPoint))) hit = &g;  // later ones are on top
  });
  return hit;
}

void CanvasModule::BuildDrawList(CanvasDrawList& out, int width, int height) const {
  out.Clear();
  out.width = width;
  out.height = height;
  ForEachGraphic([&](Graphic& g, const Canvas& c) {
    const float s = c.scaleFactor();
    // Canvas pixels become screen pixels last: at a scale of 2, (100, 50) lands on (200, 100).
    const Mat4 toScreen = glm::scale(Mat4(1.0f), Vec3(s, s, 1)) * g.transform().localToWorld();
    const Sprite* texture = g.Texture(s);
    effects_.clear();
    g.gameObject().GetComponents(effects_);
    // Effect copies go in before the graphic and so lie beneath it.
    for (Shadow* e : effects_) {
      if (!e->isActiveAndEnabled()) continue;
      for (int i = 0; i < e->CopyCount(); ++i) {
        out.BeginCopy(texture, toScreen, e->CopyOffset(i), e->effectColor, e->useGraphicAlpha);
        g.Populate(out, s);
      }
    }
    // Tested after the copies, which can show without the graphic when useGraphicAlpha is off.
    if (g.color.a <= 0) return;
    out.Begin(texture, toScreen);
    g.Populate(out, s);
  });
}

void CanvasModule::Send(GameObject* target, void (*hook)(Component&, const PointerEventData&),
                        const PointerEventData& e) {
  if (!target) return;
  target->ForEachComponentAsFound([&](Component& c) {
    if (c.isActiveAndEnabled()) Dispatch(&c, "pointer event", [&] { hook(c, e); });
  });
}

void CanvasModule::BeginFrame() {
  // Comes before the raycasts, so they test this frame's rectangles.
  LayoutAll();
  const bool down = Input::GetMouseButtonDown(0), up = Input::GetMouseButtonUp(0);
  if (!down && !up && !tracking_) return;
  const Vec2 p = Input::mousePosition();
  auto objectAt = [&](Vec2 q) -> GameObject* {
    Graphic* g = Raycast(q);
    return g ? &g->gameObject() : nullptr;
  };
  PointerEventData e;
  e.position = p;
  if (down) {
    GameObject* target = objectAt(p);
    pressed_ = target;
    hovered_ = target;
    pressPosition_ = p;
    tracking_ = true;
    e.pressPosition = p;
    e.pressed = target;
    Send(target, Down, e);
  }
  e.pressPosition = pressPosition_;
  e.pressed = pressed_;
  // Sliding off the object the pointer was over.
  GameObject* now = objectAt(p);
  if (GameObject* was = hovered_.Get(); was && was != now) {
    // Cleared before the hooks run, so Exit goes out once per departure.
    hovered_ = nullptr;
    Send(was, Exit, e);
  }
  // Only the pressed object can be hovered again: sliding from A to B and back gives A one Exit,
  // then another on release.
  if (!hovered_ && now == pressed_.Get()) hovered_ = now;
  if (up) {
    // The pressed object gets Up even if the pointer has left it. A press and release within one
    // frame passes through both branches, so Down still comes before Up.
    Send(pressed_.Get(), Up, e);
    // A lifted finger leaves whatever it was over.
    if (GameObject* was = hovered_.Get()) Send(was, Exit, e);
    pressed_ = nullptr;
    hovered_ = nullptr;
    tracking_ = false;
  }
}

void CanvasModule::OnSceneUnload(Scene&) {
  pressed_ = nullptr;
  hovered_ = nullptr;
  tracking_ = false;
}

}  // namespace cw
