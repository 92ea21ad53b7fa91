// The canvas drawn for real over a 3D frame on SDL's offscreen driver with Mesa: a half-filled
// bar and a text label, checked by pixels. Fails (never skips) when no GL ES 3 context can be made.
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/data/Assets.h"
#include "engine/data/Template.h"
#include "engine/render/Camera.h"
#include "engine/render/PngWriter.h"
#include "engine/render/RenderModule.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasDrawList.h"
#include "engine/ui/CanvasModule.h"
#include "engine/ui/gl/CanvasGl.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/TestSupport.h"

using namespace cw;

namespace {

constexpr int kWidth = 270, kHeight = 480;  // a quarter of the reference resolution

struct Rgb {
  int r, g, b;
};

class OffscreenCanvas : public ::testing::Test {
 protected:
  OffscreenCanvas() : engine(cwtest::TestConfig()) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    PlatformOptions options;
    options.mode = PlatformMode::Screenshot;
    options.width = kWidth;
    options.height = kHeight;
    std::string error;
    installed = InstallPlatform(engine, options, error);
    EXPECT_TRUE(installed) << error;
    GameObject* cam = engine.scene().CreateObject("Camera");
    cam->AddComponent<Camera>().backgroundColor = {0, 0, 1, 1};
    GameObject* c = engine.scene().CreateObject("Canvas");
    canvas = &c->AddComponent<Canvas>();
  }

  RectTransform& Element(const char* name, Vec2 anchoredPosition, Vec2 size) {
    GameObject* o = engine.scene().CreateObject(name, &canvas->transform());
    auto& r = o->AddComponent<RectTransform>();
    r.anchorMin = r.anchorMax = r.pivot = {0, 0};
    r.sizeDelta = size;
    r.SetAnchoredPosition(anchoredPosition);
    return r;
  }

  void Draw(const char* pngName) {
    ASSERT_TRUE(installed);
    RenderModule* render = engine.GetModule<RenderModule>();
    render->RequestCapture();
    engine.Frame();
    pixels = render->TakeCapture();
    ASSERT_EQ(pixels.size(), size_t{kWidth} * kHeight * 4);
    // Kept for a look by eye when CW_UI_PNG_DIR names a folder.
    if (const char* d = std::getenv("CW_UI_PNG_DIR"))
      PngWriter::Write((std::filesystem::path(d) / pngName).string(), kWidth, kHeight, pixels);
  }
  // The pixel at a canvas point (screen pixels are a quarter of canvas pixels here).
  Rgb At(Vec2 canvasPoint) const {
    const int x = static_cast<int>(canvasPoint.x / 4), y = static_cast<int>(canvasPoint.y / 4);
    const size_t i = (static_cast<size_t>(kHeight - 1 - y) * kWidth + static_cast<size_t>(x)) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
  }

  Engine engine;
  bool installed = false;
  Canvas* canvas = nullptr;
  std::vector<uint8_t> pixels;
};

bool IsBlue(Rgb c) { return c.r < 15 && c.g < 15 && c.b > 240; }
bool IsRed(Rgb c) { return c.r > 240 && c.g < 15 && c.b < 15; }
bool IsWhite(Rgb c) { return c.r > 240 && c.g > 240 && c.b > 240; }
bool IsGrey(Rgb c) { return c.r > 100 && c.r < 160 && std::abs(c.r - c.g) < 10 && std::abs(c.r - c.b) < 10; }

TEST_F(OffscreenCanvas, HalfFilledBarShowsItsLeftHalfOverItsBackground) {
  // A grey track from x 80 to 880 with a red fill over it, half filled from the left.
  RectTransform& track = Element("Track", {80, 800}, {800, 80});
  track.gameObject().AddComponent<Image>().color = {0.5f, 0.5f, 0.5f, 1};
  RectTransform& fill = Element("Fill", {80, 800}, {800, 80});
  Image& im = fill.gameObject().AddComponent<Image>();
  im.color = {1, 0, 0, 1};
  im.imageType = ImageType::Filled;
  im.fillAmount = 0.5f;
  Draw("fill_half.png");
  for (float x : {100.0f, 300.0f, 460.0f}) EXPECT_TRUE(IsRed(At({x, 840}))) << x;
  for (float x : {500.0f, 700.0f, 860.0f}) EXPECT_TRUE(IsGrey(At({x, 840}))) << x;
  EXPECT_TRUE(IsBlue(At({40, 840})));
  EXPECT_TRUE(IsBlue(At({920, 840})));
  EXPECT_TRUE(IsBlue(At({300, 760})));
  // Radial, a quarter turn clockwise from the top: the upper right quarter.
  im.fillMethod = FillMethod::Radial360;
  im.fillOrigin = 2;
  im.fillAmount = 0.25f;
  fill.sizeDelta = track.sizeDelta = {400, 400};
  Draw("fill_radial.png");
  EXPECT_TRUE(IsRed(At({380, 1100})));
  EXPECT_TRUE(IsGrey(At({200, 1100})));
  EXPECT_TRUE(IsGrey(At({380, 900})));
}

TEST_F(OffscreenCanvas, TextLabelDrawsItsGlyphsInsideItsRectangle) {
  RectTransform& r = Element("Label", {100, 1200}, {880, 200});
  Text& t = r.gameObject().AddComponent<Text>();
  t.text = "HELLO";
  t.fontSize = 160;
  t.alignment = TextAnchor::MiddleCenter;
  Draw("text.png");
  int white = 0, outside = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const Vec2 p(static_cast<float>(x) * 4 + 2, static_cast<float>(y) * 4 + 2);
      const Rgb c = At(p);
      if (!IsWhite(c)) continue;
      ++white;
      if (p.x < 100 || p.x > 980 || p.y < 1200 || p.y > 1400) ++outside;
    }
  EXPECT_GT(white, 200) << "the glyphs cover a good part of the label";
  EXPECT_EQ(outside, 0);
  // Centred: the middle of the label is ink (the L's stem or the E's bar is not guaranteed,
  // so look for ink in a band around the centre on both halves).
  auto inkIn = [&](float x0, float x1) {
    for (float x = x0; x < x1; x += 4)
      for (float y = 1260; y < 1340; y += 4)
        if (IsWhite(At({x, y}))) return true;
    return false;
  };
  EXPECT_TRUE(inkIn(200, 500));
  EXPECT_TRUE(inkIn(580, 880));
  EXPECT_FALSE(inkIn(104, 150));
}

}  // namespace

namespace {

TEST_F(OffscreenCanvas, DemoSceneDrawsItsInterfaceOverTheView) {
  std::string error;
  Assets::Clear();
  auto t = Assets::TryLoad<const Template>("scenes/demo_ui.json", &error);
  ASSERT_TRUE(t) << error;
  t->InstantiateScene(engine.scene());
  engine.RunFrames(2);
  Draw("demo_ui.png");
  // The fill bar's orange and the button's green are where the scene puts them.
  const Rgb bar = At({300, 1920 - 360});
  EXPECT_GT(bar.r, 200);
  EXPECT_LT(bar.b, 80);
  const Rgb button = At({340, 960 + 200});
  EXPECT_GT(button.g, 120);
  EXPECT_LT(button.r, 100);
}

}  // namespace

namespace {

// A framebuffer of the test's own, so a list can be drawn by hand and read back.
class OwnFramebuffer {
 public:
  OwnFramebuffer(int w, int h) : w_(w), h_(h) {
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &colour_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
  }
  ~OwnFramebuffer() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(1, &colour_);
    glDeleteFramebuffers(1, &fbo_);
  }
  bool complete() const { return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE; }
  std::vector<uint8_t> Read() const {
    std::vector<uint8_t> px(static_cast<size_t>(w_) * h_ * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w_, h_, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
  }

 private:
  int w_, h_;
  GLuint fbo_ = 0, colour_ = 0;
};

TEST_F(OffscreenCanvas, PackedPicturesDrawInOneCallWithThePixelsOfATexturePerPicture) {
  ASSERT_TRUE(installed);
  std::string error;
  auto nut = Assets::TryLoad<Sprite>("ui/hud/nut.png", &error);
  ASSERT_TRUE(nut) << error;
  // Pictures shrunk, enlarged and at their size, tinted, with text between them, so edges are
  // sampled between texels everywhere.
  auto image = [&](const char* name, Vec2 at, Vec2 size, std::shared_ptr<const Sprite> s, Color c) {
    Image& im = Element(name, at, size).gameObject().AddComponent<Image>();
    im.sprite = std::move(s);
    im.color = c;
  };
  image("Back", {40, 40}, {1000, 1800}, nullptr, {0.2f, 0.3f, 0.4f, 0.8f});
  image("Nut small", {100, 100}, {150, 150}, nut, {1, 1, 1, 1});
  image("Nut large", {300, 100}, {700, 700}, nut, {1, 0.8f, 0.6f, 0.9f});
  image("Disc", {90, 900}, {333, 333}, Sprite::Disc(37), {0, 1, 0.5f, 1});
  image("Ring", {500, 900}, {260, 260}, Sprite::Ring(130, 9), {1, 0.2f, 0.2f, 1});
  Text& t = Element("Label", {60, 1300}, {960, 200}).gameObject().AddComponent<Text>();
  t.text = "Level 12  \xc3\xa9";
  t.fontSize = 120;
  image("Panel", {200, 1500}, {600, 222}, Sprite::RoundedRect(91, 33, 10), {1, 1, 1, 0.7f});
  engine.RunFrames(1);

  auto drawWith = [&](SpriteAtlas atlas, int& calls) {
    CanvasDrawList list;
    list.atlas = std::move(atlas);
    CanvasModule::Get(engine).BuildDrawList(list, kWidth, kHeight);
    OwnFramebuffer target(kWidth, kHeight);
    EXPECT_TRUE(target.complete());
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    CanvasGl gl;
    std::string glError;
    EXPECT_TRUE(gl.Init(glError)) << glError;
    calls = gl.Draw(list, kWidth, kHeight);
    return target.Read();
  };
  int packedCalls = 0, apartCalls = 0;
  const std::vector<uint8_t> packed = drawWith(SpriteAtlas(), packedCalls);
  const std::vector<uint8_t> apart = drawWith(SpriteAtlas(1), apartCalls);
  EXPECT_EQ(packedCalls, 1);
  EXPECT_EQ(apartCalls, 13) << "white, nut (twice in a row), disc, ring, eight glyphs, panel";
  ASSERT_EQ(packed.size(), apart.size());
  // Texel positions on a page differ from those on a picture's own texture by float rounding
  // only: a level of a channel at most.
  int worst = 0, differing = 0;
  for (size_t i = 0; i < packed.size(); ++i) {
    const int d = std::abs(packed[i] - apart[i]);
    worst = std::max(worst, d);
    differing += d > 0;
  }
  EXPECT_LE(worst, 1);
  EXPECT_LT(differing, static_cast<int>(packed.size() / 100));
}

}  // namespace
