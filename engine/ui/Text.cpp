/*
 * Lays out a UTF-8 label and adds one textured quad per glyph that has a picture to a
 * CanvasDrawList. Populate picks the glyph atlas for the screen's pixel size, gets the broken
 * lines from LinesFor and walks them from the top down with a pen position. Layout runs in atlas
 * pixels, and one factor turns each corner into canvas pixels. The broken lines are cached in
 * mutable members, so even a const draw writes to the object.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/data/Describe.h"
#include "engine/ui/CanvasDrawList.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"

namespace cw {

namespace {

// Lines broken at '\n' and, when `maxWidth` > 0, before a word that would overflow it.
std::vector<std::u32string> BreakLines(const std::u32string& s, const FontAtlas& a, float maxWidth) {
  std::vector<std::u32string> lines(1);
  float width = 0;
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == U'\n') {
      lines.emplace_back();
      width = 0;
      ++i;
      continue;
    }
    // The next word with the spaces before it.
    size_t j = i;
    while (j < s.size() && s[j] == U' ') ++j;
    while (j < s.size() && s[j] != U' ' && s[j] != U'\n') ++j;
    std::u32string word = s.substr(i, j - i);
    const float w = a.Width(word);
    // A word wider than the limit stays whole and overflows; without `width > 0` it would also
    // leave an empty line before it. With a limit of 100, "aaa" at 60 and " bbb" at 50 make 110,
    // so "bbb" starts a new line without its space.
    if (maxWidth > 0 && width > 0 && width + w > maxWidth) {
      size_t k = 0;
      while (k < word.size() && word[k] == U' ') ++k;
      word.erase(0, k);
      lines.emplace_back();
      width = 0;
    }
    lines.back() += word;
    width += a.Width(word);
    i = j;
  }
  return lines;
}

}  // namespace

// A fontSize of 40 at a scale of 1.5 asks for a 60 pixel atlas. Null when the font is not found,
// which both callers check.
const FontAtlas* Text::AtlasFor(float pixelScale) const {
  auto f = Font::Find(font.empty() ? "DejaVuSans" : font);
  if (!f) return nullptr;
  return &f->Atlas(static_cast<int>(std::lround(static_cast<float>(fontSize) * std::max(pixelScale, 0.01f))));
}

// Breaks the text itself rather than through LinesFor, so measuring at scale 1 does not displace
// the cached lines of the drawn size.
float Text::preferredWidth() const {
  const FontAtlas* a = AtlasFor(1);
  if (!a) return 0;
  float w = 0;
  for (auto& line : BreakLines(DecodeUtf8(text), *a, 0)) w = std::max(w, a->Width(line));
  return w * static_cast<float>(fontSize) / static_cast<float>(a->pixelHeight);
}

const std::vector<std::u32string>& Text::LinesFor(const FontAtlas& a, float maxWidth) const {
  // Drawn every frame, a text is broken again only when it, its glyph size or its width changed.
  if (lines_.empty() || linesAtlas_ != &a || linesWidth_ != maxWidth || linesText_ != text) {
    lines_ = BreakLines(DecodeUtf8(text), a, maxWidth);
    linesAtlas_ = &a;
    linesWidth_ = maxWidth;
    linesText_ = text;
  }
  return lines_;
}

void Text::Populate(CanvasDrawList& out, float pixelScale) const {
  const RectTransform* rt = rectTransform();
  const FontAtlas* a = AtlasFor(pixelScale);
  if (!rt || !a || text.empty()) return;
  const UiRect r = rt->rect();
  // Layout in atlas pixels, then down to canvas pixels.
  const float k = static_cast<float>(fontSize) / static_cast<float>(a->pixelHeight);
  const std::vector<std::u32string>& lines = LinesFor(*a, wrap ? r.size.x / k : 0);
  const float lineHeight = (a->ascent - a->descent + a->lineGap) * lineSpacing;
  const float block = static_cast<float>(lines.size() - 1) * lineHeight + (a->ascent - a->descent);
  // Relies on the order of TextAnchor, three columns to a row: MiddleRight is 5, so column 2, row
  // 1.
  const int column = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
  const float top = row == 0 ? r.max().y / k : row == 1 ? r.center().y / k + block * 0.5f : r.min.y / k + block;
  float baseline = top - a->ascent;
  for (const auto& line : lines) {
    const float w = a->Width(line);
    float x = column == 0 ? r.min.x / k : column == 1 ? r.center().x / k - w * 0.5f : r.max().x / k - w;
    for (char32_t c : line) {
      const FontGlyph& g = a->Get(static_cast<uint32_t>(c));
      if (const Sprite* picture = a->Picture(static_cast<uint32_t>(c))) {
        out.UsePicture(*picture);
        const Vec2 mn = (Vec2(x, baseline) + g.min) * k, mx = (Vec2(x, baseline) + g.max) * k;
        const Vec2 size(static_cast<float>(picture->width()), static_cast<float>(picture->height()));
        // Leaves out the picture's outermost ring of pixels: at 20 wide, u runs from 0.05 to 0.95.
        // v grows downwards but y upwards, so the bottom corners take the larger v.
        const Vec2 uvTopLeft = Vec2(1) / size, uvBottomRight = Vec2(1) - uvTopLeft;
        const uint32_t v0 = out.Vertex(mn, {uvTopLeft.x, uvBottomRight.y}, color);
        const uint32_t v1 = out.Vertex({mn.x, mx.y}, uvTopLeft, color);
        const uint32_t v2 = out.Vertex(mx, {uvBottomRight.x, uvTopLeft.y}, color);
        const uint32_t v3 = out.Vertex({mx.x, mn.y}, uvBottomRight, color);
        out.Triangle(v0, v1, v2);
        out.Triangle(v0, v2, v3);
      }
      x += g.advance;
    }
    baseline -= lineHeight;
  }
}

void Text::Describe(TypeBuilder<Text>& d) {
  d.Base<Graphic>();
  d.Field("text", &Text::text)
      .Field("font", &Text::font)
      .Field("fontSize", &Text::fontSize)
      .Field("alignment", &Text::alignment)
      .Field("lineSpacing", &Text::lineSpacing)
      .Field("wrap", &Text::wrap);
}

CW_REGISTER_COMPONENT(Text);

}  // namespace cw
