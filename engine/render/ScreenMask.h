#pragma once
// The full-screen mask drawn over everything else (before the debug overlay). The game sets its
// material; the material's shader reads "_Scale", "_Aspect", "_OffsetX" and "_OffsetY" (see
// assets/shaders/screen_mask.frag) and its colour is the mask's colour. No material, or a mask
// its owner calls fully open: no mask pass.
#include <memory>

#include "engine/render/Material.h"

namespace cw {

class ScreenMask {
 public:
  static void SetMaterial(std::shared_ptr<Material> material) { material_ = std::move(material); }
  static const std::shared_ptr<Material>& material() { return material_; }
  static void SetFullyOpen(bool open) { fullyOpen_ = open; }
  static bool fullyOpen() { return fullyOpen_; }
  // What the frame draws: nothing while fully open.
  static const Material* drawn() { return fullyOpen_ ? nullptr : material_.get(); }

 private:
  static inline std::shared_ptr<Material> material_;
  static inline bool fullyOpen_ = false;
};

}  // namespace cw
