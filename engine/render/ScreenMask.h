#pragma once
// The full-screen mask drawn over everything else (before the debug overlay). The game sets its
// material; the material's shader reads "_Scale", "_Aspect", "_OffsetX" and "_OffsetY" (see
// assets/shaders/screen_mask.frag) and its colour is the mask's colour. No material: no mask.
#include <memory>

#include "engine/render/Material.h"

namespace cw {

class ScreenMask {
 public:
  static void SetMaterial(std::shared_ptr<Material> material) { material_ = std::move(material); }
  static const std::shared_ptr<Material>& material() { return material_; }

 private:
  static inline std::shared_ptr<Material> material_;
};

}  // namespace cw
