#pragma once
// The sun's shadow map: one depth texture, drawn before the scene from the frame's casters in one
// call. Casters are the opaque lit things in view that the map's box holds, neither tiny (their
// shadow would be a speck) nor the size of a ground tile (the ground receives, it does not cast);
// their triangles are carried into world space on the CPU and drawn as one mesh. Receivers sample
// the map through "u_shadowMap" with the matrix and sizes Bind gives them.
#include <GLES3/gl3.h>

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/FrameStats.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/SunShadowFit.h"

namespace cw {

class GlProgram;

class GlSunShadow {
 public:
  static constexpr int kMapSize = 1024;
  static constexpr float kTinyCaster = 0.12f;  // largest half-size below which nothing is cast
  static constexpr float kHugeCaster = 12.0f;  // largest half-size above which nothing is cast

  GlSunShadow() = default;
  ~GlSunShadow();
  GlSunShadow(const GlSunShadow&) = delete;
  GlSunShadow& operator=(const GlSunShadow&) = delete;

  // False when the device cannot render depth into a texture (the blobs stand in then).
  bool Init();
  bool ready() const { return ready_; }
  // Fits the map to the frame's view and draws its casters into it; false when the frame asks for
  // no sun shadows or the device has none. Leaves the map's framebuffer bound.
  bool Draw(const RenderFrame& f, GlProgram& depthProgram, FrameStats& stats);
  // Binds the map to texture unit `unit`.
  void BindTexture(GLenum unit) const;
  const SunShadowFit& fit() const { return fit_; }
  // Casters drawn in the last map.
  int casters() const { return casters_; }

 private:
  bool ready_ = false;
  GLuint fbo_ = 0, depth_ = 0, vao_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0;
  SunShadowFit fit_;
  int casters_ = 0;
  std::vector<Vec3> vertices_;
  std::vector<uint32_t> indices_;
};

}  // namespace cw
