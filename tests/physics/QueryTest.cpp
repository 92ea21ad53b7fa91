// Box overlap into a caller's buffer, raycasts, closest points and world bounding boxes.
#include "PhysicsFixture.h"

using namespace cw;
using cwtest::Name;

namespace {

using QueryTest = cwtest::PhysicsFixture;

TEST_F(QueryTest, OverlapBoxFillsNoMoreThanTheBufferAndHonoursTheLayerMask) {
  // Unit cubes centred at x = 0, 2, 4, 6 and 8, in a row with gaps of 1 between them.
  for (int i = 0; i < 5; ++i) Box(Name("b", i), {float(i) * 2, 0, 0}, {1, 1, 1});
  Box("far", {50, 0, 0}, {1, 1, 1});
  // Sits exactly on b2, so only its layer can tell the two apart in a query.
  Box("other", {4, 0, 0}, {1, 1, 1}).gameObject().SetLayer(3);
  Collider* small[3] = {};
  // The second argument is half extents: the query spans x from -2 to 10 and meets six boxes, but
  // not "far", which begins at 49.5. The result is the number written, 3, not the number found.
  EXPECT_EQ(Physics::OverlapBox({4, 0, 0}, {6, 1, 1}, Quat(1, 0, 0, 0), small, 3), 3);
  Collider* big[16] = {};
  // The mask has a bit for each layer. Clearing bit 3 drops "other" and leaves b0 to b4.
  int n = Physics::OverlapBox({4, 0, 0}, {6, 1, 1}, Quat(1, 0, 0, 0), big, 16, ~(1u << 3));
  ASSERT_EQ(n, 5);
  // Also pins the order of the results, which here follows both creation and x.
  for (int i = 0; i < n; ++i) EXPECT_EQ(big[i]->gameObject().name(), Name("b", i));
  EXPECT_EQ(Physics::OverlapBox({4, 0, 0}, {6, 1, 1}, Quat(1, 0, 0, 0), big, 16), 6);
  // Rotated query: a thin box along z through x = 4 meets only b2 and "other".
  EXPECT_EQ(Physics::OverlapBox({4, 0, 0}, {6, 0.2f, 0.2f}, QuatFromEuler({0, 90, 0}), big, 16), 2);
}

TEST_F(QueryTest, RaycastReportsPointNormalDistanceAndCollider) {
  Ground();
  // The near face is at z = 5 - 1 = 4, and the ray runs at y = 1, clear of the ground's top at 0.
  BoxCollider& target = Box("target", {0, 1, 5}, {2, 2, 2});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, 100, hit));
  EXPECT_EQ(hit.collider, &target);
  EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
  EXPECT_NEAR(hit.point.z, 4.0f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
  // A reach of 3.5 ends half a unit short of the face.
  EXPECT_FALSE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, 3.5f, hit));
  // Clears bit 0, the layer objects start on, so the target is no longer a candidate.
  EXPECT_FALSE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, 100, hit, ~1u));
}

TEST_F(QueryTest, ClosestPointIsOnTheSurfaceOutsideAndThePointInside) {
  BoxCollider& box = Box("box", {1, 0, 0}, {2, 2, 2});
  box.transform().SetRotation(QuatFromEuler({0, 45, 0}));
  box.transform().SetLocalScale({2, 1, 1});  // 4 × 2 × 2, turned
  struct Case {
    Vec3 query, expected;
  };
  // Sine and cosine of 45 degrees. The turned box has its local -z along (-r, 0, -r), so the last
  // query is 5 units out from the centre (1, 0, 0) and its answer 1 unit out, half the depth of 2.
  const float r = std::sqrt(0.5f);
  const Case cases[] = {
      {{1, 5, 0}, {1, 1, 0}},                  // above: straight down onto the top face
      {{1.2f, 0.3f, 0.1f}, {1.2f, 0.3f, 0.1f}},  // inside
      {{1 - 5 * r, 0, -5 * r}, {1 - r, 0, -r}},  // off the local -z face, along its normal
  };
  for (const Case& c : cases) {
    Vec3 p = box.ClosestPoint(c.query);
    EXPECT_NEAR(glm::length(p - c.expected), 0.0f, 1e-4f) << c.query.x << " " << c.query.y << " " << c.query.z;
  }
  SphereCollider& ball = Object("ball", {0, 0, 10})->AddComponent<SphereCollider>();
  // No radius was set, so this relies on the default of 0.5: 10 - 0.5 = 9.5.
  EXPECT_NEAR(glm::length(ball.ClosestPoint({0, 0, 0}) - Vec3(0, 0, 9.5f)), 0.0f, 1e-5f);
}

TEST_F(QueryTest, WorldBoundsOfARotatedBoxAlsoWhileSwitchedOff) {
  BoxCollider& box = Box("box", {0, 2, 0}, {2, 1, 2});
  // The collider's own offset adds to the object's position: 2 + 1 = 3.
  box.SetCenter({0, 1, 0});
  box.transform().SetRotation(QuatFromEuler({0, 45, 0}));
  box.SetEnabled(false);
  Bounds b = box.bounds();
  EXPECT_NEAR(b.center.y, 3.0f, 1e-5f);
  // Turned by 45 degrees, half sizes of 1 and 1 reach 0.707 + 0.707 = 1.414 along x and z. The
  // turn is about y, so the height stays as it was.
  EXPECT_NEAR(b.extents.x, std::sqrt(2.0f), 1e-5f);
  EXPECT_NEAR(b.extents.y, 0.5f, 1e-5f);
  EXPECT_NEAR(b.extents.z, std::sqrt(2.0f), 1e-5f);
  Collider* buffer[4];
  EXPECT_EQ(Physics::OverlapBox({0, 3, 0}, {1, 1, 1}, Quat(1, 0, 0, 0), buffer, 4), 0) << "switched off";
}

TEST_F(QueryTest, MeshCollidersCollideAsTerrainAndAsConvexHulls) {
  GameObject* terrain = Object("terrain", {0, 0, 0});
  // The corners are listed so that the cross product of each triangle's edges points up, towards
  // the falling rock.
  terrain->AddComponent<MeshCollider>().SetMesh({{-10, 0, -10}, {-10, 0, 10}, {10, 0, 10}, {10, 0, -10}}, {0, 1, 2, 0, 2, 3});
  GameObject* rock = Object("rock", {0, 3, 0});
  auto& hull = rock->AddComponent<MeshCollider>();
  hull.SetConvex(true);
  std::vector<Vec3> cube;
  // Bits 0, 1 and 2 of i pick the sign of x, y and z, so 5 gives (0.5, -0.5, 0.5).
  for (int i = 0; i < 8; ++i) cube.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
  // A convex hull needs just the points, so the index list is empty.
  hull.SetMesh(cube, {});
  Rigidbody& rb = rock->AddComponent<Rigidbody>();
  EXPECT_NEAR(hull.Volume(), 1.0f, 1e-4f);
  Steps(100);
  // At rest the centre is half a cube above the terrain at y = 0.
  EXPECT_NEAR(rb.transform().position().y, 0.5f, 0.05f);
  // Taken through the body's transform, so a slight tilt or sink after landing does not upset the
  // check.
  Vec3 top = rb.transform().TransformPoint({0, 0.5f, 0});
  EXPECT_NEAR(glm::length(hull.ClosestPoint(top + Vec3(0, 5, 0)) - top), 0.0f, 0.02f);
}

}  // namespace
