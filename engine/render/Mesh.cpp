/*
 * Keeps a mesh's parallel arrays consistent with its vertices. Vertices go in first, because the
 * setters for triangles, colours, uv and normals check against them and leave the mesh as it was
 * when they refuse. Rewriting in place works the other way round: the arrays are handed out, and
 * EndRewrite drops what does not fit. Changes that can alter the box go through Touch, so bounds()
 * recomputes it; the others only raise the version.
 */
#include "engine/render/Mesh.h"

#include <atomic>

#include "engine/core/Log.h"

namespace cw {

namespace {
// The atomic counter starts at 1 and gives each caller a different id, even across threads.
uint64_t NextMeshId() {
  static std::atomic<uint64_t> next{1};
  return next++;
}

template <typename T>
bool CheckLength(const std::vector<T>& a, size_t n, const Mesh& m, const char* what) {
  // Empty means the mesh has no such data. With 4 vertices, sizes 0 and 4 pass and 3 is refused.
  if (a.empty() || a.size() == n) return true;
  Log::Error("Mesh '" + m.name + "': " + what + " has " + std::to_string(a.size()) + " entries, expected " +
             std::to_string(n) + " (one per vertex)");
  return false;
}
}  // namespace

Mesh::Mesh() : id_(NextMeshId()) {}

// The version and the box are not copied: the copy starts at version 1 and computes its own box on
// first use.
Mesh::Mesh(const Mesh& o)
    : name(o.name), id_(NextMeshId()), vertices_(o.vertices_), triangles_(o.triangles_), normals_(o.normals_),
      colors_(o.colors_), uv_(o.uv_) {}

void Mesh::SetVertices(std::vector<Vec3> vertices) {
  vertices_ = std::move(vertices);
  const size_t n = vertices_.size();
  // Compared with the new count: going from 4 to 6 vertices drops arrays of 4, while an equal
  // count keeps them, old normals included.
  if (normals_.size() != n) normals_.clear();
  if (colors_.size() != n) colors_.clear();
  if (uv_.size() != n) uv_.clear();
  Touch();
}

bool Mesh::SetTriangles(std::vector<uint32_t> triangles) {
  if (triangles.size() % 3 != 0) {
    Log::Error("Mesh '" + name + "': triangle list of " + std::to_string(triangles.size()) +
               " indices is not a multiple of 3");
    return false;
  }
  // The whole list is checked before the move, so one bad index leaves the old triangles in place.
  for (uint32_t i : triangles) {
    if (i >= vertices_.size()) {
      Log::Error("Mesh '" + name + "': triangle index " + std::to_string(i) + " is out of range (" +
                 std::to_string(vertices_.size()) + " vertices)");
      return false;
    }
  }
  triangles_ = std::move(triangles);
  Touch();
  return true;
}

bool Mesh::SetColors(std::vector<Color> colors) {
  if (!CheckLength(colors, vertices_.size(), *this, "colour array")) return false;
  colors_ = std::move(colors);
  // The box depends on positions alone, so it stays valid here.
  ++version_;
  return true;
}

bool Mesh::SetUV(std::vector<Vec2> uv) {
  if (!CheckLength(uv, vertices_.size(), *this, "uv array")) return false;
  uv_ = std::move(uv);
  ++version_;
  return true;
}

bool Mesh::SetNormals(std::vector<Vec3> normals) {
  if (!CheckLength(normals, vertices_.size(), *this, "normal array")) return false;
  normals_ = std::move(normals);
  ++version_;
  return true;
}

void Mesh::Clear() {
  vertices_.clear();
  triangles_.clear();
  normals_.clear();
  colors_.clear();
  uv_.clear();
  Touch();
}

// Must follow writes made through BeginRewrite, which change neither the version nor the box's
// dirty flag.
bool Mesh::EndRewrite() {
  bool ok = true;
  const size_t n = vertices_.size();
  const auto keep = [&](auto& a, const char* what) {
    if (CheckLength(a, n, *this, what)) return;
    a.clear();
    ok = false;
  };
  keep(normals_, "normal array");
  keep(colors_, "colour array");
  keep(uv_, "uv array");
  bool trianglesOk = triangles_.size() % 3 == 0;
  for (size_t i = 0; trianglesOk && i < triangles_.size(); ++i) trianglesOk = triangles_[i] < n;
  if (!trianglesOk) {
    Log::Error("Mesh '" + name + "': rewritten triangle list of " + std::to_string(triangles_.size()) +
               " indices is not whole triangles of its " + std::to_string(n) + " vertices");
    triangles_.clear();
    ok = false;
  }
  // Needed even when arrays were dropped, as the vertices may have changed in place.
  Touch();
  return ok;
}

void Mesh::RecalculateNormals() {
  normals_.assign(vertices_.size(), Vec3(0.0f));
  for (size_t t = 0; t + 2 < triangles_.size(); t += 3) {
    const uint32_t a = triangles_[t], b = triangles_[t + 1], c = triangles_[t + 2];
    // Left unnormalised, since its length is twice the triangle's area and so gives the weighting.
    // Corners (0,0,0), (0,0,1), (1,0,0) give (0,1,0).
    const Vec3 n = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
    normals_[a] += n;
    normals_[b] += n;
    normals_[c] += n;
  }
  for (Vec3& n : normals_) n = SafeNormalize(n);
  ++version_;
}

const Bounds& Mesh::bounds() const {
  if (boundsDirty_) {
    if (vertices_.empty()) {
      bounds_ = Bounds();
    } else {
      // Starting from a real vertex keeps the origin out of the box when the mesh lies away from
      // it.
      Vec3 lo = vertices_[0], hi = vertices_[0];
      for (const Vec3& v : vertices_) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
      }
      bounds_ = Bounds::FromMinMax(lo, hi);
    }
    boundsDirty_ = false;
  }
  return bounds_;
}

void Mesh::CombineMeshes(const std::vector<CombineInstance>& pieces) {
  bool anyColors = false, anyUv = false, allNormals = true;
  size_t vertexTotal = 0, indexTotal = 0;
  for (const CombineInstance& p : pieces) {
    if (!p.mesh) continue;
    anyColors |= !p.mesh->colors_.empty();
    anyUv |= !p.mesh->uv_.empty();
    // One piece with vertices but no normals leaves the whole result without normals; unlike
    // colours and uv, they get no filler.
    allNormals &= p.mesh->normals_.size() == p.mesh->vertices_.size();
    vertexTotal += p.mesh->vertices_.size();
    indexTotal += p.mesh->triangles_.size();
  }
  std::vector<Vec3> v, n;
  std::vector<Color> c;
  std::vector<Vec2> uv;
  std::vector<uint32_t> tri;
  v.reserve(vertexTotal);
  tri.reserve(indexTotal);
  for (const CombineInstance& p : pieces) {
    if (!p.mesh) continue;
    const Mesh& m = *p.mesh;
    // Shifts the piece's indices past the vertices already added: after a piece of 4 vertices,
    // index 2 becomes 6.
    const auto base = static_cast<uint32_t>(v.size());
    // The inverse transpose keeps normals perpendicular to their surfaces under uneven scaling.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(p.transform)));
    // A mirroring transform turns clockwise corners anticlockwise; swap two to keep the front.
    const bool mirrored = glm::determinant(glm::mat3(p.transform)) < 0.0f;
    for (const Vec3& x : m.vertices_) v.push_back(Vec3(p.transform * Vec4(x, 1.0f)));
    if (allNormals) {
      for (const Vec3& x : m.normals_) n.push_back(SafeNormalize(normalMatrix * x));
    }
    if (anyColors) {
      if (m.colors_.empty()) c.insert(c.end(), m.vertices_.size(), Color(1, 1, 1, 1));
      else c.insert(c.end(), m.colors_.begin(), m.colors_.end());
    }
    if (anyUv) {
      if (m.uv_.empty()) uv.insert(uv.end(), m.vertices_.size(), Vec2(0.0f));
      else uv.insert(uv.end(), m.uv_.begin(), m.uv_.end());
    }
    for (size_t t = 0; t + 2 < m.triangles_.size(); t += 3) {
      tri.push_back(base + m.triangles_[t]);
      tri.push_back(base + m.triangles_[t + (mirrored ? 2 : 1)]);
      tri.push_back(base + m.triangles_[t + (mirrored ? 1 : 2)]);
    }
  }
  // The results were built in locals, so this mesh may itself be one of the pieces.
  vertices_ = std::move(v);
  normals_ = std::move(n);
  colors_ = std::move(c);
  uv_ = std::move(uv);
  triangles_ = std::move(tri);
  Touch();
}

}  // namespace cw
