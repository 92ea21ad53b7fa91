// The interface's atlas: where sprites are packed, how their uv maps onto a page, what is
// uploaded when, and the edge copies that keep filtering from bleeding between neighbours.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteAtlas.h"

using namespace cw;

namespace {

constexpr int kPad = SpriteAtlas::kPadding;

// A picture whose every pixel tells where it is.
std::shared_ptr<Sprite> Marked(int w, int h, uint8_t tag = 0) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = static_cast<uint8_t>(x);
      p[1] = static_cast<uint8_t>(y);
      p[2] = tag;
      p[3] = 255;
    }
  return std::make_shared<Sprite>(w, h, std::move(px));
}

struct Block {
  int page, x, y, w, h;
  bool Overlaps(const Block& o) const {
    return page == o.page && x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
  }
};

Block BlockOf(const SpriteAtlas::Upload& u) {
  return {u.page, u.x, u.y, u.sprite->width() + 2 * u.padding, u.sprite->height() + 2 * u.padding};
}

// The place must point at the sprite's own pixels inside its upload's block.
void ExpectPlaceMatchesUpload(const SpriteAtlas& atlas, const AtlasPlace& place, const SpriteAtlas::Upload& u) {
  const SpriteAtlas::Page& page = atlas.pages()[static_cast<size_t>(place.page)];
  EXPECT_EQ(place.page, u.page);
  EXPECT_FLOAT_EQ(place.uvOffset.x * static_cast<float>(page.width), static_cast<float>(u.x + u.padding));
  EXPECT_FLOAT_EQ(place.uvOffset.y * static_cast<float>(page.height), static_cast<float>(u.y + u.padding));
  EXPECT_FLOAT_EQ(place.uvScale.x * static_cast<float>(page.width), static_cast<float>(u.sprite->width()));
  EXPECT_FLOAT_EQ(place.uvScale.y * static_cast<float>(page.height), static_cast<float>(u.sprite->height()));
}

struct SizeCase {
  const char* name;
  int width, height;
};

const SizeCase kOddSizes[] = {
    {"dot", 1, 1},       {"hair", 1, 37},      {"sliver", 61, 3},   {"odd", 17, 23},
    {"square", 64, 64},  {"wide", 200, 9},     {"tall", 11, 180},   {"prime", 31, 29},
    {"brick", 90, 45},   {"fullWidth", 252, 5}, {"small", 5, 5},     {"dot2", 1, 1},
};

TEST(SpriteAtlas, PacksSpritesOfOddSizesApartOnOnePageAndMapsTheirUv) {
  SpriteAtlas atlas(256);
  std::vector<std::shared_ptr<Sprite>> sprites;
  std::vector<AtlasPlace> places;
  atlas.BeginFrame();
  for (const SizeCase& c : kOddSizes) {
    sprites.push_back(Marked(c.width, c.height));
    places.push_back(atlas.Place(*sprites.back()));
  }
  ASSERT_EQ(atlas.uploads().size(), std::size(kOddSizes));
  std::vector<Block> blocks;
  for (size_t i = 0; i < std::size(kOddSizes); ++i) {
    SCOPED_TRACE(kOddSizes[i].name);
    const SpriteAtlas::Upload& u = atlas.uploads()[i];
    EXPECT_EQ(u.sprite, sprites[i].get());
    EXPECT_EQ(u.padding, kPad);
    EXPECT_EQ(u.page, 0) << "they all fit on one page";
    ExpectPlaceMatchesUpload(atlas, places[i], u);
    const Block b = BlockOf(u);
    EXPECT_GE(b.x, 0);
    EXPECT_GE(b.y, 0);
    EXPECT_LE(b.x + b.w, 256);
    EXPECT_LE(b.y + b.h, 256);
    for (size_t j = 0; j < blocks.size(); ++j) EXPECT_FALSE(b.Overlaps(blocks[j])) << "with " << kOddSizes[j].name;
    blocks.push_back(b);
  }
  // Drawn again, in this frame and the next, they keep their places and upload nothing.
  for (size_t i = 0; i < sprites.size(); ++i) EXPECT_EQ(atlas.Place(*sprites[i]).uvOffset, places[i].uvOffset);
  EXPECT_EQ(atlas.uploads().size(), std::size(kOddSizes));
  atlas.BeginFrame();
  for (size_t i = 0; i < sprites.size(); ++i) EXPECT_EQ(atlas.Place(*sprites[i]).uvOffset, places[i].uvOffset);
  EXPECT_TRUE(atlas.uploads().empty());
}

TEST(SpriteAtlas, ASpriteTooLargeForAPageGetsAPageOfItsOwnExactlyItsSize) {
  const SizeCase cases[] = {{"wider", 300, 20}, {"taller", 20, 300}, {"just over with its edges", 253, 10}};
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    SpriteAtlas atlas(256);
    atlas.BeginFrame();
    auto small = Marked(8, 8);
    auto big = Marked(c.width, c.height);
    const AtlasPlace a = atlas.Place(*small);
    const AtlasPlace b = atlas.Place(*big);
    EXPECT_NE(a.page, b.page);
    const SpriteAtlas::Page& own = atlas.pages()[static_cast<size_t>(b.page)];
    EXPECT_EQ(own.width, c.width);
    EXPECT_EQ(own.height, c.height);
    EXPECT_EQ(b.uvOffset, Vec2(0, 0));
    EXPECT_EQ(b.uvScale, Vec2(1, 1));
    ASSERT_EQ(atlas.uploads().size(), 2u);
    EXPECT_EQ(atlas.uploads()[1].padding, 0) << "a page of its own clamps at its edges";
    // The next small sprite still goes to the shared page.
    auto other = Marked(8, 8);
    EXPECT_EQ(atlas.Place(*other).page, a.page);
  }
}

TEST(SpriteAtlas, AnUpdatedSpriteIsUploadedAgainInPlaceOrMovedWhenItsSizeChanged) {
  SpriteAtlas atlas(256);
  auto kept = Marked(10, 10, 1), changed = Marked(20, 12, 2);
  atlas.BeginFrame();
  atlas.Place(*kept);
  const AtlasPlace before = atlas.Place(*changed);

  // The same size: the same place, uploaded again.
  changed->SetPixels(20, 12, Marked(20, 12, 3)->pixels());
  atlas.BeginFrame();
  atlas.Place(*kept);
  const AtlasPlace same = atlas.Place(*changed);
  EXPECT_EQ(same.uvOffset, before.uvOffset);
  ASSERT_EQ(atlas.uploads().size(), 1u) << "only the changed sprite";
  EXPECT_EQ(atlas.uploads()[0].sprite, changed.get());
  ExpectPlaceMatchesUpload(atlas, same, atlas.uploads()[0]);

  // Another size: a new place of the new size, clear of the others.
  changed->SetPixels(40, 7, Marked(40, 7, 4)->pixels());
  atlas.BeginFrame();
  const AtlasPlace keptPlace = atlas.Place(*kept);
  const AtlasPlace moved = atlas.Place(*changed);
  ASSERT_EQ(atlas.uploads().size(), 1u);
  const SpriteAtlas::Upload& u = atlas.uploads()[0];
  ExpectPlaceMatchesUpload(atlas, moved, u);
  const Block keptBlock{keptPlace.page, static_cast<int>(keptPlace.uvOffset.x * 256) - kPad,
                        static_cast<int>(keptPlace.uvOffset.y * 256) - kPad, 10 + 2 * kPad, 10 + 2 * kPad};
  EXPECT_FALSE(BlockOf(u).Overlaps(keptBlock));

  // Nothing changed: nothing uploaded.
  atlas.BeginFrame();
  atlas.Place(*kept);
  atlas.Place(*changed);
  EXPECT_TRUE(atlas.uploads().empty());
}

TEST(SpriteAtlas, EdgeCopiesRepeatTheOutermostPixelsAllAround) {
  auto s = Marked(3, 2, 9);
  std::vector<uint8_t> out;
  SpriteAtlas::PaddedPixels(*s, 2, out);
  const int bw = 3 + 4, bh = 2 + 4;
  ASSERT_EQ(out.size(), static_cast<size_t>(bw * bh * 4));
  for (int y = 0; y < bh; ++y)
    for (int x = 0; x < bw; ++x) {
      SCOPED_TRACE(::testing::Message() << "block pixel " << x << "," << y);
      const uint8_t* p = &out[(static_cast<size_t>(y) * bw + x) * 4];
      EXPECT_EQ(p[0], std::clamp(x - 2, 0, 2));
      EXPECT_EQ(p[1], std::clamp(y - 2, 0, 1));
      EXPECT_EQ(p[2], 9);
      EXPECT_EQ(p[3], 255);
    }
}

TEST(SpriteAtlas, PagesCompactAfterAnOverflowCausedBySpritesNoLongerDrawn) {
  // Two 40 px sprites cannot share a 64 px page.
  SpriteAtlas atlas(64);
  auto a = Marked(40, 40), b = Marked(40, 40);
  atlas.BeginFrame();
  EXPECT_EQ(atlas.Place(*a).page, 0);

  // The screen changed: only b now. It overflows onto a new page for this frame...
  atlas.BeginFrame();
  EXPECT_EQ(atlas.Place(*b).page, 1);
  // ...and the next frame starts the pages afresh, b alone on the first one.
  atlas.BeginFrame();
  EXPECT_EQ(atlas.Place(*b).page, 0);
  ASSERT_EQ(atlas.uploads().size(), 1u);
  EXPECT_EQ(atlas.uploads()[0].sprite, b.get());

  // Both drawn every frame need both pages: they keep them, nothing is packed again.
  atlas.BeginFrame();
  atlas.Place(*a);
  atlas.Place(*b);
  for (int frame = 0; frame < 3; ++frame) {
    atlas.BeginFrame();
    EXPECT_NE(atlas.Place(*a).page, atlas.Place(*b).page);
    EXPECT_TRUE(atlas.uploads().empty()) << frame;
  }
}

TEST(SpriteAtlas, SpritesLeftOnTwoPagesComeTogetherOnceTheOthersAreNoLongerDrawn) {
  SpriteAtlas atlas(64);
  auto a = Marked(40, 40), b = Marked(40, 40), c = Marked(8, 8);
  atlas.BeginFrame();
  atlas.Place(*a);
  atlas.Place(*b);
  atlas.Place(*c);
  ASSERT_NE(atlas.Place(*b).page, atlas.Place(*c).page);
  // a goes away; b and c stay on screen.
  for (int frame = 0; frame < 500; ++frame) {
    atlas.BeginFrame();
    atlas.Place(*b);
    atlas.Place(*c);
  }
  atlas.BeginFrame();
  EXPECT_EQ(atlas.Place(*b).page, atlas.Place(*c).page);
  EXPECT_TRUE(atlas.uploads().empty());
  const auto live = std::count_if(atlas.pages().begin(), atlas.pages().end(),
                                  [](const SpriteAtlas::Page& p) { return p.serial != 0; });
  EXPECT_EQ(live, 1) << "the emptied page is given back";
}

TEST(SpriteAtlas, PagesOfSpritesNotDrawnForAWhileAreFreed) {
  SpriteAtlas atlas(64);
  auto big = Marked(100, 30), small = Marked(8, 8), later = Marked(4, 4);
  atlas.BeginFrame();
  const int own = atlas.Place(*big).page;
  const int shared = atlas.Place(*small).page;
  // Meanwhile the interface draws something else, on a page of its own.
  auto keptBig = Marked(90, 90);
  for (int frame = 0; frame < 400; ++frame) {
    atlas.BeginFrame();
    atlas.Place(*keptBig);
  }
  EXPECT_EQ(atlas.pages()[static_cast<size_t>(own)].serial, 0u) << "the big sprite's own page";
  EXPECT_EQ(atlas.pages()[static_cast<size_t>(shared)].serial, 0u) << "the shared page nobody draws from";
  // Drawn again later, a sprite simply comes back.
  atlas.BeginFrame();
  const AtlasPlace back = atlas.Place(*later);
  EXPECT_NE(atlas.pages()[static_cast<size_t>(back.page)].serial, 0u);
  EXPECT_EQ(atlas.uploads().size(), 1u);
}

TEST(SpriteAtlas, AnEmptySpriteDrawsAsWhite) {
  SpriteAtlas atlas;
  atlas.BeginFrame();
  Sprite empty(0, 0, {});
  const AtlasPlace e = atlas.Place(empty);
  const AtlasPlace w = atlas.Place(*Sprite::White());
  EXPECT_EQ(e.uvOffset, w.uvOffset);
  ASSERT_EQ(atlas.uploads().size(), 1u);
  EXPECT_EQ(atlas.uploads()[0].sprite, Sprite::White().get());
}

}  // namespace
