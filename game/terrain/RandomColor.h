#pragma once
// Gives a pooled prop one of its authored materials, chosen at random when it is created and at
// every hand-out, and lends the mesh combiner a random one of their colours.
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/core/IPool.h"

namespace cw {

class Material;
class MeshRenderer;

class RandomColor : public Component, public IPool {
 public:
  std::vector<std::shared_ptr<Material>> materials;
  bool rendererCatched = false;
  Ref<MeshRenderer> renderer;

  // The main colour of a random one of `materials` (a draw of its own); with none, the colour of
  // the renderer's material, and white without a renderer.
  Color GetRandomColor();

  void OnTakeFromPool() override;
  void Awake() override;
  static void Describe(TypeBuilder<RandomColor>& d);

 private:
  MeshRenderer* GetRenderer();
  void Apply();
};

}  // namespace cw
