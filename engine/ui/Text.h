#pragma once
// A text label: UTF-8 text in a system TrueType font, wrapped to its rectangle's width at
// spaces and at '\n', aligned inside the rectangle. Glyphs are rasterised at the screen's
// pixel size, so text stays sharp whatever the canvas's scale.
#include <string>
#include <vector>

#include "engine/scene/Registry.h"
#include "engine/ui/Graphic.h"

namespace cw {

class Font;
struct FontAtlas;

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

class Text : public Graphic {
 public:
  std::string text;
  std::string font = "DejaVuSans";  // a file of the DejaVu family, without ".ttf"
  int fontSize = 40;                // canvas pixels from the highest ascender to the lowest descender
  TextAnchor alignment = TextAnchor::UpperLeft;
  float lineSpacing = 1;
  bool wrap = true;  // wrap at the rectangle's width

  // Width of the widest line without wrapping, canvas pixels.
  float preferredWidth() const;

  void Populate(CanvasDrawList& out, float pixelScale) const override;
  static void Describe(TypeBuilder<Text>& d);

 private:
  const FontAtlas* AtlasFor(float pixelScale) const;
  const std::vector<std::u32string>& LinesFor(const FontAtlas& a, float maxWidth) const;

  // The last lines drawn and what they were broken from.
  mutable std::vector<std::u32string> lines_;
  mutable std::string linesText_;
  mutable const FontAtlas* linesAtlas_ = nullptr;
  mutable float linesWidth_ = 0;
};

}  // namespace cw

CW_ENUM_NAMES(cw::TextAnchor, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight",
              "LowerLeft", "LowerCenter", "LowerRight");
