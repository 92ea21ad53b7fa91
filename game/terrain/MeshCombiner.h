#pragma once
// Merges the meshes of an object's hierarchy into one mesh on the object itself, so a group of
// pieces draws as one mesh with one material. Each piece's colour goes into the merged mesh as
// vertex colour: a random colour of its RandomColor when it has one, else the colour it is drawn
// with (its material's, times its own vertex colours where the material shows them). The pieces
// keep their objects but lose their mesh holders and renderers.
#include <memory>

#include "engine/scene/Component.h"

namespace cw {

class Material;
class Mesh;

class MeshCombiner : public Component {
 public:
  // Merges with the shared vertex-colour material.
  void Combine();
  // Merges and draws the result with `finalMaterial` (null: the shared vertex-colour material).
  std::shared_ptr<Mesh> Combine(std::shared_ptr<Material> finalMaterial);

  // Lit, showing vertex colours: what a merged mesh is drawn with unless told otherwise.
  static const std::shared_ptr<Material>& VertexColorMaterial();

  static void Describe(TypeBuilder<MeshCombiner>& d);
};

}  // namespace cw
