/*
 * Puts a random material on the renderer at creation and at each hand-out. GetRandomColor draws
 * separately, so its colour need not match the material being shown.
 */
#include "game/terrain/RandomColor.h"

#include "engine/core/Random.h"
#include "engine/data/Describe.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "game/core/ExtensionMethods.h"

namespace cw {

void RandomColor::Awake() { Apply(); }

void RandomColor::OnTakeFromPool() { Apply(); }

MeshRenderer* RandomColor::GetRenderer() {
  // The flag, not the pointer, marks the search as done: an object without a renderer is not
  // searched again, and one added later is not picked up.
  if (!rendererCatched) {
    renderer = GetComponent<MeshRenderer>();
    rendererCatched = true;
  }
  return renderer.Get();  // null once a combine has taken it away
}

void RandomColor::Apply() {
  if (materials.empty()) return;
  std::shared_ptr<Material> pick = ExtensionMethods::Random(materials);
  if (MeshRenderer* r = GetRenderer(); r && pick) r->SetSharedMaterial(std::move(pick));
}

Color RandomColor::GetRandomColor() {
  // A null entry in the list falls through to the renderer's own material.
  if (!materials.empty())
    if (const auto& m = ExtensionMethods::Random(materials)) return m->color();
  MeshRenderer* r = GetRenderer();
  return r && r->sharedMaterial ? r->sharedMaterial->color() : Color(1, 1, 1, 1);
}

void RandomColor::Describe(TypeBuilder<RandomColor>& d) { d.Field("materials", &RandomColor::materials); }

CW_REGISTER_COMPONENT(RandomColor);

}  // namespace cw
