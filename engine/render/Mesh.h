#pragma once
// Triangle mesh built from arrays, as code and primitives make it.
// Winding: a triangle's front is the side from which its corners run clockwise, and
// RecalculateNormals gives cross(b - a, c - a), which points to that side in the left-handed world.
// Every change bumps version(), which tells the GPU cache to upload again.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Bounds.h"

namespace cw {

class Mesh;

// One piece of a combine: a mesh and the matrix that carries it into the combined mesh's space.
struct CombineInstance {
  std::shared_ptr<const Mesh> mesh;
  Mat4 transform{1.0f};
};

class Mesh {
 public:
  Mesh();
  Mesh(const Mesh& other);  // a copy with its own id
  Mesh& operator=(const Mesh&) = delete;

  std::string name;

  uint64_t id() const { return id_; }
  uint64_t version() const { return version_; }

  const std::vector<Vec3>& vertices() const { return vertices_; }
  const std::vector<uint32_t>& triangles() const { return triangles_; }
  const std::vector<Vec3>& normals() const { return normals_; }
  const std::vector<Color>& colors() const { return colors_; }
  const std::vector<Vec2>& uv() const { return uv_; }
  int vertexCount() const { return static_cast<int>(vertices_.size()); }
  int triangleCount() const { return static_cast<int>(triangles_.size() / 3); }

  // Vertices keep existing triangles; arrays per vertex whose length no longer matches are dropped.
  void SetVertices(std::vector<Vec3> vertices);
  // Returns false (and logs) when the count is not a multiple of 3 or an index is out of range.
  bool SetTriangles(std::vector<uint32_t> triangles);
  // Per-vertex arrays: an empty array removes them, a wrong length is refused (false, logged).
  bool SetColors(std::vector<Color> colors);
  bool SetUV(std::vector<Vec2> uv);
  bool SetNormals(std::vector<Vec3> normals);
  // One colour for every vertex.
  void SetColor(const Color& c) { SetColors(std::vector<Color>(vertices_.size(), c)); }
  void Clear();

  // The arrays, rewritten in place by code that rebuilds a mesh every frame (particles): their
  // storage stays, so nothing is allocated once they have grown. EndRewrite checks them as the
  // setters would (an array of the wrong length, or bad triangles, is dropped and logged).
  struct Arrays {
    std::vector<Vec3>& vertices;
    std::vector<uint32_t>& triangles;
    std::vector<Vec3>& normals;
    std::vector<Color>& colors;
    std::vector<Vec2>& uv;
  };
  Arrays BeginRewrite() { return {vertices_, triangles_, normals_, colors_, uv_}; }
  bool EndRewrite();

  // Area-weighted face normals summed at each vertex: a vertex used by one triangle only
  // (nothing shared) gets that triangle's normal, so such meshes shade flat.
  void RecalculateNormals();
  const Bounds& bounds() const;

  // Replaces this mesh with all pieces carried into its space, in one set of triangles.
  // Pieces without colours (or uv) get white (or zero) when another piece has them.
  void CombineMeshes(const std::vector<CombineInstance>& pieces);

 private:
  void Touch() { ++version_; boundsDirty_ = true; }

  uint64_t id_;
  uint64_t version_ = 1;
  std::vector<Vec3> vertices_;
  std::vector<uint32_t> triangles_;
  std::vector<Vec3> normals_;
  std::vector<Color> colors_;
  std::vector<Vec2> uv_;
  mutable Bounds bounds_;
  mutable bool boundsDirty_ = true;
};

}  // namespace cw
