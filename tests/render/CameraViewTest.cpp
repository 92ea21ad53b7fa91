// Projection, screen rays and frustum culling against hand-computed cases.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/CameraView.h"
#include "engine/render/Frustum.h"

namespace cw {
namespace {

// 90 degrees vertical, aspect 0.5 on a 500 x 1000 screen: at depth d the view spans
// x in [-d/2, d/2] and y in [-d, d].
CameraView TestView(Vec3 position = {0, 0, 0}, Vec3 euler = {0, 0, 0}) {
  CameraView v;
  v.position = position;
  v.rotation = QuatFromEuler(euler);
  // Half of 90 degrees has a tangent of 1, so the half height equals the depth. This keeps the
  // expected values easy to work out.
  v.fieldOfView = 90.0f;
  v.aspect = 0.5f;
  v.nearClip = 0.5f;
  v.farClip = 100.0f;
  // Must keep the same ratio as the aspect, 500 / 1000 = 0.5, or pixels and projection would
  // disagree.
  v.pixelSize = {500, 1000};
  return v;
}

// The expected x and y are pixels from the lower left corner, and z is the depth along the
// camera's forward axis, not the distance to the point.
struct ProjectionCase {
  const char* name;
  Vec3 cameraPosition, cameraEuler, world, screen;
};

TEST(CameraView, WorldToScreenPointMatchesHandComputedCases) {
  // Worked for the lower left quarter: at depth 10 the half width is 5 and the half height 10, so
  // (-2.5, -5) is -0.5 on both axes, or a quarter of the way across: 125 and 250. For (1, 2, -10)
  // the division by a negative depth gives -0.2 on both axes, hence 200 and 400.
  const ProjectionCase cases[] = {
      {"centre", {0, 0, 0}, {0, 0, 0}, {0, 0, 10}, {250, 500, 10}},
      {"right edge", {0, 0, 0}, {0, 0, 0}, {5, 0, 10}, {500, 500, 10}},
      {"left edge", {0, 0, 0}, {0, 0, 0}, {-5, 0, 10}, {0, 500, 10}},
      {"top edge", {0, 0, 0}, {0, 0, 0}, {0, 10, 10}, {250, 1000, 10}},
      {"lower left quarter", {0, 0, 0}, {0, 0, 0}, {-2.5f, -5, 10}, {125, 250, 10}},
      {"moved camera", {1, 2, 3}, {0, 0, 0}, {1, 2, 13}, {250, 500, 10}},
      // A positive yaw turns forward from +z to +x; right becomes -z.
      {"yawed camera centre", {0, 0, 0}, {0, 90, 0}, {10, 0, 0}, {250, 500, 10}},
      {"yawed camera right edge", {0, 0, 0}, {0, 90, 0}, {10, 0, -5}, {500, 500, 10}},
      // Pitching down 45 degrees (positive x turns forward towards -y).
      {"pitched camera", {0, 0, 0}, {45, 0, 0}, {0, -10, 10}, {250, 500, 14.1421356f}},
      // Behind the camera: negative depth, x and y mirrored through the centre.
      {"behind", {0, 0, 0}, {0, 0, 0}, {0, 0, -10}, {250, 500, -10}},
      {"behind, right of the axis", {0, 0, 0}, {0, 0, 0}, {1, 2, -10}, {200, 400, -10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Vec3 s = TestView(c.cameraPosition, c.cameraEuler).WorldToScreenPoint(c.world);
    EXPECT_NEAR(s.x, c.screen.x, 1e-3f);
    EXPECT_NEAR(s.y, c.screen.y, 1e-3f);
    EXPECT_NEAR(s.z, c.screen.z, 1e-3f);
  }
}

TEST(CameraView, ScreenPointToRayStartsOnTheNearPlane) {
  const CameraView v = TestView();
  const Ray centre = v.ScreenPointToRay({250, 500});
  // Rays start at the near distance of 0.5, not at the camera's position.
  EXPECT_NEAR(glm::distance(centre.origin, Vec3(0, 0, 0.5f)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(centre.direction, Vec3(0, 0, 1)), 0.0f, 1e-5f);
  // The top-right corner: (0.5, 1, 1) before normalising.
  const Ray corner = v.ScreenPointToRay({500, 1000});
  // At depth 0.5 the half width is 0.25 and the half height 0.5.
  EXPECT_NEAR(glm::distance(corner.origin, Vec3(0.25f, 0.5f, 0.5f)), 0.0f, 1e-5f);
  // (0.5, 1, 1) has length 1.5, and dividing by it gives (1, 2, 2) / 3.
  EXPECT_NEAR(glm::distance(corner.direction, Vec3(1, 2, 2) / 3.0f), 0.0f, 1e-5f);
  const Ray yawed = TestView({0, 0, 0}, {0, 90, 0}).ScreenPointToRay({250, 500});
  EXPECT_NEAR(glm::distance(yawed.direction, Vec3(1, 0, 0)), 0.0f, 1e-5f);
}

TEST(CameraView, RayPointsProjectBackOntoTheirPixel) {
  // Moved and turned about all three axes, so the round trip does not depend on a camera lined up
  // with the world.
  const CameraView v = TestView({3, 1, -2}, {20, -35, 10});
  for (const Vec2 pixel : {Vec2(0, 0), Vec2(500, 1000), Vec2(17, 940), Vec2(321, 123)}) {
    const Ray r = v.ScreenPointToRay(pixel);
    // Distance 0 is the ray's start on the near plane, which already has a positive depth.
    for (float d : {0.0f, 1.0f, 40.0f}) {
      const Vec3 s = v.WorldToScreenPoint(r.GetPoint(d));
      EXPECT_NEAR(s.x, pixel.x, 1e-2f);
      EXPECT_NEAR(s.y, pixel.y, 1e-2f);
      EXPECT_GT(s.z, 0.0f);
    }
  }
}

TEST(CameraView, ViewProjectionAgreesWithWorldToScreenPoint) {
  const CameraView v = TestView({1, 2, -3}, {10, 30, 0});
  const Vec3 world(4, 1, 12);
  const Vec4 clip = v.ViewProjection() * Vec4(world, 1.0f);
  const Vec3 s = v.WorldToScreenPoint(world);
  // Dividing by w gives -1 to 1, halving and shifting gives 0 to 1, and the screen size turns that
  // into pixels.
  EXPECT_NEAR((clip.x / clip.w * 0.5f + 0.5f) * 500.0f, s.x, 1e-2f);
  EXPECT_NEAR((clip.y / clip.w * 0.5f + 0.5f) * 1000.0f, s.y, 1e-2f);
  EXPECT_NEAR(clip.w, s.z, 1e-4f);  // GL's w is the depth along forward
}

struct CullCase {
  const char* name;
  // Given as centre and half extents, so {1, 1, 1} is a box 2 units wide.
  Bounds box;
  bool visible;
};

TEST(Frustum, CullsBoxesAgainstTheView) {
  // The side cases turn on the box's far face at z = 11, where the view is widest. A box at 5.5
  // starts at x = 4.5 and is seen; one at 6.6 starts at 5.6 and just misses 5.5; one at y = 13
  // starts at 12, above 11. The huge box has all its corners outside the view, so a test of
  // corners alone would wrongly drop it.
  const CullCase cases[] = {
      {"inside", {{0, 0, 10}, {1, 1, 1}}, true},
      {"outside to the right", {{50, 0, 10}, {1, 1, 1}}, false},
      {"partly inside across the right edge", {{5.5f, 0, 10}, {1, 1, 1}}, true},
      // The far face at z = 11 reaches to x = 5.5.
      {"just outside the right edge", {{6.6f, 0, 10}, {1, 1, 1}}, false},
      {"above the top", {{0, 13, 10}, {1, 1, 1}}, false},
      {"behind", {{0, 0, -10}, {1, 1, 1}}, false},
      {"around the camera", {{0, 0, 0}, {1, 1, 1}}, true},
      {"beyond the far plane", {{0, 0, 150}, {1, 1, 1}}, false},
      {"huge, containing the view", {{0, 0, 0}, {500, 500, 500}}, true},
  };
  // The planes come from the matrix alone, so near, far and field of view need not be passed
  // again.
  const Frustum f = Frustum::FromViewProjection(TestView().ViewProjection());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(f.Intersects(c.box), c.visible);
  }
  const Frustum yawed = Frustum::FromViewProjection(TestView({0, 0, 0}, {0, 90, 0}).ViewProjection());
  // Turned to look along +x, the view now holds the box on that axis and loses the one on +z that
  // the first view saw.
  EXPECT_TRUE(yawed.Intersects({{10, 0, 0}, {1, 1, 1}}));
  EXPECT_FALSE(yawed.Intersects({{0, 0, 10}, {1, 1, 1}}));
}

TEST(Bounds, TransformedBoxEnclosesTheRotatedCorners) {
  const Bounds b({1, 0, 0}, {1, 2, 3});
  // The right-hand factor applies first: the box is turned about the origin and then lifted by 5.
  const Mat4 m = glm::translate(Mat4(1.0f), Vec3(0, 5, 0)) * glm::mat4_cast(QuatFromEuler({0, 90, 0}));
  const Bounds t = b.Transformed(m);
  // Yaw 90: x -> -z, z -> x.
  EXPECT_NEAR(glm::distance(t.center, Vec3(0, 5, -1)), 0.0f, 1e-5f);
  // The quarter turn swaps the half sizes along x and z, so (1, 2, 3) becomes (3, 2, 1).
  EXPECT_NEAR(glm::distance(t.extents, Vec3(3, 2, 1)), 0.0f, 1e-5f);
}

}  // namespace
}  // namespace cw
