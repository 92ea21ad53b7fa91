#pragma once
// Draws the mesh of the MeshFilter on the same object with a material. Culling sets
// isVisible() every frame (also without a GPU): true while any part of the renderer's bounds is
// inside the main camera's view.
#include <cstddef>
#include <memory>

#include "engine/render/Bounds.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace cw {

class MeshFilter;
class Mesh;

class MeshRenderer : public Component {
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
  ~MeshRenderer() override;

  static void Describe(TypeBuilder<MeshRenderer>& d);

  // Every enabled renderer of every scene, for culling.
  static const std::vector<MeshRenderer*>& enabledRenderers();

 private:
  friend class RenderModule;
  void Unlist();

  Ref<MeshFilter> filter_;
  bool ownMaterial_ = false;
  bool visible_ = false;
  size_t listIndex_ = static_cast<size_t>(-1);
};

}  // namespace cw
