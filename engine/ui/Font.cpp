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
  static std::map<std::string, std::shared_ptr<const Font>, std::less<>> fonts;
  auto it = fonts.find(name);
  if (it != fonts.end()) return it->second;
  std::string error;
  auto f = Load(SystemPath(name), &error);
  if (!f) Log::Error("font \"" + std::string(name) + "\": " + error + " (package fonts-dejavu-core)");
  fonts.emplace(std::string(name), f);
  return f;
}

const FontAtlas& Font::Atlas(int pixelHeight) const {
  pixelHeight = std::clamp(pixelHeight, 4, 512);
  auto& slot = atlases_[pixelHeight];
  if (slot) return *slot;
  auto a = std::make_unique<FontAtlas>();
  a->pixelHeight = pixelHeight;
  const stbtt_fontinfo& fi = info_->font;
  const float scale = stbtt_ScaleForPixelHeight(&fi, static_cast<float>(pixelHeight));
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&fi, &ascent, &descent, &gap);
  a->ascent = static_cast<float>(ascent) * scale;
  a->descent = static_cast<float>(descent) * scale;
  a->lineGap = static_cast<float>(gap) * scale;

  // Grow the page until every glyph fits.
  std::vector<stbtt_packedchar> chars(kCount);
  std::vector<uint8_t> alpha;
  int side = 128;
  for (;; side *= 2) {
    alpha.assign(static_cast<size_t>(side) * side, 0);
    stbtt_pack_context pc;
    if (!stbtt_PackBegin(&pc, alpha.data(), side, side, 0, 1, nullptr)) break;
    const int ok =
        stbtt_PackFontRange(&pc, data_.data(), 0, static_cast<float>(pixelHeight), kFirst, kCount, chars.data());
    stbtt_PackEnd(&pc);
    if (ok || side >= 4096) break;
  }
  // The page ends below the lowest glyph, so it takes less of the interface's atlas.
  int height = 1;
  for (const stbtt_packedchar& c : chars) height = std::max(height, static_cast<int>(c.y1) + 1);
  height = std::min(height, side);
  const size_t count = static_cast<size_t>(side) * static_cast<size_t>(height);
  std::vector<uint8_t> rgba(count * 4, 255);
  for (size_t i = 0; i < count; ++i) rgba[i * 4 + 3] = alpha[i];
  a->page = std::make_shared<Sprite>(side, height, std::move(rgba), "font " + path_ + " " + std::to_string(pixelHeight));

  a->glyphs.resize(kCount);
  for (uint32_t i = 0; i < kCount; ++i) {
    float x = 0, y = 0;
    stbtt_aligned_quad q;
    stbtt_GetPackedQuad(chars.data(), side, height, static_cast<int>(i), &x, &y, &q, 0);
    FontGlyph& g = a->glyphs[i];
    g.min = {q.x0, -q.y1};
    g.max = {q.x1, -q.y0};
    g.uvTopLeft = {q.s0, q.t0};
    g.uvBottomRight = {q.s1, q.t1};
    g.advance = x;
  }
  slot = std::move(a);
  return *slot;
}

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) >= s.size() + (extra == 0 ? 1 : 0)) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const auto n = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((n & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (n & 0x3F);
    }
    out.push_back(ok ? cp : 0xFFFD);
    i += ok ? static_cast<size_t>(extra) + 1 : 1;
  }
  return out;
}

}  // namespace cw
