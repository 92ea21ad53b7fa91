#pragma once
// Full-screen colour look applied after the scene is drawn. Neutral values change nothing.
//
// Asset file (JSON, comments allowed; every key optional):
//   { "tint": [r, g, b, a], "saturation": 1.0, "contrast": 1.0, "brightness": 1.0,
//     "vignette": 0.0, "vignetteSmoothness": 0.5, "vignetteColor": [r, g, b, a] }
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace cw {

class AssetSource;

class PostProcessProfile {
 public:
  std::string name;
  Color tint{1, 1, 1, 1};     // multiplies the picture
  float saturation = 1.0f;    // 0 grey, 1 unchanged, above 1 more vivid
  float contrast = 1.0f;      // around mid grey; 1 unchanged
  float brightness = 1.0f;    // multiplier
  float vignette = 0.0f;      // 0 none, 1 corners fully vignetteColor
  float vignetteSmoothness = 0.5f;
  Color vignetteColor{0, 0, 0, 1};

  // Asset loading; throws DataError naming the file, the place in it and what was expected.
  static std::shared_ptr<PostProcessProfile> LoadAsset(AssetSource& source);
};

}  // namespace cw
