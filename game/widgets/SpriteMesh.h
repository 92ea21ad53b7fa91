#pragma once
// Draws a sprite flat in the world: builds, for the MeshFilter on its object, a mesh of the
// sprite's opaque pixels (one quad per run of equal pixels in a row, coloured per vertex) in the
// object's x-y plane, centred on it, facing -z. The renderer's material colour then tints and
// fades the whole picture, as a sprite renderer's colour would.
#include <memory>

#include "engine/scene/Component.h"

namespace cw {

class Mesh;
class Sprite;

class SpriteMesh : public Component {
 public:
  std::shared_ptr<const Sprite> sprite;
  float pixelSize = 0.05f;    // world units per pixel
  float alphaCutoff = 0.5f;   // pixels at least this opaque are drawn

  static std::shared_ptr<Mesh> Build(const Sprite& sprite, float pixelSize, float alphaCutoff);

  void Awake() override;
  static void Describe(TypeBuilder<SpriteMesh>& d);
};

}  // namespace cw
