/*
 * Keeps the list of enabled canvases, orders those of the active scene for drawing and hit tests,
 * and computes the scale between screen and canvas pixels. Enabling adds a canvas and disabling
 * removes it, and the list's order breaks ties between equal sorting orders. Neither scale nor
 * order is cached, so both follow a change of the screen or of a field at the next call.
 */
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
  // Keeps zero sizes out of the logarithms below and out of the divisions by the scale.
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || w <= 0 || h <= 0) return 1;
  const float m = Clamp01(matchWidthOrHeight);
  // Blending logarithms makes opposite ratios cancel: twice the reference width and half its
  // height at 0.5 give 2^(1 + (-1 - 1) * 0.5) = 1, where a plain average would give 1.25.
  const float lw = std::log2(w / referenceResolution.x), lh = std::log2(h / referenceResolution.y);
  return std::exp2(lw + (lh - lw) * m);
}

Vec2 Canvas::size() const {
  return Vec2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())) / scaleFactor();
}

std::vector<Canvas*> Canvas::ActiveCanvases() {
  std::vector<Canvas*> out;
  ActiveCanvases(out);
  return out;
}

void Canvas::ActiveCanvases(std::vector<Canvas*>& out) {
  out.clear();
  const Scene* scene = Scene::Active();
  if (!scene) return;
  for (Canvas* c : canvases.items())
    if (&c->scene() == scene) out.push_back(c);
  // Stable without the room std::stable_sort takes: an insertion sort of a handful of canvases.
  for (size_t i = 1; i < out.size(); ++i)
    for (size_t j = i; j > 0 && out[j]->sortingOrder < out[j - 1]->sortingOrder; --j) std::swap(out[j], out[j - 1]);
}

Canvas* Canvas::main() {
  // The first by sorting order, the earlier enabled of equal ones: what a stable sort puts first.
  const Scene* scene = Scene::Active();
  if (!scene) return nullptr;
  Canvas* best = nullptr;
  for (Canvas* c : canvases.items())
    if (&c->scene() == scene && (!best || c->sortingOrder < best->sortingOrder)) best = c;
  return best;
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
