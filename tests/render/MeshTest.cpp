// Mesh building, normals, primitives and combining.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/Mesh.h"
#include "engine/render/Primitives.h"
#include "tests/TestSupport.h"

namespace cw {
namespace {

// Compares by distance, so one tolerance covers all three components, and prints both vectors on
// failure.
void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-5f) {
  EXPECT_NEAR(glm::distance(a, b), 0.0f, eps) << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                              << b.y << ", " << b.z << ")";
}

TEST(Mesh, NormalsOfUnsharedVerticesAreFlat) {
  // A roof of two triangles that do not share vertices: each corner keeps its own face's normal.
  Mesh m;
  // The ridge point (0, 1, 1) is listed twice, as vertices 1 and 3, once for each slope.
  m.SetVertices({{0, 0, 0}, {0, 1, 1}, {1, 0, 0}, {0, 1, 1}, {0, 0, 2}, {1, 0, 2}});
  ASSERT_TRUE(m.SetTriangles({0, 1, 2, 3, 4, 5}));
  m.RecalculateNormals();
  // The expected normals come from two edges leaving each triangle's first corner: (0, 1, -1) for
  // the front and (0, 1, 1) for the back, before normalising.
  const Vec3 front = glm::normalize(glm::cross(Vec3(0, 1, 1), Vec3(1, 0, 0)));
  const Vec3 back = glm::normalize(glm::cross(Vec3(0, -1, 1), Vec3(1, -1, 1)));
  for (int i = 0; i < 3; ++i) ExpectNear(m.normals()[i], front);
  for (int i = 3; i < 6; ++i) ExpectNear(m.normals()[i], back);
  EXPECT_GT(front.y, 0.0f);  // seen from above the corners run clockwise: the front faces up
}

TEST(Mesh, SharedVerticesAverageTheirFaces) {
  Mesh m;
  // The same roof, but both triangles now use vertex 1 for that ridge point.
  m.SetVertices({{0, 0, 0}, {0, 1, 1}, {1, 0, 0}, {0, 0, 2}, {1, 0, 2}});
  ASSERT_TRUE(m.SetTriangles({0, 1, 2, 1, 3, 4}));
  m.RecalculateNormals();
  // Adding (0, 1, -1) and (0, 1, 1) gives (0, 2, 0), straight up after normalising.
  const Vec3 ridge = m.normals()[1];
  EXPECT_NEAR(ridge.z, 0.0f, 1e-5f);  // the two slopes cancel along z
  EXPECT_GT(ridge.y, 0.9f);
}

TEST(Mesh, RefusesBadArrays) {
  cwtest::LogCapture log;
  Mesh m;
  // The name lets the log line say which mesh refused the data.
  m.name = "probe";
  m.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
  // Three vertices allow indices 0 to 2.
  EXPECT_FALSE(m.SetTriangles({0, 1, 3}));
  EXPECT_TRUE(log.Contains("probe") && log.Contains("out of range"));
  // Two indices do not make a whole triangle.
  EXPECT_FALSE(m.SetTriangles({0, 1}));
  // Colours go by vertex, so one colour for three vertices is refused.
  EXPECT_FALSE(m.SetColors({Color(1, 0, 0, 1)}));
  // A refused call stores nothing, not even the valid part of its input.
  EXPECT_TRUE(m.triangles().empty());
  EXPECT_TRUE(m.colors().empty());
}

TEST(Mesh, EveryChangeBumpsTheVersion) {
  Mesh m;
  uint64_t v = m.version();
  m.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
  EXPECT_GT(m.version(), v);
  // Read again after each change, so every call has to raise the version by itself.
  v = m.version();
  m.SetColor(Color(1, 0, 0, 1));
  EXPECT_GT(m.version(), v);
  v = m.version();
  m.RecalculateNormals();
  EXPECT_GT(m.version(), v);
  // A copy counts as a mesh of its own and gets a new id.
  EXPECT_NE(Mesh(m).id(), m.id());
}

struct PrimitiveCase {
  PrimitiveType type;
  // Full size along each axis, not half extents. A plane has no height, so its y is 0.
  Vec3 size;
};

TEST(Primitives, FacesPointOutwardAndFillTheirSize) {
  const PrimitiveCase cases[] = {
      {PrimitiveType::Box, {1, 1, 1}},      {PrimitiveType::Box, {2, 0.5f, 4}},
      {PrimitiveType::Sphere, {1, 1, 1}},   {PrimitiveType::Sphere, {3, 1, 2}},
      {PrimitiveType::Cylinder, {1, 2, 1}}, {PrimitiveType::Capsule, {1, 2, 1}},
      {PrimitiveType::Capsule, {2, 3, 1}},  {PrimitiveType::Plane, {10, 0, 4}},
      {PrimitiveType::Cone, {1, 2, 1}},     {PrimitiveType::Cone, {3, 1, 2}},
  };
  for (const auto& c : cases) {
    const auto m = Primitives::Create(c.type, c.size);
    SCOPED_TRACE(m->name + " " + std::to_string(c.size.x) + "x" + std::to_string(c.size.y) + "x" +
                 std::to_string(c.size.z));
    ExpectNear(m->bounds().size(), c.size, 1e-4f);
    ExpectNear(m->bounds().center, Vec3(0.0f), 1e-4f);
    ASSERT_EQ(m->normals().size(), m->vertices().size());
    const auto& v = m->vertices();
    const auto& t = m->triangles();
    for (size_t i = 0; i < t.size(); i += 3) {
      // Points to the side from which the corners run clockwise. Its length is twice the
      // triangle's area, so zero means a collapsed triangle, as could happen at a pole or tip.
      const Vec3 face = glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
      ASSERT_GT(glm::length(face), 0.0f) << "degenerate triangle " << i / 3;
      const Vec3 centroid = (v[t[i]] + v[t[i + 1]] + v[t[i + 2]]) / 3.0f;
      if (c.type != PrimitiveType::Plane) {
        // The solids are centred on the origin, so the centroid also serves as the direction from
        // the middle out to the face.
        EXPECT_GT(glm::dot(face, centroid), 0.0f) << "triangle " << i / 3 << " faces inwards";
      } else {
        // A plane passes through the origin, where that product would be zero, so it is only asked
        // to face up.
        EXPECT_GT(face.y, 0.0f);
      }
      // Stored normals need not equal the face normal on round shapes, but must lie on its side.
      // The uneven sizes check that stretching has not tipped them over.
      for (int k = 0; k < 3; ++k) EXPECT_GT(glm::dot(m->normals()[t[i + k]], face), 0.0f) << "triangle " << i / 3;
    }
  }
  // A second name for the box, and below it a name in lower case. An unknown name gives no value
  // instead of a default shape.
  EXPECT_EQ(Primitives::TypeFromName("Cube"), PrimitiveType::Box);
  EXPECT_EQ(Primitives::TypeFromName("cone"), PrimitiveType::Cone);
  EXPECT_EQ(Primitives::TypeFromName("teapot"), std::nullopt);
}

TEST(Mesh, CombiningTwoCubesKeepsBothInTheTargetSpace) {
  auto red = Primitives::Box();
  red->SetColor(Color(1, 0, 0, 1));
  auto blue = Primitives::Box();
  blue->SetColor(Color(0, 0, 1, 1));
  Mesh combined;
  combined.CombineMeshes({{red, glm::translate(Mat4(1.0f), Vec3(-1, 0, 0))},
                          {blue, glm::translate(Mat4(1.0f), Vec3(1, 0, 0))}});
  // Each cube has 6 faces of 4 vertices, so 24, and 2 triangles per face, so 12.
  ASSERT_EQ(combined.vertexCount(), 48);
  ASSERT_EQ(combined.triangleCount(), 24);
  ExpectNear(combined.bounds().min(), {-1.5f, -0.5f, -0.5f});
  ExpectNear(combined.bounds().max(), {1.5f, 0.5f, 0.5f});
  for (int i = 0; i < 48; ++i) {
    const bool first = i < 24;
    // The cubes span x from -1.5 to -0.5 and from 0.5 to 1.5, so the sign of x tells them apart,
    // and the vertices must keep the order of the parts.
    EXPECT_EQ(combined.vertices()[i].x < 0.0f, first);
    EXPECT_EQ(combined.colors()[i], first ? Color(1, 0, 0, 1) : Color(0, 0, 1, 1));
  }
  EXPECT_TRUE(combined.triangles()[36] >= 24);  // second cube's indices moved past the first's vertices
}

TEST(Mesh, CombiningThroughAMirrorKeepsFrontsOutward) {
  auto box = Primitives::Box();
  Mesh combined;
  // Scaling x by -1 mirrors the box, which reverses the corner order of every triangle. Combining
  // has to turn that order back, or the faces would point inwards.
  combined.CombineMeshes({{box, glm::scale(Mat4(1.0f), Vec3(-1, 1, 1))}});
  const auto& v = combined.vertices();
  const auto& t = combined.triangles();
  for (size_t i = 0; i < t.size(); i += 3) {
    const Vec3 face = glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
    // The sum of the corners is three times the centroid; only the sign matters, so it is not
    // divided.
    EXPECT_GT(glm::dot(face, v[t[i]] + v[t[i + 1]] + v[t[i + 2]]), 0.0f);
    // The normals must be mirrored along with the positions to stay on the outer side.
    EXPECT_GT(glm::dot(combined.normals()[t[i]], face), 0.0f);
  }
}

}  // namespace
}  // namespace cw
