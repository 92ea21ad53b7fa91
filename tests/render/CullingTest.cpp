// Culling over the cells of resting renderers: what lies far from the view is never looked at, and
// what is visible is exactly what testing every renderer against the view would give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/platform/Platform.h"
#include "engine/render/Bounds.h"
#include "engine/render/Camera.h"
#include "engine/render/Frustum.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderModule.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "tests/TestSupport.h"
#include "tests/TestTypes.h"

namespace cw {
namespace {

class Culling : public ::testing::Test {
 protected:
  Culling() : engine(cwtest::TestConfig()) {
    std::string error;
    EXPECT_TRUE(InstallPlatform(engine, cwtest::Headless(), error)) << error;
    camera = &engine.scene().CreateObject("Camera")->AddComponent<Camera>();
  }
  MeshRenderer& Box(Vec3 position, Vec3 size = Vec3(1)) {
    GameObject* o = engine.scene().CreateObject("box");
    o->transform().SetPosition(position);
    MeshFilter& f = o->AddComponent<MeshFilter>();
    f.primitive = MeshPrimitive::Box;
    f.size = size;
    MeshRenderer& r = o->AddComponent<MeshRenderer>();
    all.push_back(&r);
    return r;
  }
  // What testing every renderer against the main camera's view gives.
  bool BruteForceVisible(MeshRenderer& r) const {
    const Frustum f = Frustum::FromViewProjection(camera->view().ViewProjection());
    const Mesh* m = r.currentMesh();
    return r.isActiveAndEnabled() && m && m->vertexCount() > 0 && f.Intersects(r.bounds());
  }

  Engine engine;
  Camera* camera = nullptr;
  std::vector<MeshRenderer*> all;
};

TEST_F(Culling, ARendererFarFromTheViewIsNeverLookedAt) {
  // A road of props ahead of the camera, and one far behind it.
  for (int i = 0; i < 200; ++i) Box({static_cast<float>(i % 5) * 3 - 6, 0, static_cast<float>(i) * 4});
  MeshRenderer& far = Box({0, 0, -5000});
  MeshRenderer& near = Box({0, 0, 10});
  for (int i = 0; i < 120; ++i) {
    camera->transform().SetPosition({0, 3, static_cast<float>(i) * 0.5f});
    engine.Frame();
  }
  EXPECT_EQ(far.cullVisits(), 0u);
  EXPECT_FALSE(far.isVisible());
  EXPECT_GT(near.cullVisits(), 0u);
  const FrameStats& s = engine.GetModule<RenderModule>()->stats();
  EXPECT_EQ(s.renderers, 202);
  EXPECT_LT(s.visited, s.renderers);
}

TEST_F(Culling, ARendererBesideTheViewIsNotLookedAtThoughOthersAtItsDepthAre) {
  // Props across a wide field at the same depths; the camera looks down a narrow lane of it.
  for (int x = -10; x <= 10; ++x)
    for (int z = 0; z < 8; ++z) Box({static_cast<float>(x) * 20, 0, static_cast<float>(z) * 10 + 5});
  MeshRenderer& aside = Box({300, 0, 20});
  MeshRenderer& ahead = Box({0, 0, 20});
  camera->fieldOfView = 30;
  camera->transform().SetPosition({0, 2, -10});
  for (int i = 0; i < 20; ++i) engine.Frame();
  EXPECT_TRUE(ahead.isVisible());
  EXPECT_GT(ahead.cullVisits(), 0u);
  EXPECT_FALSE(aside.isVisible());
  EXPECT_EQ(aside.cullVisits(), 0u) << "its cell's box is out of view";
  for (MeshRenderer* r : all) EXPECT_EQ(r->isVisible(), BruteForceVisible(*r));
}

TEST_F(Culling, VisibilityIsTheBruteForceTestsOverCameraPoses) {
  for (int x = -4; x <= 4; ++x)
    for (int z = -10; z <= 60; ++z) Box({static_cast<float>(x) * 6, 0, static_cast<float>(z) * 5});
  Box({0, 0, 20}, {2, 2, 300});   // one deeper than a slab reaches
  Box({10, 0, 30}, {200, 2, 2});  // one wider than many cells
  MeshRenderer& mover = Box({0, 1, 0});
  struct Pose {
    const char* name;
    Vec3 position;
    Vec3 euler;
  };
  const Pose poses[] = {
      {"down the road", {0, 3, -5}, {10, 0, 0}},
      {"turned round", {0, 3, 100}, {10, 180, 0}},
      {"looking aside", {0, 2, 40}, {0, 90, 0}},
      {"high above", {0, 80, 100}, {90, 0, 0}},
      {"far past the end", {0, 3, 900}, {0, 0, 0}},
      {"back at the start", {0, 3, -40}, {5, 0, 0}},
  };
  int frame = 0, seen = 0;
  for (const Pose& p : poses) {
    SCOPED_TRACE(p.name);
    camera->transform().SetPosition(p.position);
    camera->transform().SetRotation(QuatFromEuler(p.euler));
    // A few frames: the mover goes on moving while the rest lie still.
    for (int i = 0; i < 12; ++i, ++frame) {
      mover.transform().SetPosition({0, 1, static_cast<float>(frame)});
      engine.Frame();
    }
    int mismatches = 0, visible = 0;
    for (MeshRenderer* r : all) {
      if (r->isVisible() != BruteForceVisible(*r)) ++mismatches;
      visible += r->isVisible();
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(engine.GetModule<RenderModule>()->stats().visible, visible);
    seen += visible;
  }
  EXPECT_GT(seen, 100) << "the poses see the props";
}

TEST_F(Culling, AMeshChangedByCodeIsSeenWhereItIsNow) {
  MeshRenderer& r = Box({0, 0, 10});
  for (int i = 0; i < 20; ++i) engine.Frame();  // at rest in its slab
  ASSERT_TRUE(r.isVisible());
  // The mesh grows far to the side, out of the view, without the object moving.
  MeshFilter* f = r.GetComponent<MeshFilter>();
  Mesh& m = *f->mesh();
  std::vector<Vec3> moved = m.vertices();
  for (Vec3& v : moved) v.x += 500;
  m.SetVertices(moved);
  engine.Frame();
  EXPECT_FALSE(r.isVisible());
  EXPECT_EQ(r.isVisible(), BruteForceVisible(r));
}

// Moves its object in its Start hook, as a level's builders place what they make.
class StartPlacer : public Component {
 public:
  float z = 0;
  void Start() override { transform().SetPosition({0, 0, z}); }
  static void Describe(TypeBuilder<StartPlacer>& d) { d.Field("z", &StartPlacer::z); }
};
CW_TEST_COMPONENT(StartPlacer);

TEST(CullingAtLoad, WhatALoadPlacedRestsBeforeTheFirstFrame) {
  // A box that its Start hook puts near the view, and one it puts far behind it.
  cwtest::TempDir dir;
  dir.Write("scenes.json", R"({"scenes": ["a.json"]})");
  const std::string box = R"({"type": "MeshFilter", "primitive": "box"}, {"type": "MeshRenderer"})";
  dir.Write("a.json", R"({"objects": [
    {"name": "Camera", "position": [0, 3, 0], "components": [{"type": "Camera"}]},
    {"name": "near", "components": [)" + box + R"(, {"type": "StartPlacer", "z": 10}]},
    {"name": "far", "components": [)" + box + R"(, {"type": "StartPlacer", "z": -5000}]}]})");
  Engine engine(cwtest::TestConfig(dir.path()));
  std::string error;
  ASSERT_TRUE(InstallPlatform(engine, cwtest::Headless(), error)) << error;
  ASSERT_TRUE(engine.LoadSceneList(&error)) << error;
  ASSERT_TRUE(engine.LoadSceneNow(0, &error)) << error;
  engine.Frame();
  MeshRenderer* near = engine.scene().Find("near")->GetComponent<MeshRenderer>();
  MeshRenderer* far = engine.scene().Find("far")->GetComponent<MeshRenderer>();
  EXPECT_TRUE(near->isVisible());
  EXPECT_FALSE(far->isVisible());
  EXPECT_EQ(far->cullVisits(), 0u) << "its move at the load is no motion to follow frame by frame";
  // A move in play is followed again, from the frame it happens in.
  far->transform().SetPosition({0, 0, 12});
  engine.Frame();
  EXPECT_TRUE(far->isVisible());
}

TEST(BoundsTransformed, TheCentreIsWhatTheMatrixGivesToTheBit) {
  // Culling's boxes and the draw lists' must agree with glm's own product exactly.
  const Bounds box({0.37f, -1.9f, 12.3f}, {0.5f, 2.25f, 0.125f});
  const std::pair<const char*, Mat4> cases[] = {
      {"identity", Mat4(1)},
      {"turned and moved", glm::mat4_cast(QuatFromEuler({17, -63, 29})) * Mat4(1)},
      {"scaled along a turned axis", Mat4(Vec4(1.7f, 0.3f, -0.2f, 0), Vec4(-0.4f, 0.9f, 0.6f, 0),
                                          Vec4(0.1f, -2.2f, 3.3f, 0), Vec4(-41.3f, 7.77f, 1003.5f, 1))},
  };
  for (const auto& [name, m] : cases) {
    SCOPED_TRACE(name);
    const Vec3 want = Vec3(m * Vec4(box.center, 1.0f));
    const Bounds got = box.Transformed(m);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(got.center[i], want[i]) << "axis " << i;
  }
}

}  // namespace
}  // namespace cw
