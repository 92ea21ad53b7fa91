/*
 * Reads TrueType files through stb_truetype and turns them into glyph metrics and pictures. Load
 * keeps the file's bytes in the Font, Atlas measures the glyphs once per pixel height, and Picture
 * rasterises a single glyph when it is first asked for. Atlases and pictures are cached behind
 * const methods and point back to their Font, which has to outlive them. DecodeUtf8 produces the
 * code points that the atlas lookups take.
 */
#include "engine/ui/Font.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include "engine/core/Log.h"
#include "engine/core/SafeFile.h"
#include "engine/ui/Sprite.h"

namespace cw {

namespace {
constexpr uint32_t kFirst = 32, kCount = 224;
}

struct Font::Info {
  stbtt_fontinfo font;
};

// Defined here, where Info is a complete type, because the unique_ptr to it has to delete it.
Font::~Font() = default;

const FontGlyph& FontAtlas::Get(uint32_t cp) const {
  if (cp < kFirst || cp >= kFirst + kCount) cp = '?';
  return glyphs[cp - kFirst];
}

float FontAtlas::Width(const std::u32string& line) const {
  float w = 0;
  for (char32_t c : line) w += Get(static_cast<uint32_t>(c)).advance;
  return w;
}

std::shared_ptr<const Font> Font::Load(const std::string& ttfPath, std::string* error) {
  std::string bytes;
  if (const std::string problem = SafeFile::Read(ttfPath, bytes); !problem.empty()) {
    if (error) *error = "cannot read the font file " + ttfPath + " (" + problem + ")";
    return nullptr;
  }
  std::shared_ptr<Font> f(new Font());
  f->path_ = ttfPath;
  // stb_truetype keeps a pointer to these bytes instead of copying them, so data_ must stay
  // unchanged for as long as info_ is used.
  f->data_.assign(bytes.begin(), bytes.end());
  f->info_ = std::make_unique<Info>();
  const int offset = stbtt_GetFontOffsetForIndex(f->data_.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&f->info_->font, f->data_.data(), offset)) {
    if (error) *error = ttfPath + " is not a TrueType font";
    return nullptr;
  }
  return f;
}

std::string Font::SystemPath(std::string_view name) {
  return "/usr/share/fonts/truetype/dejavu/" + std::string(name) + ".ttf";
}

std::shared_ptr<const Font> Font::Find(std::string_view name) {
  // The transparent std::less<> lets a string_view be looked up without building a string.
  static std::map<std::string, std::shared_ptr<const Font>, std::less<>> fonts;
  auto it = fonts.find(name);
  if (it != fonts.end()) return it->second;
  std::string error;
  auto f = Load(SystemPath(name), &error);
  if (!f) Log::Error("font \"" + std::string(name) + "\": " + error + " (package fonts-dejavu-core)");
  // A failed load is stored as null too, so later calls neither read the disk nor log again.
  fonts.emplace(std::string(name), f);
  return f;
}

const FontAtlas& Font::Atlas(int pixelHeight) const {
  // Clamped before the lookup, so a request for 600 shares the atlas of 512.
  pixelHeight = std::clamp(pixelHeight, 4, 512);
  // The map holds pointers, so atlas references handed out earlier stay valid as other heights are
  // added.
  auto& slot = atlases_[pixelHeight];
  if (slot) return *slot;
  auto a = std::make_unique<FontAtlas>();
  a->pixelHeight = pixelHeight;
  a->font_ = this;
  const stbtt_fontinfo& fi = info_->font;
  a->scale_ = stbtt_ScaleForPixelHeight(&fi, static_cast<float>(pixelHeight));
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&fi, &ascent, &descent, &gap);
  a->ascent = static_cast<float>(ascent) * a->scale_;
  a->descent = static_cast<float>(descent) * a->scale_;
  a->lineGap = static_cast<float>(gap) * a->scale_;
  a->glyphs.resize(kCount);
  a->pictures_.resize(kCount);
  a->made_.assign(kCount, false);
  for (uint32_t i = 0; i < kCount; ++i) {
    const int glyph = stbtt_FindGlyphIndex(&fi, static_cast<int>(kFirst + i));
    int advance = 0, lsb = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphHMetrics(&fi, glyph, &advance, &lsb);
    stbtt_GetGlyphBitmapBox(&fi, glyph, a->scale_, a->scale_, &x0, &y0, &x1, &y1);
    FontGlyph& g = a->glyphs[i];
    g.advance = a->scale_ * static_cast<float>(advance);
    if (x1 > x0 && y1 > y0) {
      // The bitmap's rows run down from y0 while the box's y runs up.
      g.min = {static_cast<float>(x0), static_cast<float>(-y1)};
      // With y0 = -10 and y1 = 2 the box runs from -2 to 10: two pixels below the baseline, ten
      // above.
      g.max = {static_cast<float>(x1), static_cast<float>(-y0)};
    }
  }
  slot = std::move(a);
  return *slot;
}

const Sprite* FontAtlas::Picture(uint32_t cp) const {
  if (cp < kFirst || cp >= kFirst + kCount) cp = '?';
  const size_t i = cp - kFirst;
  if (made_[i]) return pictures_[i].get();
  // Marked before the ink test, so a glyph without a picture is also settled by its first call.
  made_[i] = true;
  const FontGlyph& g = glyphs[i];
  if (!(g.max.x > g.min.x) || !font_) return nullptr;
  const int w = static_cast<int>(g.max.x - g.min.x), h = static_cast<int>(g.max.y - g.min.y);
  const int pw = w + 2, ph = h + 2;
  std::vector<uint8_t> alpha(static_cast<size_t>(pw) * static_cast<size_t>(ph), 0);
  const stbtt_fontinfo& fi = font_->info_->font;
  // Starts one row and one column in, with the padded width as stride: an 8x10 box lands at offset
  // 11 of a 10x12 picture.
  stbtt_MakeGlyphBitmapSubpixel(&fi, alpha.data() + pw + 1, w, h, pw, scale_, scale_, 0, 0,
                                stbtt_FindGlyphIndex(&fi, static_cast<int>(cp)));
  std::vector<uint8_t> rgba(alpha.size() * 4, 255);
  for (size_t k = 0; k < alpha.size(); ++k) rgba[k * 4 + 3] = alpha[k];
  pictures_[i] = std::make_shared<Sprite>(pw, ph, std::move(rgba));
  return pictures_[i].get();
}

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the number of continuation bytes; -1 marks a byte that cannot
    // start a sequence.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) >= s.size() + (extra == 0 ? 1 : 0)) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // Keeps the lead byte's payload bits. E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const auto n = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((n & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (n & 0x3F);
    }
    out.push_back(ok ? cp : 0xFFFD);
    // After a bad sequence only its lead byte is skipped, so C3 41 gives U+FFFD and then 'A'.
    i += ok ? static_cast<size_t>(extra) + 1 : 1;
  }
  return out;
}

}  // namespace cw
