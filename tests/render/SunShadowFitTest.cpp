// Where the sun's shadow map lies: over the ground the follow camera sees, for any sun, with a
// texel that keeps its size as the camera moves along.
#include <gtest/gtest.h>

#include "engine/render/SunShadowFit.h"

namespace cw {
namespace {

CameraView FollowView(float z) {
  CameraView v;
  v.position = {0, 13, z};
  v.rotation = QuatFromEuler({52, 0, 0});
  return v;
}

Vec3 InMap(const SunShadowFit& fit, const Vec3& world) {
  const Vec4 p = fit.toTexture * Vec4(world, 1.0f);
  return Vec3(p) / p.w;
}

TEST(SunShadowFit, TheMapHoldsTheGroundInViewAndWhatStandsOnIt) {
  struct Case {
    const char* name;
    Vec3 light;
  } cases[] = {
      {"overhead", {0, -1, 0}},
      {"the game's sun", {0.27f, -0.77f, 0.58f}},
      {"low, from the side", {1, -0.25f, 0}},
      {"from ahead", {0, -0.6f, -0.8f}},
  };
  const CameraView view = FollowView(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SunShadowFit fit = SunShadowFit::Fit(view, c.light, 0, 60, 8, 1024);
    for (Vec2 corner : {Vec2(0, 0), Vec2(1, 0), Vec2(0, 1), Vec2(1, 1), Vec2(0.5f, 0.5f)}) {
      const Ray r = view.ScreenPointToRay(corner * view.pixelSize);
      const Vec3 ground = r.origin + r.direction * (-r.origin.y / r.direction.y);
      for (Vec3 p : {ground, ground + Vec3(0, 6, 0)}) {
        const Vec3 m = InMap(fit, p);
        EXPECT_GT(m.x, 0.0f);
        EXPECT_LT(m.x, 1.0f);
        EXPECT_GT(m.y, 0.0f);
        EXPECT_LT(m.y, 1.0f);
        EXPECT_GT(m.z, 0.0f);
        EXPECT_LT(m.z, 1.0f);
      }
    }
    // Nearer the sun is nearer in depth: a caster's depth is below the ground's under it.
    const Vec3 ground(0, 0, 15), above = ground - SafeNormalize(c.light) * 2.0f;
    EXPECT_LT(InMap(fit, above).z, InMap(fit, ground).z);
  }
}

TEST(SunShadowFit, TheTexelKeepsItsSizeAsTheCameraFollows) {
  const Vec3 sun(0.27f, -0.77f, 0.58f);
  const SunShadowFit a = SunShadowFit::Fit(FollowView(1), sun, 0, 60, 8, 1024);
  const SunShadowFit b = SunShadowFit::Fit(FollowView(1.37f), sun, 0, 60, 8, 1024);
  EXPECT_FLOAT_EQ(a.texelWorld, b.texelWorld);
  // And the grid stays put: a world point falls at the same place within its texel.
  const Vec3 p(0.3f, 0, 12);
  const float ta = InMap(a, p).x * 1024, tb = InMap(b, p).x * 1024;
  EXPECT_NEAR(ta - std::floor(ta), tb - std::floor(tb), 1e-2f);
}

}  // namespace
}  // namespace cw
