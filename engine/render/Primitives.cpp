/*
 * Builds the primitive meshes. Each shape adds vertices and triangles to a local Builder and ends
 * with Finish, which hands the arrays to a new Mesh. Sphere, capsule and the cylinder's side are
 * profiles that Revolve turns about y; box, plane and cone place their corners directly, and Disc
 * closes flat round ends. Shapes may give corners in either winding, since Tri settles it from an
 * outward direction.
 */
#include "engine/render/Primitives.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <string>

namespace cw {

namespace {

// Collects vertices and triangles, turning each triangle so that its front faces `outward`.
struct Builder {
  // The vertex arrays grow together in Add, so one index addresses position, normal and texture
  // coordinate.
  std::vector<Vec3> v, n;
  std::vector<Vec2> uv;
  std::vector<uint32_t> t;

  uint32_t Add(const Vec3& p, const Vec3& normal, const Vec2& tex) {
    v.push_back(p);
    n.push_back(normal);
    uv.push_back(tex);
    return static_cast<uint32_t>(v.size() - 1);
  }
  // The sign of the cross product against outward tells the winding; a negative one swaps b and c.
  // outward need not have unit length, only point to the right side.
  void Tri(uint32_t a, uint32_t b, uint32_t c, const Vec3& outward) {
    if (glm::dot(glm::cross(v[b] - v[a], v[c] - v[a]), outward) < 0.0f) std::swap(b, c);
    t.insert(t.end(), {a, b, c});
  }
  // Corners in order around the quad.
  void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d, const Vec3& outward) {
    Tri(a, b, c, outward);
    Tri(a, c, d, outward);
  }
  // Moves the arrays out, so a Builder yields one mesh and is spent afterwards.
  std::shared_ptr<Mesh> Finish(const char* meshName) {
    auto m = std::make_shared<Mesh>();
    m->name = meshName;
    m->SetVertices(std::move(v));
    m->SetTriangles(std::move(t));
    m->SetNormals(std::move(n));
    m->SetUV(std::move(uv));
    return m;
  }
};

constexpr float kPi = std::numbers::pi_v<float>;

// A surface of revolution about y from rings of (radius for a unit diameter, height), with
// shared vertices. A profile normal (radial, y) is for the unscaled shape; x and z scale here.
void Revolve(Builder& b, const std::vector<Vec2>& profile, const std::vector<Vec3>& profileNormals,
             const Vec3& size, int segments) {
  // Indices start after what the builder already holds, so several parts can share one mesh.
  const uint32_t first = static_cast<uint32_t>(b.v.size());
  const int rings = static_cast<int>(profile.size());
  for (int r = 0; r < rings; ++r) {
    // One vertex more than segments per ring: the last lies on the first but has u = 1 instead of
    // 0, so the texture does not run backwards across the seam. A default sphere gets 13 rings of
    // 25 vertices, 325 in all.
    for (int s = 0; s <= segments; ++s) {
      const float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
      const Vec3 dir(std::sin(a), 0.0f, std::cos(a));
      const Vec3 p(dir.x * profile[r].x * size.x, profile[r].y, dir.z * profile[r].x * size.z);
      const Vec3 pn = profileNormals[r];
      // Normals of a scaled surface scale by the inverse of the size.
      const Vec3 nn = SafeNormalize(Vec3(dir.x * pn.x / size.x, pn.y, dir.z * pn.x / size.z));
      b.Add(p, nn, Vec2(static_cast<float>(s) / static_cast<float>(segments),
                        static_cast<float>(r) / static_cast<float>(rings - 1)));
    }
  }
  const uint32_t stride = static_cast<uint32_t>(segments + 1);
  for (int r = 0; r + 1 < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      const uint32_t i0 = first + static_cast<uint32_t>(r) * stride + static_cast<uint32_t>(s);
      const uint32_t i1 = i0 + 1, i2 = i0 + stride + 1, i3 = i0 + stride;
      // The sum of the four corner normals points away from the surface and gives Tri its outward
      // side.
      const Vec3 out = b.n[i0] + b.n[i1] + b.n[i2] + b.n[i3];
      // Skip the zero-area triangles where a ring shrinks to a pole.
      if (profile[r].x > 0.0f) b.Tri(i0, i1, i2, out);
      if (profile[r + 1].x > 0.0f) b.Tri(i0, i2, i3, out);
    }
  }
}

// A flat cap at height y, as a fan around a centre vertex; up is 1 or -1 and gives the facing. It
// makes its own rim vertices, because those of a side wall carry sideways normals.
void Disc(Builder& b, float y, float up, const Vec3& size, int segments) {
  const Vec3 normal(0.0f, up, 0.0f);
  const uint32_t centre = b.Add(Vec3(0.0f, y, 0.0f), normal, Vec2(0.5f));
  const uint32_t first = static_cast<uint32_t>(b.v.size());
  for (int s = 0; s <= segments; ++s) {
    const float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
    b.Add(Vec3(std::sin(a) * 0.5f * size.x, y, std::cos(a) * 0.5f * size.z), normal,
          Vec2(0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)));
  }
  for (int s = 0; s < segments; ++s) {
    b.Tri(centre, first + static_cast<uint32_t>(s), first + static_cast<uint32_t>(s) + 1, normal);
  }
}

}  // namespace

std::shared_ptr<Mesh> Primitives::Create(PrimitiveType type, const Vec3& size) {
  switch (type) {
    case PrimitiveType::Box: return Box(size);
    case PrimitiveType::Sphere: return Sphere(size);
    case PrimitiveType::Cylinder: return Cylinder(size);
    case PrimitiveType::Capsule: return Capsule(size);
    case PrimitiveType::Plane: return Plane(size);
    case PrimitiveType::Cone: return Cone(size);
  }
  return Box(size);
}

std::shared_ptr<Mesh> Primitives::Box(const Vec3& size) {
  Builder b;
  const Vec3 h = size * 0.5f;
  for (int axis = 0; axis < 3; ++axis) {
    for (float sign : {-1.0f, 1.0f}) {
      Vec3 normal(0.0f);
      normal[axis] = sign;
      // The other two axes in cyclic order: for axis 1 they are 2 and 0. For one of the two signs
      // the corners wind the wrong way, which Tri corrects.
      const int ua = (axis + 1) % 3, va = (axis + 2) % 3;
      uint32_t idx[4];
      const Vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      for (int k = 0; k < 4; ++k) {
        Vec3 p(0.0f);
        p[axis] = sign * h[axis];
        p[ua] = corners[k].x * h[ua];
        p[va] = corners[k].y * h[va];
        idx[k] = b.Add(p, normal, (corners[k] + 1.0f) * 0.5f);
      }
      b.Quad(idx[0], idx[1], idx[2], idx[3], normal);
    }
  }
  return b.Finish("Box");
}

std::shared_ptr<Mesh> Primitives::Sphere(const Vec3& size, int segments, int rings) {
  Builder b;
  std::vector<Vec2> profile;
  std::vector<Vec3> normals;
  for (int r = 0; r <= rings; ++r) {
    const float phi = kPi * static_cast<float>(r) / static_cast<float>(rings);  // 0 at the bottom pole
    // The poles are set to exactly 0, as sin(kPi) in float is not, and Revolve tests the radius to
    // leave out collapsed triangles.
    const float radius = r == 0 || r == rings ? 0.0f : 0.5f * std::sin(phi);
    profile.emplace_back(radius, -0.5f * std::cos(phi) * size.y);
    // An ellipse's normal divides each part by its axis; only y is divided here because Revolve
    // does so for x and z.
    normals.emplace_back(std::sin(phi), -std::cos(phi) / size.y, 0.0f);
  }
  Revolve(b, profile, normals, size, segments);
  return b.Finish("Sphere");
}

std::shared_ptr<Mesh> Primitives::Cylinder(const Vec3& size, int segments) {
  Builder b;
  const float h = 0.5f * size.y;
  Revolve(b, {{0.5f, -h}, {0.5f, h}}, {{1, 0, 0}, {1, 0, 0}}, size, segments);
  Disc(b, h, 1.0f, size, segments);
  Disc(b, -h, -1.0f, size, segments);
  return b.Finish("Cylinder");
}

std::shared_ptr<Mesh> Primitives::Capsule(const Vec3& size, int segments, int rings) {
  Builder b;
  // Rounded ends of radius r (in y units) on a straight middle part.
  const float r = std::min(0.5f * std::min(size.x, size.z), 0.5f * size.y);
  // Half the straight part. Size (1, 2, 1) gives r = 0.5 and core = 0.5; size (1, 1, 1) gives core
  // = 0, which leaves a sphere.
  const float core = 0.5f * size.y - r;
  const int half = std::max(2, rings / 2);
  std::vector<Vec2> profile;
  std::vector<Vec3> normals;
  for (int i = 0; i <= half; ++i) {  // bottom cap, pole to equator
    const float phi = 0.5f * kPi * static_cast<float>(i) / static_cast<float>(half);
    profile.emplace_back(i == 0 ? 0.0f : 0.5f * std::sin(phi), -core - r * std::cos(phi));
    // The cap's profile has half-axes 0.5 across and r up, so its normal is (sin / 0.5, -cos / r);
    // multiplied by r that is the pair below.
    normals.emplace_back(2.0f * r * std::sin(phi), -std::cos(phi), 0.0f);
  }
  // The equator appears again as the first ring here, and the strip between the two equator rings
  // becomes the straight middle.
  for (int i = 0; i <= half; ++i) {  // top cap, equator to pole
    const float phi = 0.5f * kPi + 0.5f * kPi * static_cast<float>(i) / static_cast<float>(half);
    profile.emplace_back(i == half ? 0.0f : 0.5f * std::sin(phi), core - r * std::cos(phi));
    normals.emplace_back(2.0f * r * std::sin(phi), -std::cos(phi), 0.0f);
  }
  Revolve(b, profile, normals, size, segments);
  return b.Finish("Capsule");
}

std::shared_ptr<Mesh> Primitives::Plane(const Vec3& size) {
  Builder b;
  const Vec3 up(0, 1, 0);
  const float x = 0.5f * size.x, z = 0.5f * size.z;
  const uint32_t a = b.Add({-x, 0, -z}, up, {0, 0});
  const uint32_t c = b.Add({x, 0, -z}, up, {1, 0});
  const uint32_t d = b.Add({x, 0, z}, up, {1, 1});
  const uint32_t e = b.Add({-x, 0, z}, up, {0, 1});
  b.Quad(a, c, d, e, up);
  return b.Finish("Plane");
}

std::shared_ptr<Mesh> Primitives::Cone(const Vec3& size, int segments) {
  Builder b;
  segments = std::max(segments, 3);
  const float h = 0.5f * size.y;
  const Vec3 tip(0, h, 0);
  const auto rim = [&](int s) {
    const float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
    return Vec3(std::sin(a) * 0.5f * size.x, -h, std::cos(a) * 0.5f * size.z);
  };
  for (int s = 0; s < segments; ++s) {
    const Vec3 p0 = rim(s), p1 = rim(s + 1);
    const Vec3 middle = 0.5f * (p0 + p1);
    // Each facet has its own three vertices with one normal, tip included, which gives the flat
    // look. The cross product may point inwards, so it is compared with the horizontal direction
    // to the facet's middle.
    Vec3 n = SafeNormalize(glm::cross(p1 - p0, tip - p0));
    if (glm::dot(n, Vec3(middle.x, 0, middle.z)) < 0.0f) n = -n;
    const float u0 = static_cast<float>(s) / static_cast<float>(segments);
    const float u1 = static_cast<float>(s + 1) / static_cast<float>(segments);
    const uint32_t a = b.Add(p0, n, {u0, 0}), c = b.Add(p1, n, {u1, 0}), t = b.Add(tip, n, {0.5f * (u0 + u1), 1});
    b.Tri(a, c, t, n);
  }
  Disc(b, -h, -1.0f, size, segments);
  return b.Finish("Cone");
}

std::optional<PrimitiveType> Primitives::TypeFromName(std::string_view name) {
  std::string n(name);
  // std::tolower is defined only for unsigned char values and EOF, hence the lambda's parameter
  // type.
  std::transform(n.begin(), n.end(), n.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  if (n == "box" || n == "cube") return PrimitiveType::Box;
  if (n == "sphere") return PrimitiveType::Sphere;
  if (n == "cylinder") return PrimitiveType::Cylinder;
  if (n == "capsule") return PrimitiveType::Capsule;
  if (n == "plane" || n == "quad") return PrimitiveType::Plane;
  if (n == "cone") return PrimitiveType::Cone;
  return std::nullopt;
}

}  // namespace cw
