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

// The sky, the haze of distance and the sun's shadow map.
struct FrameAtmosphere {
  // Alpha 0: the frame's background colour. The horizon's colour is also the fog's.
  Color skyTop{0, 0, 0, 0};
  Color skyHorizon{0, 0, 0, 0};
  float fogStart = 0, fogEnd = 0;  // distances from the camera; no fog unless end > start
  Color rimColor{0, 0, 0, 1};      // light on the edges of lit things seen side-on (the night's)
  // Without the sun's shadows (or when the device cannot make a depth map) the blobs are drawn.
  bool sunShadows = true;
  float sunShadowStrength = 0.65f;  // share of the direct light a shadow takes away
  float shadowDistance = 60.0f;     // how far along the view the map reaches
  float casterHeight = 8.0f;        // how high above the road casters are taken in
};

struct RenderFrame {
  CameraView camera;
  Color background{0.45f, 0.7f, 0.95f, 1.0f};
  Vec3 lightDirection{0.3f, -1.0f, 0.5f};  // the way light travels
  Color lightColor{1, 1, 1, 1};            // times intensity
  Color ambient{0.4f, 0.4f, 0.45f, 1};     // times intensity
  float shadowPlaneHeight = 0.0f;          // blob shadows lie on y = this height
  float shadowStrength = 0.35f;
  FrameAtmosphere atmosphere;
  std::vector<DrawItem> items;             // visible ones only
  const PostProcessProfile* post = nullptr;
  const Material* screenMask = nullptr;
  bool instancing = true;                  // draws combine (see GlBackend); false: one call per item
  std::string overlayText;                 // drawn top-left when not empty
  std::vector<RenderOverlay*> overlays;    // drawn last, in order
};

}  // namespace cw
