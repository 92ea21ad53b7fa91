// A font's glyphs at one pixel height: metrics for every glyph, and each glyph's picture made on
// first use, its box plus one clear pixel all round.
#include <gtest/gtest.h>

#include "engine/ui/Font.h"
#include "engine/ui/Sprite.h"

using namespace cw;

namespace {

struct GlyphCase {
  const char* name;
  uint32_t codepoint;
  bool ink;
};

const GlyphCase kGlyphs[] = {
    {"capital", 'A', true},     {"descender", 'g', true}, {"dot", '.', true},
    {"latin1", 0xE9, true},     {"space", ' ', false},    {"outside the range draws as ?", 0x4E2D, true},
};

TEST(FontGlyphs, EachGlyphWithInkIsAPictureOfItsBoxWithAClearBorder) {
  auto font = Font::Find("DejaVuSans");
  ASSERT_TRUE(font);
  const FontAtlas& a = font->Atlas(48);
  EXPECT_GT(a.ascent, 0);
  EXPECT_LT(a.descent, 0);
  for (const GlyphCase& c : kGlyphs) {
    SCOPED_TRACE(c.name);
    const FontGlyph& g = a.Get(c.codepoint);
    EXPECT_GT(g.advance, 0);
    const Sprite* p = a.Picture(c.codepoint);
    if (!c.ink) {
      EXPECT_EQ(p, nullptr);
      EXPECT_FALSE(g.max.x > g.min.x);
      continue;
    }
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(a.Picture(c.codepoint), p) << "made once";
    EXPECT_EQ(p->width(), static_cast<int>(g.max.x - g.min.x) + 2);
    EXPECT_EQ(p->height(), static_cast<int>(g.max.y - g.min.y) + 2);
    float border = 0, ink = 0;
    for (int y = 0; y < p->height(); ++y)
      for (int x = 0; x < p->width(); ++x) {
        const float alpha = p->GetPixel(x, y).a;
        const bool edge = x == 0 || y == 0 || x == p->width() - 1 || y == p->height() - 1;
        (edge ? border : ink) += alpha;
        EXPECT_EQ(p->GetPixel(x, y).r, 1.0f);
      }
    EXPECT_EQ(border, 0.0f);
    EXPECT_GT(ink, 1.0f);
  }
  EXPECT_EQ(a.Picture(0x4E2D), a.Picture('?'));
  // A descender reaches below the baseline, a capital does not.
  EXPECT_LT(a.Get('g').min.y, 0);
  EXPECT_GE(a.Get('A').min.y, 0);
}

}  // namespace
