#pragma once
// Small meshes drawn together: their vertices carried into world space on the CPU, the material's
// colour folded into each vertex's colour, all into one stream buffer uploaded once a frame. Any
// stretch of appended meshes is then one draw call; the mesh programs see an identity model
// matrix, so they shade exactly as they would the meshes one by one.
#include <GLES3/gl3.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace cw {

class Mesh;

class GlDynamicBatch {
 public:
  // Bigger meshes, and copies of one mesh with more vertices in all, cost more to carry each
  // frame than their own draw call: they stay instanced.
  static constexpr int kMaxVertices = 1024;
  static constexpr size_t kMaxCopyVertices = 4096;

  GlDynamicBatch() = default;
  ~GlDynamicBatch();
  GlDynamicBatch(const GlDynamicBatch&) = delete;
  GlDynamicBatch& operator=(const GlDynamicBatch&) = delete;

  void Init();
  // `copies` of the mesh are worth carrying, and it has its own normals (the cache makes missing
  // ones; the stream does not).
  static bool Fits(const Mesh& mesh, size_t copies);
  void Clear();
  // The mesh's triangles carried by `model`, coloured `color` times its vertex colours when
  // `meshColors` (else `color` alone).
  void Append(const Mesh& mesh, const Mat4& model, const Color& color, bool meshColors);
  size_t indexCount() const { return indices_.size(); }
  void Upload();
  // Draws `count` indices of the stream from `firstIndex`.
  void Draw(size_t firstIndex, GLsizei count) const;

 private:
  struct Vertex {
    float position[3];
    float normal[3];
    float color[4];
    float uv[2];
  };
  GLuint vao_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0;
  std::vector<Vertex> vertices_;
  std::vector<uint32_t> indices_;
};

}  // namespace cw
