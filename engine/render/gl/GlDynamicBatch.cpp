/*
 * Gathers small meshes into two CPU arrays and streams them to the GPU to be drawn by index range.
 * After one Init, a frame runs Clear, Append for each mesh, one Upload, then Draw. Reading
 * indexCount before and after a run of Append calls gives the range to pass to Draw.
 */
#include "engine/render/gl/GlDynamicBatch.h"

#include <glm/gtc/type_ptr.hpp>

#include "engine/render/Mesh.h"
#include "engine/render/gl/GlMeshCache.h"

namespace cw {

namespace {
void* Offset(size_t bytes) { return reinterpret_cast<void*>(bytes); }  // GL's buffer offsets are pointers
}  // namespace

GlDynamicBatch::~GlDynamicBatch() {
  glDeleteVertexArrays(1, &vao_);
  glDeleteBuffers(1, &vertexBuffer_);
  glDeleteBuffers(1, &indexBuffer_);
}

void GlDynamicBatch::Init() {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vertexBuffer_);
  glGenBuffers(1, &indexBuffer_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  // The attribute pointers record the buffer bound at this moment, so vertexBuffer_ must be bound
  // first; Upload can later replace its storage without touching them.
  PointMeshAttributes<Vertex>(GL_FLOAT);
  // The model matrix stays a constant attribute: the vertices are in world space already.
  for (GLuint col = 0; col < 4; ++col) glDisableVertexAttribArray(kAttribModel + col);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  glBindVertexArray(0);
}

// Append reads one normal per vertex without checking, so the last test is its precondition. A
// 1024-vertex mesh passes with up to 4 copies, a 100-vertex mesh with up to 40.
bool GlDynamicBatch::Fits(const Mesh& mesh, size_t copies) {
  const size_t vertices = mesh.vertices().size();
  return vertices <= kMaxVertices && copies * vertices <= kMaxCopyVertices && mesh.normals().size() == vertices;
}

void GlDynamicBatch::Clear() {
  vertices_.clear();
  indices_.clear();
}

void GlDynamicBatch::Append(const Mesh& mesh, const Mat4& model, const Color& color, bool meshColors) {
  // Normals as the mesh vertex stage carries them: the cofactor matrix, the sign of mirroring.
  const glm::mat3 m(model);
  // This is the inverse transpose times the determinant, found without dividing, so a scale of
  // zero causes no division by zero. Scaling x by 2 turns normal (1,1,0) into (1,2,0); its length
  // is not restored here.
  glm::mat3 cofactor(glm::cross(m[1], m[2]), glm::cross(m[2], m[0]), glm::cross(m[0], m[1]));
  if (glm::dot(m[0], cofactor[0]) < 0.0f) cofactor = -cofactor;
  const auto& pos = mesh.vertices();
  const auto& nor = mesh.normals();
  const auto& col = mesh.colors();
  const auto& uv = mesh.uv();
  const bool ownColors = meshColors && col.size() == pos.size();
  const bool ownUv = uv.size() == pos.size();
  // Taken before this mesh adds its vertices: after a 24-vertex mesh, the next mesh's index 0
  // becomes 24.
  const auto base = static_cast<uint32_t>(vertices_.size());
  for (size_t i = 0; i < pos.size(); ++i) {
    Vertex v;
    const Vec3 p = Vec3(model * Vec4(pos[i], 1.0f));
    const Vec3 n = cofactor * nor[i];
    Color c = color;
    if (ownColors) {
      // The same bytes the mesh cache uploads, so a batched mesh keeps its colour exactly.
      c.r *= static_cast<float>(GlMeshCache::ColorByte(col[i].r)) / 255.0f;
      c.g *= static_cast<float>(GlMeshCache::ColorByte(col[i].g)) / 255.0f;
      c.b *= static_cast<float>(GlMeshCache::ColorByte(col[i].b)) / 255.0f;
      c.a *= static_cast<float>(GlMeshCache::ColorByte(col[i].a)) / 255.0f;
    }
    v.position[0] = p.x, v.position[1] = p.y, v.position[2] = p.z;
    v.normal[0] = n.x, v.normal[1] = n.y, v.normal[2] = n.z;
    v.color[0] = c.r, v.color[1] = c.g, v.color[2] = c.b, v.color[3] = c.a;
    v.uv[0] = ownUv ? uv[i].x : 0.0f;
    v.uv[1] = ownUv ? uv[i].y : 0.0f;
    vertices_.push_back(v);
  }
  for (uint32_t i : mesh.triangles()) indices_.push_back(base + i);
}

void GlDynamicBatch::Upload() {
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  // Orphan last frame's storage so the driver need not wait for it.
  const auto vertexBytes = static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex));
  glBufferData(GL_ARRAY_BUFFER, vertexBytes, nullptr, GL_STREAM_DRAW);
  if (vertexBytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, vertexBytes, vertices_.data());
  // The element buffer binding belongs to the vertex array, so binding vao_ is what directs the
  // index upload to indexBuffer_.
  glBindVertexArray(vao_);
  const auto indexBytes = static_cast<GLsizeiptr>(indices_.size() * sizeof(uint32_t));
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, indexBytes, nullptr, GL_STREAM_DRAW);
  if (indexBytes > 0) glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, indexBytes, indices_.data());
  glBindVertexArray(0);
}

void GlDynamicBatch::Draw(size_t firstIndex, GLsizei count) const {
  glBindVertexArray(vao_);
  static const Mat4 identity(1.0f);
  // Constant attribute values belong to the context and not to the vertex array, so they are set
  // again for each draw.
  for (GLuint col = 0; col < 4; ++col) glVertexAttrib4fv(kAttribModel + col, glm::value_ptr(identity[static_cast<int>(col)]));
  glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, Offset(firstIndex * sizeof(uint32_t)));
}

}  // namespace cw
