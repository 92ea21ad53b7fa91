#pragma once
// Draws a RenderFrame with OpenGL ES 3.0 into the current context's default framebuffer.
// Passes, in order: the sun's shadow map (GlSunShadow), the sky, opaque meshes (nearest batches
// first), transparent meshes from far to near, blob shadows where the sun's are not drawn, the
// post-processing pass (when the frame has a profile the scene is drawn to a texture first), the
// screen mask, the text overlay.
// Built-in mesh programs: "lit", "unlit", and "outline", an inverted hull pushed out by the
// material's "_OutlineWidth" (world units) for rims around selected objects; its material
// culls front faces and is usually transparent, so the rim can fade.
// Draws combine: many copies of one mesh + material are one instanced call; small meshes whose
// materials differ only in colour go into the dynamic batch's stream, one call per shared draw
// state (among transparent ones, only neighbours in the far-to-near order join).
#include <GLES3/gl3.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/FrameStats.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/gl/GlDynamicBatch.h"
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
  // Copies of a mesh from `first` in instances_, or (mesh null) a stretch of the dynamic batch's
  // indices drawn with the state `material` shares with the others in it.
  struct Batch {
    const Mesh* mesh;
    const Material* material;
    size_t first;
    GLsizei count;
    float depth;  // of its nearest item along the view (opaque ones)
  };
  // Materials whose programs colour as "lit" does (the main colour times the vertex colour where
  // asked), so that the colour can travel in the vertices.
  static bool ColorFoldsIntoVertices(const Material& m);
  // Equal in everything the stream's draw call cannot vary: program, culling, float properties.
  static bool SameDrawState(const Material& a, const Material& b);
  GlProgram* ProgramFor(const std::string& shader);
  GlProgram* LoadProgram(const std::string& name, const std::string& vertexFile, const std::string& fragmentFile,
                         std::string& error);
  // `colorInVertices`: the material's colour is already in the vertices (the dynamic batch).
  void UseMaterial(const Material& m, const RenderFrame& f, bool colorInVertices = false);
  // Batches of `items`: opaque ones sorted by draw state, transparent ones in the order drawn.
  void Collect(const std::vector<const DrawItem*>& items, bool opaque, const RenderFrame& f, std::vector<Batch>& out);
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
  GlDynamicBatch stream_;
  bool sunDrawn_ = false;  // this frame's shadow map is in use
  std::shared_ptr<Mesh> shadowQuad_;
  GLuint instanceBuffer_ = 0, emptyVao_ = 0, overlayVao_ = 0, overlayBuffer_ = 0;
  GLuint targetFbo_ = 0, targetColor_ = 0, targetDepth_ = 0;
  int targetWidth_ = 0, targetHeight_ = 0;
  uint64_t frame_ = 0;
  std::vector<float> instances_;  // 16 floats per instance, column-major
  // Kept from frame to frame for their room.
  std::vector<const DrawItem*> opaque_, transparent_;
  std::vector<Batch> opaqueBatches_, transparentBatches_, shadowBatch_;
  std::vector<std::pair<float, const DrawItem*>> streamed_;  // depth along the view, item
  GlProgram* currentProgram_ = nullptr;
  const Material* currentMaterial_ = nullptr;
  bool currentColorInVertices_ = false;
};

}  // namespace cw
