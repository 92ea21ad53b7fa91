/*
 * Links an object's mesh and material to culling. While enabled and not dormant, the renderer is
 * listed in the CullGrid and watches its object, so that moves and mesh changes are reported to
 * the grid. OnEnable and Unlist are the two ends of that listing, and listed_ keeps them paired.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/data/Describe.h"
#include "engine/render/CullGrid.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace cw {


Material& MeshRenderer::material() {
  if (!ownMaterial_) {
    // The copy replaces sharedMaterial on this renderer only; other users keep the old one.
    sharedMaterial = sharedMaterial ? std::make_shared<Material>(*sharedMaterial) : std::make_shared<Material>();
    ownMaterial_ = true;
  }
  return *sharedMaterial;
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> m) {
  sharedMaterial = std::move(m);
  ownMaterial_ = false;
}

Mesh* MeshRenderer::currentMesh() {
  MeshFilter* f = filter_.Get();
  // The remembered filter is looked up again when it is gone or belongs to another object.
  if (f == nullptr || &f->gameObject() != &gameObject()) {
    f = gameObject().GetComponent<MeshFilter>();
    filter_ = f;
  }
  return f != nullptr ? f->sharedMesh().get() : nullptr;
}

Bounds MeshRenderer::bounds() {
  const Mesh* m = currentMesh();
  if (m == nullptr) return Bounds(transform().position(), Vec3(0.0f));
  return m->bounds().Transformed(transform().localToWorld());
}

void MeshRenderer::OnEnable() {
  // Far from play (dormant) it cannot be seen: it is not culled until it wakes.
  if (listed_ || gameObject().dormant()) return;
  listed_ = true;
  watched_ = gameObject().AddWatcher(this);
  CullGrid::Renderers().Add(*this);
}

void MeshRenderer::OnDormancyChanged() {
  if (gameObject().dormant()) {
    Unlist();
    // Culling no longer updates an unlisted renderer, so the flag is cleared by hand.
    visible_ = false;
  } else if (isActiveAndEnabled()) {
    OnEnable();
  }
}

void MeshRenderer::OnDisable() {
  Unlist();
  visible_ = false;
}

MeshRenderer::~MeshRenderer() { Unlist(); }

void MeshRenderer::Unlist() {
  // Makes repeated calls harmless: the destructor may run after OnDisable has already unlisted it.
  if (!listed_) return;
  listed_ = false;
  if (watched_) gameObject().RemoveWatcher(this);
  watched_ = false;
  CullGrid::Renderers().Remove(*this);
}

void MeshRenderer::ObjectChanged(GameObject&) {
  if (listed_) CullGrid::Renderers().Changed(*this);
}

void MeshRenderer::MeshChanged() {
  if (listed_) CullGrid::Renderers().Changed(*this);
}

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& d) {
  d.Field("material", &MeshRenderer::sharedMaterial).Field("castShadows", &MeshRenderer::castShadows);
}

CW_REGISTER_COMPONENT(MeshRenderer);

}  // namespace cw
