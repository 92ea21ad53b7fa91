#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/core/Screen.h"
#include "engine/data/Describe.h"
#include "engine/scene/CreationOrder.h"
#include "engine/scene/EnabledList.h"
#include "engine/scene/Scene.h"
#include "engine/ui/CanvasModule.h"
#include "engine/ui/RectTransform.h"

namespace cw {

namespace {
EnabledList<Canvas> canvases;
}

float Canvas::scaleFactor() const {
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || w <= 0 || h <= 0) return 1;
  const float m = Clamp01(matchWidthOrHeight);
  const float lw = std::log2(w / referenceResolution.x), lh = std::log2(h / referenceResolution.y);
  return std::exp2(lw + (lh - lw) * m);
}

Vec2 Canvas::size() const {
  return Vec2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())) / scaleFactor();
}

std::vector<Canvas*> Canvas::ActiveCanvases() {
  std::vector<Canvas*> out;
  const Scene* scene = Scene::Active();
  if (!scene) return out;
  for (Canvas* c : canvases.items())
    if (&c->scene() == scene) out.push_back(c);
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

Canvas* Canvas::main() {
  auto all = ActiveCanvases();
  return all.empty() ? nullptr : all.front();
}

void Canvas::Awake() {
  if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
}

void Canvas::OnEnable() { canvases.Add(this); }
void Canvas::OnDisable() { canvases.Remove(this); }

void Canvas::Describe(TypeBuilder<Canvas>& d) {
  d.Order(CreationOrder::kCanvas);
  d.Field("referenceResolution", &Canvas::referenceResolution)
      .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .Field("sortingOrder", &Canvas::sortingOrder);
}

CW_REGISTER_COMPONENT(Canvas);

}  // namespace cw
