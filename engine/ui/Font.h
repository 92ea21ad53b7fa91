#pragma once
// A TrueType font rasterised with stb_truetype into glyph atlases, one per pixel height, made
// on first use and kept. Covers Latin-1 (code points 32..255); other characters draw as '?'.
// Fonts come from the system's font packages: Find("DejaVuSans") reads
// /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf (fonts-dejavu-core).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace cw {

class Sprite;

struct FontGlyph {
  // The glyph's box relative to the pen on the baseline, pixels, y up.
  Vec2 min{0, 0}, max{0, 0};
  // Its place in the atlas page: u, v with v = 0 at the page's top row.
  Vec2 uvTopLeft{0, 0}, uvBottomRight{0, 0};
  float advance = 0;
};

struct FontAtlas {
  int pixelHeight = 0;
  float ascent = 0, descent = 0, lineGap = 0;  // pixels; descent is negative
  std::shared_ptr<Sprite> page;                // white, alpha = coverage
  std::vector<FontGlyph> glyphs;               // code points 32..255

  const FontGlyph& Get(uint32_t codepoint) const;
  // Width of a line of text, pixels.
  float Width(const std::u32string& line) const;
};

class Font {
 public:
  ~Font();
  // Null and `error` when the file cannot be read or is not a font.
  static std::shared_ptr<const Font> Load(const std::string& ttfPath, std::string* error);
  // A font of the system's DejaVu family by file name without ".ttf"; shared and kept.
  // Null (logged once) when it is not installed.
  static std::shared_ptr<const Font> Find(std::string_view name);
  static std::string SystemPath(std::string_view name);

  const std::string& path() const { return path_; }
  // Glyphs rasterised so that ascent - descent is `pixelHeight` pixels.
  const FontAtlas& Atlas(int pixelHeight) const;

 private:
  Font() = default;
  struct Info;
  std::string path_;
  std::vector<uint8_t> data_;
  std::unique_ptr<Info> info_;
  mutable std::map<int, std::unique_ptr<FontAtlas>> atlases_;
};

// Decodes UTF-8; malformed bytes become U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

}  // namespace cw
