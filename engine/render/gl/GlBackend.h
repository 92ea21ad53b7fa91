#pragma once
// Draws a RenderFrame with OpenGL ES 3.0 into the current context's default framebuffer.
// Passes, in order: the sun's shadow map (GlSunShadow), the sky, opaque meshes (identical mesh +
// material drawn as one instanced call), transparent meshes from far to near, blob shadows where
// the sun's are not drawn, the post-processing pass (when the frame
// has a profile the scene is drawn to a texture first), the screen mask, the text overlay.
// Built-in mesh programs: "lit", "unlit", and "outline", an inverted hull pushed out by the
// material's "_OutlineWidth" (world units) for rims around selected objects; its material
// culls front faces and is usually transparent, so the rim can fade.
#include <GLES3/gl3.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/FrameStats.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/gl/GlMeshCache.h"
#include "engine/render/gl/GlProgram.h"
#include "engine/render/gl/GlSunShadow.h"

namespace cw {

class GlBackend {
 public:
  GlBackend();
  ~GlBackend();
  GlBackend(const GlBackend&) = delete;
  GlBackend& operator=(const GlBackend&) = delete;

  // Needs a current context; loads the built-in programs from `shaderDir`.
  bool Init(const std::string& shaderDir, std::string& error);
  FrameStats Draw(const RenderFrame& frame, int width, int height);
  // The default framebuffer as RGBA rows from the top.
  std::vector<uint8_t> ReadPixels(int width, int height) const;
  size_t cachedMeshes() const { return meshes_.size(); }

 private:
  struct Batch {
    const Mesh* mesh;
    const Material* material;
    size_t first;  // index into instances_
    GLsizei count;
  };
  GlProgram* ProgramFor(const std::string& shader);
  GlProgram* LoadProgram(const std::string& name, const std::string& vertexFile, const std::string& fragmentFile,
                         std::string& error);
  void UseMaterial(const Material& m, const RenderFrame& f);
  void DrawBatches(const std::vector<Batch>& batches, const RenderFrame& f, bool instanced, FrameStats& stats);
  void DrawShadows(const RenderFrame& f, FrameStats& stats);
  void DrawSky(const RenderFrame& f, FrameStats& stats);
  void DrawPost(const RenderFrame& f, FrameStats& stats);
  void DrawFullScreen(GlProgram& p, const Material& m, FrameStats& stats);
  void DrawOverlay(const std::string& text, int width, int height, FrameStats& stats);
  void EnsureTarget(int width, int height);
  void UploadInstances();

  std::string shaderDir_;
  std::map<std::string, std::unique_ptr<GlProgram>, std::less<>> programs_;
  std::map<std::string, bool, std::less<>> reportedMissing_;
  GlMeshCache meshes_;
  GlSunShadow sun_;
  bool sunDrawn_ = false;  // this frame's shadow map is in use
  std::shared_ptr<Mesh> shadowQuad_;
  GLuint instanceBuffer_ = 0, emptyVao_ = 0, overlayVao_ = 0, overlayBuffer_ = 0;
  GLuint targetFbo_ = 0, targetColor_ = 0, targetDepth_ = 0;
  int targetWidth_ = 0, targetHeight_ = 0;
  uint64_t frame_ = 0;
  std::vector<float> instances_;  // 16 floats per instance, column-major
  GlProgram* currentProgram_ = nullptr;
  const Material* currentMaterial_ = nullptr;
};

}  // namespace cw
