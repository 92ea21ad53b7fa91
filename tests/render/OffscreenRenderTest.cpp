// Real drawing on SDL's offscreen driver with Mesa: what the projection says is where the pixels
// are. These tests fail (never skip) when no GL ES 3 context can be made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

#include "engine/Engine.h"
#include "engine/anim/ParticleEffect.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/gl/GlDynamicBatch.h"
#include "engine/render/ScreenMask.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "tests/TestSupport.h"

namespace cw {
namespace {

constexpr int kWidth = 270, kHeight = 480;
const Color kBackground(0, 0, 1, 1);
const Color kBoxColor(1, 0, 0, 1);

struct Rgb {
  int r, g, b;
};

// Sets up a headless engine with a camera at (0, 1, -6) looking along +z, and lets a test compare
// a world point with the drawn colour: Project gives the screen point and At reads it from the
// pixels the last Draw kept. Project uses the camera's present pose, so the camera must not move
// between drawing and reading.
class OffscreenRender : public ::testing::Test {
 protected:
  OffscreenRender() : engine(cwtest::TestConfig()) {
    // SDL picks its video driver when video starts, so the variable has to be set before
    // InstallPlatform.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    options.mode = PlatformMode::Screenshot;
    options.width = kWidth;
    options.height = kHeight;
    options.frames = 1;
    std::string error;
    installed = InstallPlatform(engine, options, error);
    // No context in CI is a failure of the set-up (Mesa's EGL/DRI packages), not a reason to skip.
    EXPECT_TRUE(installed) << error;
    render = engine.GetModule<RenderModule>();
    GameObject* cam = engine.scene().CreateObject("Camera");
    cam->transform().SetPosition({0, 1, -6});
    camera = &cam->AddComponent<Camera>();
    camera->backgroundColor = kBackground;
  }
  // The mask material is static state that outlives the engine; left in place, it would lie over
  // whatever the next test draws.
  ~OffscreenRender() override { ScreenMask::SetMaterial(nullptr); }

  MeshRenderer& Box(Vec3 position, const Color& color) {
    GameObject* o = engine.scene().CreateObject("box");
    o->transform().SetPosition(position);
    o->AddComponent<MeshFilter>().primitive = MeshPrimitive::Box;
    auto& r = o->AddComponent<MeshRenderer>();
    r.SetSharedMaterial(std::make_shared<Material>("unlit"));
    r.sharedMaterial->SetColor(color);
    return r;
  }

  // The size goes into the mesh filter, not the transform's scale, so shapes of different sizes
  // have different meshes. A caller with a mesh of its own passes MeshPrimitive::None and sets the
  // mesh afterwards.
  MeshRenderer& Shape(MeshPrimitive primitive, Vec3 position, Vec3 size, std::shared_ptr<Material> material) {
    GameObject* o = engine.scene().CreateObject("shape");
    o->transform().SetPosition(position);
    auto& f = o->AddComponent<MeshFilter>();
    f.primitive = primitive;
    f.size = size;
    auto& r = o->AddComponent<MeshRenderer>();
    r.SetSharedMaterial(std::move(material));
    return r;
  }

  // Draws one frame and keeps its pixels.
  void Draw() {
    ASSERT_TRUE(installed);
    // The capture is asked for before the frame it is to keep and taken after it. Four bytes a
    // pixel make 270 * 480 * 4 = 518400 bytes, the size that At's index relies on.
    render->RequestCapture();
    engine.Frame();
    pixels = render->TakeCapture();
    ASSERT_EQ(pixels.size(), size_t{kWidth} * kHeight * 4);
  }
  // The pixel at screen point p (origin bottom-left, y up).
  Rgb At(Vec2 p) const {
    // The rows are stored top first, so y is flipped: point (5, 5) is in row 479 - 5 = 474 and
    // starts at byte (474 * 270 + 5) * 4 = 511940. Fractions are cut off, and p must lie on the
    // screen for the index to fall inside pixels.
    const int x = static_cast<int>(p.x), yUp = static_cast<int>(p.y);
    const size_t i = (static_cast<size_t>(kHeight - 1 - yUp) * kWidth + static_cast<size_t>(x)) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
  }
  Vec2 Project(Vec3 world) const { return Vec2(camera->WorldToScreenPoint(world)); }

  Engine engine;
  PlatformOptions options;
  bool installed = false;
  RenderModule* render = nullptr;
  Camera* camera = nullptr;
  std::vector<uint8_t> pixels;
};

bool IsRed(Rgb c) { return c.r > 240 && c.g < 15 && c.b < 15; }
bool IsBackground(Rgb c) { return c.r < 15 && c.g < 15 && c.b > 240; }

TEST_F(OffscreenRender, BoxAppearsWhereTheProjectionPutsIt) {
  Box({1, 1, 2}, kBoxColor);
  Draw();
  EXPECT_TRUE(IsRed(At(Project({1, 1, 2}))));
  // The silhouette's right and top edges are those of the face nearest the camera (z = 1.5).
  const Vec2 right = Project({1.5f, 1, 1.5f});
  // Three pixels to either side of the projected edge leave room for rounding in rasterisation
  // while still pinning the edge down.
  EXPECT_TRUE(IsRed(At(right - Vec2(3, 0))));
  EXPECT_TRUE(IsBackground(At(right + Vec2(3, 0))));
  const Vec2 top = Project({1, 1.5f, 1.5f});
  EXPECT_TRUE(IsRed(At(top - Vec2(0, 3))));
  EXPECT_TRUE(IsBackground(At(top + Vec2(0, 3))));
  // Left of the screen centre is empty (x right in a left-handed world).
  EXPECT_TRUE(IsBackground(At(Project({-1, 1, 2}))));
  EXPECT_GE(render->stats().drawCalls, 1);
  EXPECT_EQ(render->stats().triangles, 12);
}

TEST_F(OffscreenRender, ScreenshotModeWritesThePng) {
  Box({0, 1, 2}, kBoxColor);
  cwtest::TempDir dir;
  options.screenshotPath = (dir.path() / "shot.png").string();
  options.frames = 2;
  ASSERT_TRUE(installed);
  ASSERT_EQ(RunPlatform(engine, options), 0);
  int w = 0, h = 0, n = 0;
  // Asking for four channels gives the layout At reads, top row first, whatever the file holds.
  // Once copied into pixels, the picture can be checked with the same helpers as a captured one.
  unsigned char* data = stbi_load(options.screenshotPath.c_str(), &w, &h, &n, 4);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(w, kWidth);
  EXPECT_EQ(h, kHeight);
  pixels.assign(data, data + size_t{kWidth} * kHeight * 4);
  stbi_image_free(data);
  EXPECT_TRUE(IsRed(At(Project({0, 1, 2}))));
  EXPECT_TRUE(IsBackground(At({5, 5})));
}

TEST_F(OffscreenRender, IdenticalPropsDrawInstanced) {
  // Box gives each its own material; putting one shared material in its place leaves 200 equal
  // meshes in one state, which can go out in a single call.
  auto shared = std::make_shared<Material>("lit");
  for (int i = 0; i < 200; ++i) {
    Box({static_cast<float>(i % 10) - 5.0f, 0.5f, 4.0f + static_cast<float>(i / 10)}, kBoxColor)
        .SetSharedMaterial(shared);
  }
  Draw();
  // The nearest rows reach past the screen's sides: those boxes are culled.
  const int visible = render->stats().visible;
  EXPECT_GT(visible, 150);
  EXPECT_LT(visible, 200);
  EXPECT_EQ(render->stats().drawCalls, 1);
  EXPECT_EQ(render->stats().triangles, visible * 12);
  render->SetInstancing(false);
  Draw();
  EXPECT_EQ(render->stats().drawCalls, visible);
}

TEST_F(OffscreenRender, ScreenMaskHidesAllAtZeroAndNothingWhenFullyOpen) {
  Box({0, 1, 2}, kBoxColor);
  auto mask = std::make_shared<Material>("screen_mask");
  mask->SetColor(Color(0, 0, 0, 1));
  mask->SetFloat("_Aspect", static_cast<float>(kWidth) / kHeight);
  ScreenMask::SetMaterial(mask);
  mask->SetFloat("_Scale", 0.0f);
  Draw();
  for (Vec2 p : {Vec2(1, 1), Project({0, 1, 2}), Vec2(kWidth / 2, kHeight / 2), Vec2(kWidth - 1, kHeight - 1)}) {
    const Rgb c = At(p);
    EXPECT_TRUE(c.r == 0 && c.g == 0 && c.b == 0);
  }
  const float aspect = static_cast<float>(kWidth) / kHeight;
  // With 270 / 480 = 0.5625 this is about 0.633, a scale at which even points a pixel or two from
  // the corners lie inside the opening.
  mask->SetFloat("_Scale", 2 * aspect * aspect);
  Draw();
  EXPECT_TRUE(IsRed(At(Project({0, 1, 2}))));
  EXPECT_TRUE(IsBackground(At({1, 1})));
  EXPECT_TRUE(IsBackground(At({kWidth - 2, kHeight - 2})));
  // A small opening moved right shows the box only there.
  mask->SetFloat("_Scale", 0.05f);
  // An offset of 0.3 of the width moves the opening from 0.5 to 0.8, pixel 216, where background
  // lies; the box at the screen's centre is covered and must read black.
  mask->SetFloat("_OffsetX", 0.3f);
  Draw();
  EXPECT_TRUE(IsBackground(At({kWidth * 0.8f, kHeight * 0.5f})));
  const Rgb centre = At({kWidth * 0.5f, kHeight * 0.5f});
  EXPECT_TRUE(centre.r == 0 && centre.g == 0 && centre.b == 0);
}

TEST_F(OffscreenRender, PostProcessProfileAppliesAndCanBeReplaced) {
  Box({0, 1, 2}, kBoxColor);
  GameObject* volume = engine.scene().CreateObject("volume");
  auto& v = volume->AddComponent<PostProcessVolume>();
  auto grey = std::make_shared<PostProcessProfile>();
  grey->saturation = 0.0f;
  v.profile = grey;
  Draw();
  const Rgb g = At(Project({0, 1, 2}));
  EXPECT_NEAR(g.r, g.g, 2);
  EXPECT_NEAR(g.g, g.b, 2);
  auto tinted = std::make_shared<PostProcessProfile>();
  // The tint multiplies the picture: full red, 255, halved is about 128. That needs the red
  // unfaded, so the check also shows that the first profile's zero saturation is gone.
  tinted->tint = Color(0.5f, 1, 1, 1);
  v.profile = tinted;
  Draw();
  EXPECT_NEAR(At(Project({0, 1, 2})).r, 128, 3);
}

TEST_F(OffscreenRender, LitFacesFollowTheMainLight) {
  auto lit = std::make_shared<Material>("lit");
  lit->SetColor(Color(1, 1, 1, 1));
  Box({0, 1, 2}, kBoxColor).SetSharedMaterial(lit);
  GameObject* sun = engine.scene().CreateObject("sun");
  sun->transform().SetRotation(QuatFromEuler({0, 0, 0}));  // shining along +z, onto the face we see
  sun->AddComponent<Light>();
  Draw();
  const int facing = At(Project({0, 1, 1.5f})).r;
  sun->transform().SetRotation(QuatFromEuler({0, 180, 0}));  // from behind the box
  Draw();
  const int away = At(Project({0, 1, 1.5f})).r;
  EXPECT_GT(facing, away + 100);
}

// A lit floor seen from above and a caster over it, the sun straight overhead.
class SunShadow : public OffscreenRender {
 protected:
  // The base constructor has already made the camera, which is only moved here. The floor is 0.1
  // thick and centred at -0.05, so its top lies at y = 0. The sight line from (0, 6, -2) to (0, 0,
  // 3) passes the caster's height, y 1.7 to 1.3, at z 1.6 to 1.9, in front of its near side at
  // 2.5, so the floor under the caster stays in view.
  SunShadow() {
    camera->transform().SetPosition({0, 6, -2});
    camera->transform().SetEulerAngles({50, 0, 0});
    auto lit = std::make_shared<Material>("lit");
    lit->SetColor(Color(0.5f, 0.5f, 0.5f, 1));  // lit, it stays below white
    GameObject* floor = engine.scene().CreateObject("floor");
    floor->transform().SetPosition({0, -0.05f, 3});
    auto& f = floor->AddComponent<MeshFilter>();
    f.primitive = MeshPrimitive::Box;
    f.size = Vec3(8, 0.1f, 8);
    floor->AddComponent<MeshRenderer>().SetSharedMaterial(lit);
    GameObject* sun = engine.scene().CreateObject("sun");
    sun->transform().SetRotation(QuatFromEuler({90, 0, 0}));  // shining straight down
    sun->AddComponent<Light>();
    caster = engine.scene().CreateObject("caster");
    caster->transform().SetPosition({0, 1.5f, 3});
    auto& c = caster->AddComponent<MeshFilter>();
    c.primitive = MeshPrimitive::Box;
    c.size = Vec3(1, 0.4f, 1);
    auto& r = caster->AddComponent<MeshRenderer>();
    r.SetSharedMaterial(lit);
    r.castShadows = true;
  }
  // The shadow test changes these static settings, so the defaults are put back for whichever test
  // runs next.
  ~SunShadow() override { RenderSettings::atmosphere = FrameAtmosphere(); }
  GameObject* caster = nullptr;
};

TEST_F(SunShadow, TheSunsShadowDarkensTheFloorUnderTheCasterOnly) {
  // The caster reaches 0.5 to each side and the sun is overhead, so its shadow ends at x = 0.5:
  // 0.4 is inside it, 0.65 and 2.5 are outside.
  const Vec2 under = Project({0, 0, 3}), beside = Project({2.5f, 0, 3}), edge = Project({0.4f, 0, 3});
  const Vec2 past = Project({0.65f, 0, 3});  // just past the caster's side
  // The bare floor is measured first, so the checks need no assumed brightness. The edge point is
  // held against the value from under the caster, as the sun lights the flat floor evenly.
  caster->SetActive(false);
  Draw();
  const Rgb bareUnder = At(under), bareBeside = At(beside), barePast = At(past);
  caster->SetActive(true);
  Draw();
  const int drawsWithShadow = render->stats().drawCalls;
  EXPECT_LT(At(under).r, bareUnder.r - 60) << "the floor under the caster is in its shadow";
  EXPECT_LT(At(edge).r, bareUnder.r - 60) << "the shadow covers the caster's whole size (a blob fades there)";
  EXPECT_NEAR(At(beside).r, bareBeside.r, 2) << "nothing darkens beside it";
  EXPECT_NEAR(At(past).r, barePast.r, 2) << "the shadow has the caster's outline, not a blob's";

  // The fallback: no depth map asked for, a blob under the caster instead, in as many draws.
  RenderSettings::atmosphere.sunShadows = false;
  Draw();
  EXPECT_LT(At(under).r, bareUnder.r - 20) << "a blob lies under the caster";
  EXPECT_NEAR(At(beside).r, bareBeside.r, 2);
  EXPECT_EQ(render->stats().drawCalls, drawsWithShadow) << "the blob pass replaces the map's one draw";
}

TEST_F(OffscreenRender, AParticlesAlphaFallsOffFromItsCentreToItsEdge) {
  camera->backgroundColor = Color(0, 0, 0, 1);
  GameObject* o = engine.scene().CreateObject("puff");
  o->transform().SetPosition({0, 1, 0});
  auto& e = o->AddComponent<ParticleEffect>();
  // One particle without speed stays at (0, 1, 0), and a life of 100 with equal start and end
  // colours keeps it from fading, so on black the red channel follows its alpha alone.
  e.burstCount = 1;
  e.speed = Vec2(0, 0);
  e.size = Vec2(2, 2);
  e.lifetime = Vec2(100, 100);
  e.startColor = e.endColor = Color(1, 1, 1, 1);
  Draw();
  ASSERT_EQ(e.particleCount(), 1);
  // Along the sprite's half-width (1 unit) from its centre: ever dimmer, nothing at the rim.
  std::vector<int> lum;
  for (float r : {0.0f, 0.25f, 0.5f, 0.75f, 0.98f}) lum.push_back(At(Project({r, 1, 0})).r);
  SCOPED_TRACE(::testing::PrintToString(lum));
  EXPECT_GT(lum[0], 200) << "the centre is nearly opaque";
  for (size_t i = 1; i < lum.size(); ++i) EXPECT_LT(lum[i], lum[i - 1]);
  EXPECT_LT(lum.back(), 8) << "the edge fades to nothing";
  // The corner lies 0.95 * sqrt(2) = 1.34 from the centre, beyond the radius of 1, so a round
  // sprite leaves it empty though it is inside the square.
  EXPECT_LT(At(Project({0.95f, 1.95f, 0})).r, 4) << "the square's corner shows nothing";
}

std::shared_ptr<Material> MakeMaterial(const char* shader, Color color, bool transparent = false) {
  auto m = std::make_shared<Material>(shader);
  m->SetColor(color);
  m->transparent = transparent;
  return m;
}

// The draws combine (instanced copies, small meshes in one stream), or go one call per item: the
// picture must be the same, transparent ones still blended far to near.
TEST_F(OffscreenRender, CombinedDrawsGiveTheSamePixelsAsOneCallPerItem) {
  GameObject* sun = engine.scene().CreateObject("sun");
  sun->transform().SetRotation(QuatFromEuler({40, 30, 0}));
  sun->AddComponent<Light>();
  auto red = MakeMaterial("lit", Color(0.8f, 0.2f, 0.2f, 1));
  auto green = MakeMaterial("lit", Color(0.2f, 0.7f, 0.3f, 1));
  auto glowing = MakeMaterial("lit", Color(0.3f, 0.3f, 0.9f, 1));
  glowing->SetFloat("_Emission", 0.6f);
  auto flat = MakeMaterial("unlit", Color(0.9f, 0.8f, 0.1f, 1));
  // Distinct small meshes (one per size) in both colours, a mirrored one, one lying on its side.
  for (int i = 0; i < 6; ++i) {
    const float k = static_cast<float>(i);
    Shape(MeshPrimitive::Box, {-2.5f + k, 0.4f + 0.1f * k, 2.0f}, Vec3(0.5f + 0.05f * k), i % 2 ? red : green);
  }
  Shape(MeshPrimitive::Cylinder, {-1.5f, 1.6f, 3.0f}, Vec3(0.7f), glowing);
  // A scale of -1 in x reverses the winding of the triangles, so combining them without allowing
  // for it would show the cone's wrong side.
  Shape(MeshPrimitive::Cone, {1.5f, 1.6f, 3.0f}, Vec3(0.7f), flat).transform().SetLocalScale({-1, 1, 1});
  Shape(MeshPrimitive::Capsule, {0.0f, 1.9f, 3.5f}, Vec3(0.5f, 1, 0.5f), red).transform().SetEulerAngles({0, 0, 90});
  // Copies of one small mesh, and more of a bigger one than the stream takes: an instanced row.
  for (int i = 0; i < 12; ++i) Shape(MeshPrimitive::Box, {-2.75f + 0.5f * static_cast<float>(i), -0.6f, 4.0f}, Vec3(0.3f), green);
  for (int i = 0; i < 14; ++i) Shape(MeshPrimitive::Sphere, {-3.25f + 0.5f * static_cast<float>(i), -0.1f, 4.5f}, Vec3(0.4f), red);
  // Overlapping halves of transparent colour, far to near, each pair in one state.
  auto veilA = MakeMaterial("unlit", Color(1, 0, 0, 0.5f), true);
  // The veils overlap and the nearest counts most: where all three cover a pixel, blue keeps 0.5,
  // green 0.25 and red 0.125, so a call that changed their order would change the picture.
  auto veilB = MakeMaterial("unlit", Color(0, 1, 0, 0.5f), true);
  auto veilC = MakeMaterial("unlit", Color(0, 0, 1, 0.5f), true);
  Shape(MeshPrimitive::Box, {-0.3f, 0.8f, 0.6f}, Vec3(0.8f, 0.8f, 0.05f), veilA);
  Shape(MeshPrimitive::Box, {0.0f, 0.9f, 0.3f}, Vec3(0.8f, 0.8f, 0.05f), veilB);
  Shape(MeshPrimitive::Box, {0.3f, 1.0f, 0.0f}, Vec3(0.8f, 0.8f, 0.06f), veilC);
  auto haloA = MakeMaterial("glow", Color(1, 0.9f, 0.3f, 0.8f), true);
  auto haloB = MakeMaterial("glow", Color(0.3f, 0.9f, 1, 0.8f), true);
  for (auto* halo : {&haloA, &haloB}) {
    (*halo)->cull = CullMode::Off;
    (*halo)->SetFloat("_Falloff", 2.0f);
  }
  Shape(MeshPrimitive::Plane, {1.2f, 0.2f, 1.4f}, Vec3(1.5f), haloA).transform().SetEulerAngles({-90, 0, 0});
  Shape(MeshPrimitive::Plane, {1.6f, 0.3f, 1.2f}, Vec3(1.5f), haloB).transform().SetEulerAngles({-90, 0, 0});

  Draw();
  // This has to be a copy, since the next Draw overwrites pixels.
  const std::vector<uint8_t> combined = pixels;
  const int combinedCalls = render->stats().drawCalls;
  render->SetInstancing(false);
  Draw();
  const int perItemCalls = render->stats().drawCalls;
  int differing = 0, worst = 0;
  for (size_t i = 0; i < pixels.size(); ++i) {
    const int d = std::abs(int{pixels[i]} - int{combined[i]});
    worst = std::max(worst, d);
    if (d > 2) ++differing;
  }
  EXPECT_EQ(differing, 0) << "worst channel difference " << worst;
  EXPECT_LE(worst, 2);
  // Lit plain, glowing and the instanced row; unlit; the veils, the halos; the sun's map.
  EXPECT_EQ(combinedCalls, 7);
  // The scene holds 6 + 3 + 12 + 14 + 3 + 2 = 40 shapes, so one call each makes at least 40, and a
  // shadow map can only add to that.
  EXPECT_GE(perItemCalls, 40);
}

// How many calls a small scene takes: what may join, joins; what differs, splits.
TEST_F(OffscreenRender, DrawCallsJoinWhereOnlyColourDiffers) {
  auto a = MakeMaterial("unlit", Color(1, 0, 0, 1));
  auto b = MakeMaterial("unlit", Color(0, 1, 0, 1));
  auto emissive = MakeMaterial("unlit", Color(1, 0, 0, 1));
  emissive->SetFloat("_Emission", 0.5f);
  auto twoSided = MakeMaterial("unlit", Color(1, 0, 0, 1));
  twoSided->cull = CullMode::Off;
  auto seeA = MakeMaterial("unlit", Color(1, 0, 0, 0.5f), true);
  auto seeB = MakeMaterial("unlit", Color(0, 0, 1, 0.5f), true);
  auto seeTwoSided = MakeMaterial("unlit", Color(0, 1, 0, 0.5f), true);
  seeTwoSided->cull = CullMode::Off;
  std::vector<std::shared_ptr<Mesh>> box;  // distinct meshes
  for (float s : {0.3f, 0.35f, 0.4f, 0.45f}) box.push_back(Primitives::Box(Vec3(s)));
  const std::shared_ptr<Mesh> ball = Primitives::Sphere(Vec3(0.3f));
  const std::shared_ptr<Mesh> bigBall = Primitives::Sphere(Vec3(0.6f), 48, 24);
  constexpr size_t kManyBalls = 13;
  // These guards keep the rows below meaningful: one ball is small enough for the stream, thirteen
  // copies together exceed the limit for copies, and the big ball exceeds the limit for a single
  // mesh. Should a limit change, the test stops here and not at a puzzling call count.
  ASSERT_LE(ball->vertexCount(), GlDynamicBatch::kMaxVertices);
  ASSERT_GT(kManyBalls * ball->vertices().size(), GlDynamicBatch::kMaxCopyVertices);
  ASSERT_GT(bigBall->vertexCount(), GlDynamicBatch::kMaxVertices);
  using Place = std::pair<std::shared_ptr<Material>, std::shared_ptr<Mesh>>;
  std::vector<Place> manyBalls(kManyBalls, Place(a, ball));
  manyBalls.emplace_back(b, box[0]);
  struct Row {
    const char* name;
    std::vector<Place> shapes;  // side by side, nearer the camera down the list
    int calls;
  };
  // Opaque shapes may join past one another: in the too-big row the two boxes share a call
  // although the ball stands between them, so two calls are enough. Transparent ones must keep
  // their depth order, so the two-sided one in the middle parts its neighbours and the row takes
  // three.
  const std::vector<Row> rows = {
      {"distinct small meshes in two colours", {{a, box[0]}, {b, box[1]}, {a, box[2]}, {b, box[3]}}, 1},
      {"a float property apart", {{a, box[0]}, {emissive, box[1]}}, 2},
      {"culling apart", {{a, box[0]}, {twoSided, box[1]}}, 2},
      {"many copies of one mesh stay one instanced call", manyBalls, 2},
      {"a mesh too big to carry stays instanced", {{a, box[0]}, {a, bigBall}, {b, box[1]}}, 2},
      {"transparent neighbours join", {{seeA, box[0]}, {seeB, box[1]}, {seeA, box[2]}}, 1},
      {"an odd transparent one between keeps the order", {{seeA, box[0]}, {seeTwoSided, box[1]}, {seeB, box[2]}}, 3},
  };
  // The empty scene's calls are measured once and taken off each row's count.
  Draw();
  const int empty = render->stats().drawCalls;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<GameObject*> made;
    for (size_t i = 0; i < row.shapes.size(); ++i) {
      const auto& [material, mesh] = row.shapes[i];
      const float k = static_cast<float>(i);
      // Each shape is 0.2 nearer the camera than the one before, starting from z = 3.0, so
      // far-to-near order is list order. The mesh is set by hand so that equal entries share one
      // mesh object and count as copies.
      MeshRenderer& r = Shape(MeshPrimitive::None, {-2.0f + 0.3f * k, 1.0f, 3.0f - 0.2f * k}, Vec3(1), material);
      r.GetComponent<MeshFilter>()->SetSharedMesh(mesh);
      made.push_back(&r.gameObject());
    }
    Draw();
    EXPECT_EQ(render->stats().drawCalls - empty, row.calls);
    // The shapes go at once, so the next row's frame counts only its own.
    for (GameObject* o : made) engine.scene().DestroyImmediate(o);
  }
}

}  // namespace
}  // namespace cw
