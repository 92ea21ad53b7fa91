#pragma once
// A TrueType font read with stb_truetype: per pixel height its glyphs' metrics, made on first use
// and kept, and each glyph's picture rasterised the first time it is drawn (the canvas's atlas
// packs them with the other pictures). Covers Latin-1 (code points 32..255); other characters
// draw as '?'.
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

class Font;
class Sprite;

struct FontGlyph {
  // The glyph's box relative to the pen on the baseline, pixels, y up (empty without ink).
  Vec2 min{0, 0}, max{0, 0};
  float advance = 0;
};

// The glyphs of one font at one pixel height.
struct FontAtlas {
  int pixelHeight = 0;
  float ascent = 0, descent = 0, lineGap = 0;  // pixels; descent is negative
  std::vector<FontGlyph> glyphs;               // code points 32..255

  const FontGlyph& Get(uint32_t codepoint) const;
  // Width of a line of text, pixels.
  float Width(const std::u32string& line) const;
  // The glyph's box as a picture, made on first use: white, alpha = coverage, with one clear
  // pixel all round so that filtering fades its edges out as it would on a page of glyphs. The
  // box spans the picture's uv from (1/w, 1/h) to (1 - 1/w, 1 - 1/h). Null for a glyph without ink.
  const Sprite* Picture(uint32_t codepoint) const;

 private:
  friend class Font;
  const Font* font_ = nullptr;  // which owns this
  float scale_ = 0;
  mutable std::vector<std::shared_ptr<Sprite>> pictures_;  // by glyph, made on first use
  mutable std::vector<bool> made_;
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
  friend struct FontAtlas;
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
