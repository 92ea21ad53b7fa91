// The landing sticker through its static operation: the rating and nuts by distance from the
// road, one nut per OnReadyToCollect flying for 0.3 s into the counter, a landing that comes
// while nuts are pending (the unsent ones are dropped), and where on the screen the sticker goes.
#include "HudFixture.h"
#include "engine/data/Assets.h"
#include "engine/data/Template.h"
#include "engine/render/Camera.h"
#include "engine/ui/Sprite.h"
#include "game/hud/Sticker.h"
#include "game/hud/UIAnimationHelper.h"
#include "game/hud/UICounter.h"

using namespace cw;

namespace {

// Tests call Build themselves instead of getting it from SetUp, so that one of them can run in a
// scene without a sticker.
struct StickerFixture : cwtest::HudFixture {
  std::vector<std::shared_ptr<const Sprite>> pictures;
  GameObject* camera = nullptr;
  UICounter* counter = nullptr;
  Sticker* sticker = nullptr;
  RectTransform* shown = nullptr;

  // Every element stays inactive until its fields are set, and the counter is activated before the
  // sticker that refers to it.
  void Build() {
    camera = engine->scene().CreateObject("Camera");
    camera->AddComponent<Camera>();
    camera->transform().SetPosition({0, 10, -10});

    // The marker shares the panel's position and no hidden marker is set, so the counter does not
    // slide and the flights have a fixed end at (900, 1800).
    shown = &Element("Shown", {900, 1800}, {10, 10});
    Activate(*shown);
    RectTransform& panel = Element("Counter", {900, 1800}, {300, 120});
    auto& helper = panel.gameObject().AddComponent<UIAnimationHelper>();
    helper.showPos = shown;
    counter = &panel.gameObject().AddComponent<UICounter>();
    counter->animationHelper = &helper;
    Activate(*counter);

    auto effect = Assets::Load<const Template>("templates/landing_effect.json");
    RectTransform& s = Element("Sticker", {540, 960}, {400, 200});
    RectTransform& nut = Element("Nut", {0, 0}, {80, 80}, &s.gameObject());
    // Centre pivot and centre anchors make local position zero the middle of the sticker, which is
    // where a nut must be again after its flight.
    nut.pivot = {0.5f, 0.5f};
    nut.anchorMin = nut.anchorMax = {0.5f, 0.5f};
    auto& image = s.gameObject().AddComponent<Image>();
    // A different argument for each disc gives every rating a picture of its own; the index is the
    // StickerType value.
    for (int i = 0; i < 3; ++i) pictures.push_back(Sprite::Disc(8 + i));
    sticker = &s.gameObject().AddComponent<Sticker>();
    sticker->sprites = pictures;
    sticker->particle = effect;
    sticker->stickerImage = &image;
    sticker->nut = &nut;
    sticker->nutCounter = counter;
    // Starts disabled, so an enabled sticker in a test is the work of PlaySticker.
    sticker->SetEnabled(false);
    Activate(*sticker);
  }
  bool NutOn() const { return sticker->nut->gameObject().activeSelf(); }
};

struct RatingCase {
  float x;
  StickerType type;
};

TEST_F(StickerFixture, TheRatingAndTheNutsGrowWithTheDistanceFromTheRoad) {
  Build();
  // Both limits belong to the higher rating and the sign of x does not matter: 23.9 is None, 24
  // and -24 are Good, 40 and -40 are Great.
  const RatingCase cases[] = {{0, StickerType::None},     {23.9f, StickerType::None}, {-23.9f, StickerType::None},
                              {24, StickerType::Good},    {39.9f, StickerType::Good}, {-24, StickerType::Good},
                              {40, StickerType::Great},   {-40, StickerType::Great},  {300, StickerType::Great}};
  for (const RatingCase& c : cases) {
    SCOPED_TRACE("landing at x = " + std::to_string(c.x));
    const int before = counter->Count();
    Sticker::PlaySticker({c.x, -10, 30});
    // The type's value plus one: None gives 1 nut, Good 2, Great 3.
    const int nuts = static_cast<int>(c.type) + 1;
    EXPECT_EQ(sticker->currentStickerNutCount(), nuts);
    EXPECT_EQ(sticker->stickerImage->sprite, pictures[static_cast<size_t>(c.type)]);
    EXPECT_TRUE(sticker->enabled());
    EXPECT_TRUE(NutOn());
    // Four calls are more than any rating has nuts, so the surplus ones must send nothing.
    for (int i = 0; i < 4; ++i) sticker->OnReadyToCollect();
    // 20 frames of 0.02 s are 0.4 s, enough for flights of 0.3 s to land.
    Frames(20);
    EXPECT_EQ(counter->Count() - before, nuts) << "one nut per call while any is left";
  }
}

TEST_F(StickerFixture, ANutFliesForThreeTenthsOfASecondIntoTheCounter) {
  Build();
  Sticker::PlaySticker({45, -10, 30});
  Frames(2);
  sticker->OnReadyToCollect();
  EXPECT_EQ(counter->Count(), 0);
  EXPECT_TRUE(counter->animationHelper->showing()) << "the counter shows at once";
  // 14 frames make 0.28 s, just short of the 0.3 s flight; the two after them make 0.32 s, just
  // past it.
  Frames(14);
  EXPECT_EQ(counter->Count(), 0);
  EXPECT_LT(glm::length(At(*sticker->nut) - At(*shown)), 60.0f) << "nearly there";
  Frames(2);
  EXPECT_EQ(counter->Count(), 1);
  EXPECT_EQ(sticker->nut->transform().localPosition(), Vec3(0)) << "back on the sticker for the next one";
  EXPECT_TRUE(NutOn());
  EXPECT_TRUE(sticker->enabled());
}

TEST_F(StickerFixture, AfterTheLastNutTheStickerStopsFollowingItsLanding) {
  Build();
  Sticker::PlaySticker({45, -10, 30});
  Frames(1);
  for (int i = 0; i < 3; ++i) {
    sticker->OnReadyToCollect();
    Frames(20);
  }
  EXPECT_EQ(counter->Count(), 3);
  EXPECT_FALSE(NutOn());
  EXPECT_FALSE(sticker->enabled());
  const Vec2 placed = At(*sticker);
  // A sticker still following its landing would move on the screen with this camera step.
  camera->transform().SetPosition({20, 10, -10});
  Frames(3);
  EXPECT_EQ(At(*sticker), placed);
}

TEST_F(StickerFixture, ALandingWhileNutsArePendingDropsTheUnsentOnes) {
  Build();
  Sticker::PlaySticker({45, -10, 30});  // three nuts
  sticker->OnReadyToCollect();
  // 0.06 s into the flight, so the first nut is still in the air when the next landing comes.
  Frames(3);
  Sticker::PlaySticker({0, -10, 30});  // one nut; two of the first are not sent yet
  EXPECT_EQ(counter->Count(), 0) << "nothing credited for the unsent nuts";
  EXPECT_EQ(sticker->currentStickerNutCount(), 1);
  Frames(20);
  EXPECT_EQ(counter->Count(), 1) << "the flight under way arrives and counts";
  EXPECT_TRUE(NutOn()) << "the new sticker's nut is still to come";
  for (int i = 0; i < 3; ++i) sticker->OnReadyToCollect();  // the dropped two cannot be sent
  Frames(20);
  // One nut from each landing; had the dropped two stayed pending, the three calls would have
  // brought the count to 4.
  EXPECT_EQ(counter->Count(), 2);
  EXPECT_FALSE(NutOn());
}

struct PlaceCase {
  const char* name;
  Vec3 landing;
  int side;  // -1 left margin, 1 right margin, 0 inside
};

// The margin is a tenth of the 1080 pixel width on all sides: x stays within 108 and 972, y within
// 108 and 1812. Behind the camera a plain perspective divide mirrors x: for (30, -5, -40) it gives
// 30 / -40, left of the centre, yet the sticker must go to the right margin.
TEST_F(StickerFixture, TheStickerKeepsItsMarginAndGoesToTheSideOfALandingBehindTheCamera) {
  Build();
  camera->transform().SetPosition({0, 0, 0});  // looking along +z
  const PlaceCase cases[] = {
      {"ahead, in view", {2, 0, 20}, 0},
      {"far to the left ahead", {-500, 0, 20}, -1},
      {"behind and to the right", {30, -5, -40}, 1},
      {"behind and to the left", {-30, 5, -40}, -1},
      {"far below", {0, -900, 5}, 0},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    Sticker::PlaySticker(c.landing);
    Frames(1);
    const Vec2 p = At(*sticker);
    EXPECT_GE(p.x, 108 - 1e-3f);
    EXPECT_LE(p.x, 972 + 1e-3f);
    EXPECT_GE(p.y, 108 - 1e-3f);
    EXPECT_LE(p.y, 1812 + 1e-3f);
    if (c.side < 0) {
      EXPECT_NEAR(p.x, 108, 1e-3f);
    }
    if (c.side > 0) {
      EXPECT_NEAR(p.x, 972, 1e-3f);
    }
    if (c.side == 0) {
      EXPECT_TRUE(p.x > 108 && p.x < 972);
    }
  }
}

TEST_F(StickerFixture, NoStickerInTheSceneMeansNothingHappens) {
  // Build was not called, so the scene holds only the canvas and the probe.
  EXPECT_FALSE(Sticker::instance);
  Sticker::PlaySticker({45, -10, 30});
  EXPECT_EQ(Sticker::NutCounter(), nullptr);
}

}  // namespace
