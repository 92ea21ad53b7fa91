#pragma once
// GPU copies of meshes, keyed by mesh id and re-uploaded when the mesh's version changes.
// Entries unused for a while are freed, so meshes made and dropped at run time do not pile up.
#include <GLES3/gl3.h>

#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace cw {

class Mesh;

// Vertex layout shared by every mesh program.
enum GlAttrib : GLuint { kAttribPosition = 0, kAttribNormal = 1, kAttribColor = 2, kAttribUv = 3, kAttribModel = 4 };

// Points the bound vertex array's position, normal, colour and uv attributes into the bound array
// buffer of vertices `V` (three floats, three floats, four colour channels of `colorType`, two floats).
template <class V>
void PointMeshAttributes(GLenum colorType) {
  const auto at = [](size_t bytes) { return reinterpret_cast<void*>(bytes); };  // GL's buffer offsets are pointers
  const GLboolean normalized = colorType == GL_FLOAT ? GL_FALSE : GL_TRUE;
  glEnableVertexAttribArray(kAttribPosition);
  glVertexAttribPointer(kAttribPosition, 3, GL_FLOAT, GL_FALSE, sizeof(V), at(offsetof(V, position)));
  glEnableVertexAttribArray(kAttribNormal);
  glVertexAttribPointer(kAttribNormal, 3, GL_FLOAT, GL_FALSE, sizeof(V), at(offsetof(V, normal)));
  glEnableVertexAttribArray(kAttribColor);
  glVertexAttribPointer(kAttribColor, 4, colorType, normalized, sizeof(V), at(offsetof(V, color)));
  glEnableVertexAttribArray(kAttribUv);
  glVertexAttribPointer(kAttribUv, 2, GL_FLOAT, GL_FALSE, sizeof(V), at(offsetof(V, uv)));
}

struct GlMesh {
  GLuint vao = 0, vertexBuffer = 0, indexBuffer = 0;
  GLsizei indexCount = 0;
  uint64_t version = 0;
  uint64_t lastUsed = 0;
};

class GlMeshCache {
 public:
  GlMeshCache() = default;
  ~GlMeshCache();
  GlMeshCache(const GlMeshCache&) = delete;
  GlMeshCache& operator=(const GlMeshCache&) = delete;

  // The uploaded mesh, or null for one without triangles. `instanceBuffer` is bound to the
  // per-instance matrix attributes of a new vertex array.
  const GlMesh* Get(const Mesh& mesh, uint64_t frame, GLuint instanceBuffer);
  void EvictUnused(uint64_t frame, uint64_t maxAge);
  size_t size() const { return meshes_.size(); }
  // A colour channel as the vertex buffers hold it.
  static uint8_t ColorByte(float v);

 private:
  static void Free(GlMesh& m);
  std::unordered_map<uint64_t, GlMesh> meshes_;
};

}  // namespace cw
