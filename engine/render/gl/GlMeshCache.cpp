/*
 * Builds a vertex array and buffers for a mesh when it is first asked for, and hands the same ones
 * back, refilled when the mesh's version changes. Get stamps the entry with the caller's frame
 * number and EvictUnused measures age from that stamp, so both need the same counter. Freeing
 * makes GL calls, so eviction and destruction need the context current.
 */
#include "engine/render/gl/GlMeshCache.h"

#include <cstring>
#include <vector>

#include "engine/render/Mesh.h"

namespace cw {

namespace {
struct Vertex {
  float position[3];
  float normal[3];
  uint8_t color[4];
  float uv[2];
};
static_assert(sizeof(Vertex) == 36);

void* Offset(size_t bytes) { return reinterpret_cast<void*>(bytes); }  // GL's buffer offsets are pointers
}  // namespace

// Adding a half rounds to nearest before the cast cuts the fraction: 0.5 gives 128, and 1.7 is
// clamped and gives 255.
uint8_t GlMeshCache::ColorByte(float v) { return static_cast<uint8_t>(glm::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

GlMeshCache::~GlMeshCache() {
  for (auto& [id, m] : meshes_) Free(m);
}

void GlMeshCache::Free(GlMesh& m) {
  glDeleteVertexArrays(1, &m.vao);
  glDeleteBuffers(1, &m.vertexBuffer);
  glDeleteBuffers(1, &m.indexBuffer);
  m = GlMesh();
}

// The pointer stays valid across later calls, since the map does not move its elements, until
// EvictUnused erases the entry.
const GlMesh* GlMeshCache::Get(const Mesh& mesh, uint64_t frame, GLuint instanceBuffer) {
  if (mesh.triangles().empty()) return nullptr;
  GlMesh& g = meshes_[mesh.id()];
  g.lastUsed = frame;
  // A fresh entry has version 0, which alone could pass for a match, so the vertex array is tested
  // as well.
  if (g.vao != 0 && g.version == mesh.version()) return &g;

  if (g.vao == 0) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vertexBuffer);
    glGenBuffers(1, &g.indexBuffer);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vertexBuffer);
    PointMeshAttributes<Vertex>(GL_UNSIGNED_BYTE);
    // Recorded only when the vertex array is made; a different `instanceBuffer` passed later does
    // not repoint it.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    for (GLuint col = 0; col < 4; ++col) {
      glEnableVertexAttribArray(kAttribModel + col);
      glVertexAttribPointer(kAttribModel + col, 4, GL_FLOAT, GL_FALSE, sizeof(float) * 16, Offset(sizeof(float) * 4 * col));
      glVertexAttribDivisor(kAttribModel + col, 1);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indexBuffer);  // recorded in the vertex array
  } else {
    glBindVertexArray(g.vao);
  }

  const auto& pos = mesh.vertices();
  const auto& nor = mesh.normals();
  const auto& col = mesh.colors();
  const auto& uv = mesh.uv();
  // A mesh built without normals still gets lit sensibly.
  Mesh withNormals;
  const std::vector<Vec3>* normals = &nor;
  if (nor.size() != pos.size()) {
    withNormals.SetVertices(pos);
    withNormals.SetTriangles(mesh.triangles());
    withNormals.RecalculateNormals();
    // This points into withNormals, which therefore has to outlive the copy loop below.
    normals = &withNormals.normals();
  }
  std::vector<Vertex> data(pos.size());
  for (size_t i = 0; i < pos.size(); ++i) {
    Vertex& v = data[i];
    std::memcpy(v.position, &pos[i], sizeof(v.position));
    std::memcpy(v.normal, &(*normals)[i], sizeof(v.normal));
    const Color c = col.size() == pos.size() ? col[i] : Color(1, 1, 1, 1);
    v.color[0] = ColorByte(c.r);
    v.color[1] = ColorByte(c.g);
    v.color[2] = ColorByte(c.b);
    v.color[3] = ColorByte(c.a);
    v.uv[0] = uv.size() == pos.size() ? uv[i].x : 0.0f;
    v.uv[1] = uv.size() == pos.size() ? uv[i].y : 0.0f;
  }
  glBindBuffer(GL_ARRAY_BUFFER, g.vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(Vertex)), data.data(), GL_STATIC_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.triangles().size() * sizeof(uint32_t)),
               mesh.triangles().data(), GL_STATIC_DRAW);
  g.indexCount = static_cast<GLsizei>(mesh.triangles().size());
  g.version = mesh.version();
  return &g;
}

void GlMeshCache::EvictUnused(uint64_t frame, uint64_t maxAge) {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    // With maxAge 10, an entry stamped 90 stays at frame 100 and goes at 101. The subtraction is
    // unsigned, so a frame below the stamp would wrap to a huge age.
    if (frame - it->second.lastUsed > maxAge) {
      Free(it->second);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace cw
