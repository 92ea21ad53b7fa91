// The level's HUD drawn for real on SDL's offscreen driver with Mesa, at the game's default
// window size: the counters at the top and a landing sticker with its nut, checked by pixels.
// Fails (never skips) when no GL ES 3 context can be made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "RealLevel.h"
#include "TestSupport.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/platform/Platform.h"
#include "engine/render/PngWriter.h"
#include "engine/render/RenderModule.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/hud/Sticker.h"
#include "game/hud/UIAnimationHelper.h"
#include "game/hud/UICounter.h"
#include "game/level/LevelInfo.h"

using namespace cw;

namespace {

constexpr int kWidth = 540, kHeight = 960;  // half the reference canvas

struct Rgb {
  int r, g, b;
};

struct HudRender : cwtest::RealLevelFixture {
  std::vector<uint8_t> pixels;

  PlatformOptions Platform() const override {
    PlatformOptions options;
    options.mode = PlatformMode::Screenshot;
    options.width = kWidth;
    options.height = kHeight;
    return options;
  }
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    RealLevelFixture::SetUp();
  }
  void Draw(const char* pngName) {
    RenderModule* render = engine->GetModule<RenderModule>();
    ASSERT_TRUE(render);
    render->RequestCapture();
    engine->Frame();
    pixels = render->TakeCapture();
    ASSERT_EQ(pixels.size(), size_t{kWidth} * kHeight * 4);
    // Kept for a look by eye when CW_UI_PNG_DIR names a folder.
    if (const char* d = std::getenv("CW_UI_PNG_DIR"))
      PngWriter::Write((std::filesystem::path(d) / pngName).string(), kWidth, kHeight, pixels);
  }
  // The pixel under a canvas point (two canvas pixels per screen pixel here).
  Rgb At(Vec2 canvasPoint) const {
    const int x = std::clamp(static_cast<int>(canvasPoint.x / 2), 0, kWidth - 1);
    const int y = std::clamp(static_cast<int>(canvasPoint.y / 2), 0, kHeight - 1);
    const size_t i = (static_cast<size_t>(kHeight - 1 - y) * kWidth + static_cast<size_t>(x)) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
  }
  // How many pixels within `radius` canvas pixels of a point pass `test`.
  template <class F>
  int Count(Vec2 centre, float radius, F test) const {
    int n = 0;
    for (float y = -radius; y <= radius; y += 2)
      for (float x = -radius; x <= radius; x += 2)
        if (test(At(centre + Vec2(x, y)))) ++n;
    return n;
  }
  static Vec2 Canvas2(const Component& c) {
    const Vec3 p = c.transform().position();
    return {p.x, p.y};
  }
};

bool NutGold(Rgb c) { return c.r > 200 && c.g > 120 && c.g < 225 && c.b < 110; }

bool White(Rgb c) { return c.r > 235 && c.g > 235 && c.b > 235; }

TEST_F(HudRender, TheCountersAndALandingStickerAreDrawn) {
  // Past the start screen: a tap starts play, and the white flash over everything fades in a second.
  ASSERT_TRUE(Input::script());
  Input::script()->Press({kWidth / 2, kHeight / 2});
  engine->Frame();
  Input::script()->Release({kWidth / 2, kHeight / 2});
  engine->RunFrames(70);
  Draw("hud_start.png");
  UICounter* nuts = Sticker::NutCounter();
  ASSERT_TRUE(nuts);
  const Vec2 icon = Canvas2(*nuts->imageHelper);
  EXPECT_GT(Count(icon, 40, NutGold), 100) << "the nut icon in the top right corner";
  EXPECT_GT(icon.x, 800);
  EXPECT_GT(icon.y, 1650);
  EXPECT_GT(Count(Canvas2(*nuts->numberView), 60, White), 20) << "its number";

  Sticker::PlaySticker({30, LevelInfo::groundOffset.y, 40});
  engine->RunFrames(24);
  Draw("hud_sticker.png");
  const Vec2 sticker = Canvas2(*Sticker::instance->stickerImage);
  EXPECT_GT(Count(sticker, 100, [](Rgb c) { return c.g > 150 && c.r < 160 && c.b < 120; }), 300)
      << "the green Good sticker";
  EXPECT_GT(Count(sticker, 100, White), 200) << "its white letters";
}

}  // namespace
