#pragma once
// Draws the mesh of the MeshFilter on the same object with a material. Culling sets
// isVisible() every frame (also without a GPU): true while any part of the renderer's bounds is
// inside the main camera's view.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/render/Bounds.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"

namespace cw {

class MeshFilter;
class Mesh;

class MeshRenderer : public Component, public GameObject::Watcher {
 public:
  std::shared_ptr<Material> sharedMaterial;  // authored as "material"; changing it changes every user
  // A soft blob shadow on the ground below where the sun's shadow map is not drawn (the map takes
  // every opaque lit thing in view as a caster).
  bool castShadows = false;

  // This renderer's own material: a copy of the shared one made on first use, and from then on
  // what sharedMaterial holds.
  Material& material();
  void SetSharedMaterial(std::shared_ptr<Material> m);

  bool isVisible() const { return visible_; }
  // World-space box of the mesh; empty (zero size at the object) without a mesh.
  Bounds bounds();
  // The mesh drawn, or null.
  Mesh* currentMesh();

  void OnEnable() override;
  void OnDisable() override;
  void OnDormancyChanged() override;
  ~MeshRenderer() override;
  // Its object moved: culling tests it anew.
  void ObjectChanged(GameObject& object) override;
  // The mesh holder on its object changed its mesh.
  void MeshChanged();

  static void Describe(TypeBuilder<MeshRenderer>& d);

  // How many times culling has looked at this renderer (for tests of what culling skips).
  uint64_t cullVisits() const { return cullVisits_; }

 private:
  friend class CullGrid;
  void Unlist();

  Ref<MeshFilter> filter_;
  bool ownMaterial_ = false;
  bool visible_ = false;
  bool listed_ = false;
  bool watched_ = false;  // told when its object moves (else tested every frame)
  // Its place in culling (CullGrid), and what that place was judged by.
  int32_t cullPlace_ = INT32_MIN;
  int32_t cullColumn_ = 0;
  size_t cullSlot_ = 0;                                     // in the moving or the deep list
  MeshRenderer *cullPrev_ = nullptr, *cullNext_ = nullptr;  // in its cell
  Bounds cullBox_;
  const Mesh* cullMesh_ = nullptr;
  uint64_t cullVersion_ = 0;
  uint64_t changedAt_ = 0;
  uint64_t cullVisits_ = 0;
};

}  // namespace cw
