/*
 * Builds an image's shapes for the canvas draw list. A simple image is one quad over the whole
 * rectangle; a filled one is either a quad cut along one axis or a fan of triangles around the
 * centre. Cutting trims the texture coordinates together with the shape, so the picture is
 * cropped, not squeezed.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/data/Describe.h"
#include "engine/ui/CanvasDrawList.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"

namespace cw {

namespace {

constexpr float kPi = 3.14159265358979f;

// A vertex at a point of the rectangle, sampling the picture at the same place.
uint32_t At(CanvasDrawList& out, const UiRect& r, Vec2 p, const Color& c) {
  // The floor on the size avoids dividing by zero in an empty rectangle. v is flipped below
  // because it counts from the picture's top row while y points up.
  const Vec2 uv = (p - r.min) / glm::max(r.size, Vec2(1e-6f));
  return out.Vertex(p, {uv.x, 1 - uv.y}, c);
}

// Where a ray from the centre at `angle` (radians, anticlockwise from +x) leaves the rectangle.
Vec2 EdgePoint(const UiRect& r, float angle) {
  const Vec2 d(std::cos(angle), std::sin(angle)), h = r.size * 0.5f;
  // The nearer side wins: in a 200 x 100 rectangle, angle 0 gives t = 100. An axis the ray hardly
  // moves along is skipped, which avoids a division by nearly zero.
  float t = 1e30f;
  if (std::abs(d.x) > 1e-7f) t = std::min(t, h.x / std::abs(d.x));
  if (std::abs(d.y) > 1e-7f) t = std::min(t, h.y / std::abs(d.y));
  return r.center() + d * t;
}

void RadialFill(CanvasDrawList& out, const UiRect& r, float amount, int origin, bool clockwise, const Color& c) {
  const float starts[4] = {-kPi / 2, 0, kPi / 2, kPi};
  const float a0 = starts[std::clamp(origin, 0, 3)];
  // Negative when clockwise. The divisions by sweep below need amount above 0, which Populate
  // ensures.
  const float sweep = 2 * kPi * amount * (clockwise ? -1.0f : 1.0f);
  // The fan needs the start, the end and every corner between them: between two of these the
  // edge of the rectangle is straight.
  std::vector<float> angles{a0};
  const Vec2 h = r.size * 0.5f;
  std::vector<float> corners;
  for (float sx : {1.0f, -1.0f})
    for (float sy : {1.0f, -1.0f}) corners.push_back(std::atan2(sy * h.y, sx * h.x));
  std::vector<float> between;
  for (float k : corners)
    for (float turn = -2; turn <= 2; ++turn) {
      // atan2 gives one angle per corner, but the sweep may meet it a turn away. Anticlockwise
      // from the bottom (-90 degrees) in a square, the corner at -135 is met at 225, u = 315 / 360
      // = 0.875 for a full fill.
      const float a = k + turn * 2 * kPi;
      const float u = (a - a0) / sweep;  // 0 at the start, 1 at the end
      if (u > 0 && u < 1) between.push_back(a);
    }
  // Ordering by share of the sweep, not by angle, suits both directions.
  std::sort(between.begin(), between.end(), [&](float x, float y) { return (x - a0) / sweep < (y - a0) / sweep; });
  angles.insert(angles.end(), between.begin(), between.end());
  angles.push_back(a0 + sweep);
  const uint32_t centre = At(out, r, r.center(), c);
  uint32_t prev = At(out, r, EdgePoint(r, angles[0]), c);
  for (size_t i = 1; i < angles.size(); ++i) {
    const uint32_t next = At(out, r, EdgePoint(r, angles[i]), c);
    out.Triangle(centre, prev, next);
    prev = next;
  }
}

}  // namespace

const Sprite* Image::Texture(float) const { return sprite ? sprite.get() : Sprite::White().get(); }

void Image::Populate(CanvasDrawList& out, float) const {
  const RectTransform* rt = rectTransform();
  if (!rt) return;
  const UiRect r = rt->rect();
  if (imageType == ImageType::Simple) {
    out.Quad(r.min, r.max(), {0, 0}, {1, 1}, color);
    return;
  }
  const float f = Clamp01(fillAmount);
  if (f <= 0) return;
  switch (fillMethod) {
    case FillMethod::Horizontal:
    case FillMethod::Vertical: {
      const int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
      Vec2 mn = r.min, mx = r.max(), uv0(0, 0), uv1(1, 1);
      if (fillOrigin == 1) {
        // Filling from the far end moves the near edge: width 200 at 0.25 from the right keeps the
        // last 50 pixels, with u from 0.75 to 1.
        mn[axis] = mx[axis] - r.size[axis] * f;
        uv0[axis] = 1 - f;
      } else {
        mx[axis] = mn[axis] + r.size[axis] * f;
        uv1[axis] = f;
      }
      out.Quad(mn, mx, uv0, uv1, color);
      break;
    }
    case FillMethod::Radial360:
      RadialFill(out, r, f, fillOrigin, fillClockwise, color);
      break;
  }
}

void Image::Describe(TypeBuilder<Image>& d) {
  d.Base<Graphic>();
  d.Field("sprite", &Image::sprite)
      .Field("imageType", &Image::imageType)
      .Field("fillMethod", &Image::fillMethod)
      .Field("fillOrigin", &Image::fillOrigin)
      .Field("fillAmount", &Image::fillAmount)
      .Field("fillClockwise", &Image::fillClockwise);
}

CW_REGISTER_COMPONENT(Image);

}  // namespace cw
