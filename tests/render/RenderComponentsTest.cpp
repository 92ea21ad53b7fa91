// Renderer components in a headless engine: culling, shared and own materials, assets, combining.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/core/Screen.h"
#include "engine/data/Assets.h"
#include "engine/data/Codec.h"  // Assets::Load's template body
#include "engine/data/DataError.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PostProcessProfile.h"
#include "engine/render/RenderModule.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "tests/TestSupport.h"

namespace cw {
namespace {

// Drives render components through whole engine frames on a headless platform and reads the
// outcome back from the components and the render module's counters. The fixture builds an engine
// with one camera, and Box adds one renderer per call, so a culling test places boxes, runs
// engine.Frame() and then asks isVisible(). Materials, meshes and camera projection are checked
// without running a frame. The asset test stands apart: it builds its own engine over a temporary
// directory and loads material and post-process files from there.
class HeadlessRender : public ::testing::Test {
 protected:
  HeadlessRender() : engine(cwtest::TestConfig()) {
    std::string error;
    EXPECT_TRUE(InstallPlatform(engine, cwtest::Headless(), error)) << error;
    GameObject* cam = engine.scene().CreateObject("Camera");
    camera = &cam->AddComponent<Camera>();
  }
  MeshRenderer& Box(const char* name, Vec3 position) {
    GameObject* o = engine.scene().CreateObject(name);
    o->transform().SetPosition(position);
    o->AddComponent<MeshFilter>().primitive = MeshPrimitive::Box;
    return o->AddComponent<MeshRenderer>();
  }

  Engine engine;
  Camera* camera = nullptr;
};

TEST_F(HeadlessRender, CullingSetsVisibilityEveryFrameWithoutAGpu) {
  MeshRenderer& front = Box("front", {0, 0, 10});
  MeshRenderer& behind = Box("behind", {0, 0, -10});
  // At depth 10 an x of 40 lies about 76 degrees off the view axis, so this box is outside the
  // side of the view although it is in front of the camera.
  MeshRenderer& side = Box("side", {40, 0, 10});
  MeshRenderer& off = Box("off", {0, 0, 12});
  off.SetEnabled(false);
  engine.Frame();
  EXPECT_TRUE(front.isVisible());
  EXPECT_FALSE(behind.isVisible());
  EXPECT_FALSE(side.isVisible());
  EXPECT_FALSE(off.isVisible());
  EXPECT_EQ(engine.GetModule<RenderModule>()->stats().visible, 1);
  // Of the four boxes the disabled one is missing from this total too, not just from the visible
  // count; the two culled boxes still count as renderers.
  EXPECT_EQ(engine.GetModule<RenderModule>()->stats().renderers, 3);

  // Half a turn about y makes the camera look along -z, so front and behind swap results though
  // neither has moved. A flag kept from the frame before would fail here.
  camera->transform().SetRotation(QuatFromEuler({0, 180, 0}));  // turn round
  engine.Frame();
  EXPECT_FALSE(front.isVisible());
  EXPECT_TRUE(behind.isVisible());

  behind.gameObject().SetActive(false);
  engine.Frame();
  EXPECT_FALSE(behind.isVisible());
}

TEST_F(HeadlessRender, WithoutACameraNothingIsVisible) {
  MeshRenderer& front = Box("front", {0, 0, 10});
  // This first frame sets the flag to true, so the false at the end shows that a frame without a
  // camera clears it, not that it was never set.
  engine.Frame();
  EXPECT_TRUE(front.isVisible());
  camera->SetEnabled(false);
  // Disabling the camera takes it out of Camera::main() at once, with no frame in between.
  EXPECT_EQ(Camera::main(), nullptr);
  engine.Frame();
  EXPECT_FALSE(front.isVisible());
}

TEST_F(HeadlessRender, CameraUsesTheScreenAndItsObject) {
  Screen::SetSize(500, 1000);
  camera->fieldOfView = 90;
  camera->transform().SetPosition({1, 2, 3});
  EXPECT_EQ(Camera::main(), camera);
  EXPECT_FLOAT_EQ(camera->aspect(), 0.5f);
  // With a 90 degree vertical field of view, half the view height at depth 10 is 10, and half the
  // width is 10 * 0.5 = 5. An offset of 2.5 is thus halfway from the centre to the right edge: 250
  // + 0.5 * 250 = 375. No vertical offset gives the middle, 500, and z is the depth, 13 - 3 = 10.
  const Vec3 s = camera->WorldToScreenPoint({1 + 2.5f, 2, 13});
  EXPECT_NEAR(s.x, 375, 1e-3);
  EXPECT_NEAR(s.y, 500, 1e-3);
  EXPECT_NEAR(s.z, 10, 1e-4);
  // An aspect set by hand wins over the one taken from the screen, which is still 500 by 1000
  // here.
  camera->SetAspect(1.0f);
  EXPECT_FLOAT_EQ(camera->aspect(), 1.0f);
  // The size is set through a static call and not on this test's engine, so 540 by 960 is put in
  // place for the tests that follow.
  Screen::SetSize(540, 960);
}

TEST_F(HeadlessRender, SharedMaterialChangesEveryUserAndOwnCopiesDoNot) {
  auto shared = std::make_shared<Material>();
  MeshRenderer& a = Box("a", {0, 0, 5});
  MeshRenderer& b = Box("b", {1, 0, 5});
  MeshRenderer& c = Box("c", {2, 0, 5});
  for (MeshRenderer* r : {&a, &b, &c}) r->SetSharedMaterial(shared);
  // The colour changes after the material was handed out, so b sees red only because it holds the
  // same object.
  shared->SetColor(Color(1, 0, 0, 1));
  EXPECT_EQ(b.sharedMaterial->color(), Color(1, 0, 0, 1));

  // The copy starts from the shared material and replaces it in c: from here on c.sharedMaterial
  // is the own copy as well, which the _Scale check on it below relies on.
  Material& own = c.material();  // copies on first use
  EXPECT_EQ(&own, &c.material());
  own.SetFloat("_Scale", 2.0f);
  own.SetColor(Color(0, 1, 0, 1));
  EXPECT_EQ(a.sharedMaterial->color(), Color(1, 0, 0, 1));
  EXPECT_FALSE(a.sharedMaterial->HasFloat("_Scale"));
  EXPECT_FLOAT_EQ(c.sharedMaterial->GetFloat("_Scale"), 2.0f);
  // Turning the old shared material blue must not reach c, whose copy stays green.
  shared->SetColor(Color(0, 0, 1, 1));
  EXPECT_EQ(c.material().color(), Color(0, 1, 0, 1));
}

TEST_F(HeadlessRender, EqualPrimitivesShareOneMeshAndOwnMeshesAreCopies) {
  MeshRenderer& a = Box("a", {0, 0, 5});
  MeshRenderer& b = Box("b", {1, 0, 5});
  MeshFilter* fa = a.gameObject().GetComponent<MeshFilter>();
  MeshFilter* fb = b.gameObject().GetComponent<MeshFilter>();
  EXPECT_EQ(fa->sharedMesh(), fb->sharedMesh());
  // Asking for mesh() gives this filter a mesh of its own, while fb keeps the common one.
  // Colouring the common mesh instead would tint every box that uses it.
  Mesh& own = *fa->mesh();
  EXPECT_NE(&own, fb->sharedMesh().get());
  own.SetColor(Color(1, 0, 0, 1));
  EXPECT_TRUE(fb->sharedMesh()->colors().empty());
  // The renderer draws from the filter's own mesh once there is one.
  EXPECT_EQ(a.currentMesh(), &own);
}

TEST_F(HeadlessRender, CombiningChildCubesPutsThemInTheParentSpace) {
  // A parent turned and moved; its cubes keep their local places in the combined mesh.
  GameObject* root = engine.scene().CreateObject("root");
  root->transform().SetPosition({10, 0, 0});
  root->transform().SetRotation(QuatFromEuler({0, 90, 0}));
  std::vector<CombineInstance> pieces;
  for (float x : {-1.0f, 1.0f}) {
    GameObject* cube = engine.scene().CreateObject("cube", &root->transform());
    cube->transform().SetLocalPosition({x, 0, 0});
    cube->AddComponent<MeshFilter>().primitive = MeshPrimitive::Box;
    // The child's world matrix followed by the root's inverse leaves the child's place relative to
    // the root. With the world matrix alone the cubes would lie around x = 10 and spread along z,
    // since the root is turned by 90 degrees.
    pieces.push_back({cube->GetComponent<MeshFilter>()->sharedMesh(),
                      root->transform().worldToLocal() * cube->transform().localToWorld()});
  }
  Mesh combined;
  combined.CombineMeshes(pieces);
  // Each box brings 24 vertices, so two make 48. Unit cubes centred at x = -1 and x = 1 reach from
  // -1.5 to 1.5 and stay 1 deep in z.
  EXPECT_EQ(combined.vertexCount(), 48);
  EXPECT_NEAR(combined.bounds().min().x, -1.5f, 1e-4f);
  EXPECT_NEAR(combined.bounds().max().x, 1.5f, 1e-4f);
  EXPECT_NEAR(combined.bounds().size().z, 1.0f, 1e-4f);
}

TEST(RenderAssets, MaterialAndProfileFilesLoadAndBadOnesNameThePlace) {
  cwtest::TempDir dir;
  dir.Write("materials/mask.json", R"({
    // the full-screen mask
    "shader": "screen_mask", "color": [0, 0, 0, 1], "transparent": true,
    "floats": {"_Scale": 0.5, "_Aspect": 0.5625}
  })");
  dir.Write("materials/typo.json", R"({"shader": "lit", "colour": [1, 0, 0]})");
  dir.Write("materials/badfloat.json", R"({"floats": {"_Scale": "big"}})");
  dir.Write("materials/badcull.json", R"({"cull": "sideways"})");
  dir.Write("post/night.json", R"({"tint": [0.5, 0.6, 1], "saturation": 0.8, "vignette": 0.4})");
  Engine engine(cwtest::TestConfig(dir.path()));

  auto mask = Assets::Load<Material>("materials/mask.json");
  EXPECT_EQ(mask->shader, "screen_mask");
  EXPECT_TRUE(mask->transparent);
  EXPECT_EQ(mask->color(), Color(0, 0, 0, 1));
  EXPECT_FLOAT_EQ(mask->GetFloat("_Aspect"), 0.5625f);
  EXPECT_EQ(Assets::Load<Material>("materials/mask.json"), mask);  // one shared asset

  auto night = Assets::Load<PostProcessProfile>("post/night.json");
  EXPECT_FLOAT_EQ(night->saturation, 0.8f);
  // The file says nothing about contrast, so the field keeps its default.
  EXPECT_FLOAT_EQ(night->contrast, 1.0f);

  const struct {
    const char* file;
    // Text the error must hold besides the file name: the unknown key, the key with the wrong kind
    // of value, or, for the bad cull value, the word "back", which is not in the file and so has
    // to come from the loader.
    const char* mentions;
  } bad[] = {{"materials/typo.json", "colour"}, {"materials/badfloat.json", "_Scale"}, {"materials/badcull.json", "back"}};
  for (const auto& b : bad) {
    SCOPED_TRACE(b.file);
    try {
      Assets::Load<Material>(b.file);
      // Reached only if the load did not throw. An exception other than DataError passes the catch
      // and fails the test as well.
      ADD_FAILURE() << "loaded";
    } catch (const DataError& e) {
      EXPECT_NE(std::string(e.what()).find(b.file), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(b.mentions), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace cw
