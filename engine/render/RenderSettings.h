#pragma once
// Scene-wide lighting values that code sets at run time (day and night).
#include "engine/core/Math.h"
#include "engine/render/RenderFrame.h"

namespace cw {

class RenderSettings {
 public:
  static inline float ambientIntensity = 1.0f;
  static inline Color ambientColor{0.42f, 0.42f, 0.48f, 1.0f};
  // Blob shadows lie on this height (the road's surface).
  static inline float shadowPlaneHeight = 0.0f;
  static inline float shadowStrength = 0.35f;
  // The sky, fog, rim light and sun shadows.
  static inline FrameAtmosphere atmosphere;
};

}  // namespace cw
