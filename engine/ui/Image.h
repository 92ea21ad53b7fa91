#pragma once
// A picture (or a plain colour without one) filling its rectangle; as a filled image only a
// share `fillAmount` of it shows, cut horizontally, vertically or around its centre.
#include <memory>

#include "engine/scene/Registry.h"
#include "engine/ui/Graphic.h"

namespace cw {

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
 public:
  std::shared_ptr<const Sprite> sprite;
  ImageType imageType = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  // Where the fill starts. Horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top;
  // radial: 0 bottom, 1 right, 2 top, 3 left.
  int fillOrigin = 0;
  float fillAmount = 1;  // 0..1, used by filled images
  bool fillClockwise = true;

  const Sprite* Texture(float pixelScale) const override;
  void Populate(CanvasDrawList& out, float pixelScale) const override;
  static void Describe(TypeBuilder<Image>& d);
};

}  // namespace cw

CW_ENUM_NAMES(cw::ImageType, "Simple", "Filled");
CW_ENUM_NAMES(cw::FillMethod, "Horizontal", "Vertical", "Radial360");
