#pragma once
// Everything the drawing backend needs for one frame, gathered from the scene by the render
// module (or built by hand in tests and benchmarks). Holds plain pointers valid for that frame.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/CameraView.h"

namespace cw {

class Mesh;
class Material;
class PostProcessProfile;
class RenderOverlay;

struct DrawItem {
  const Mesh* mesh = nullptr;
  const Material* material = nullptr;
  Mat4 model{1.0f};
  bool castShadow = false;  // draws a blob shadow on the ground plane below it
};

struct RenderFrame {
  CameraView camera;
  Color background{0.45f, 0.7f, 0.95f, 1.0f};
  Vec3 lightDirection{0.3f, -1.0f, 0.5f};  // the way light travels
  Color lightColor{1, 1, 1, 1};            // times intensity
  Color ambient{0.4f, 0.4f, 0.45f, 1};     // times intensity
  float shadowPlaneHeight = 0.0f;          // blob shadows lie on y = this height
  float shadowStrength = 0.35f;
  std::vector<DrawItem> items;             // visible ones only
  const PostProcessProfile* post = nullptr;
  const Material* screenMask = nullptr;
  bool instancing = true;
  std::string overlayText;                 // drawn top-left when not empty
  std::vector<RenderOverlay*> overlays;    // drawn last, in order
};

}  // namespace cw
