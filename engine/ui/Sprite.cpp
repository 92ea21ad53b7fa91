/*
 * Holds RGBA pictures in memory, four bytes a pixel, built from raw pixels, PNG bytes or distance
 * formulas. The generators hand a signed distance function to Shape, which turns it into alpha
 * over white pixels. Each sprite takes a fresh id from one shared counter; SetPixels keeps the id
 * and raises the version, so a cache keyed by id can tell that its copy is stale.
 */
#include "engine/ui/Sprite.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>

#include "engine/data/Assets.h"

namespace cw {

namespace {

// Atomic, so sprites made on different threads still get different ids.
std::atomic<uint64_t> nextId{1};

// Builds a white picture whose alpha is the coverage that `distance` (negative inside,
// in pixels from the shape's edge) gives with a soft edge of `feather` pixels.
std::shared_ptr<Sprite> Shape(int w, int h, float feather, std::string name,
                              const std::function<float(float x, float y)>& distance) {
  w = std::max(w, 1);
  h = std::max(h, 1);
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 255);
  // A feather of zero would divide by zero below; this floor gives a practically hard edge
  // instead.
  const float f = std::max(feather, 1e-3f);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float d = distance(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
      // Alpha is one half on the edge and fades over half a feather on either side: with a feather
      // of 1.5, distances of -0.75, 0 and 0.75 give 1, 0.5 and 0.
      const float a = Clamp01(0.5f - d / f);
      px[(static_cast<size_t>(y) * w + x) * 4 + 3] = static_cast<uint8_t>(std::lround(a * 255.0f));
    }
  return std::make_shared<Sprite>(w, h, std::move(px), std::move(name));
}

}  // namespace

Sprite::Sprite(int width, int height, std::vector<uint8_t> rgba, std::string name)
    : name_(std::move(name)), width_(width), height_(height), pixels_(std::move(rgba)), id_(nextId++) {
  // Pads a short buffer with 255 or cuts a long one, so the byte count matches the size and
  // GetPixel's index stays inside it.
  pixels_.resize(static_cast<size_t>(std::max(width_, 0)) * std::max(height_, 0) * 4, 255);
}

Color Sprite::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Sprite::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
  width_ = width;
  height_ = height;
  pixels_ = std::move(rgba);
  pixels_.resize(static_cast<size_t>(std::max(width_, 0)) * std::max(height_, 0) * 4, 255);
  ++version_;
}

std::shared_ptr<Sprite> Sprite::FromPng(const std::string& bytes, std::string name, std::string* error) {
  int w = 0, h = 0, n = 0;
  stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                                        &w, &h, &n, 4);
  if (!data) {
    if (error) *error = std::string("not a PNG picture (") + stbi_failure_reason() + ")";
    return nullptr;
  }
  // The decoder was asked for four channels, so the size holds whatever the file stores. The
  // pixels are copied before its buffer is freed.
  std::vector<uint8_t> px(data, data + static_cast<size_t>(w) * h * 4);
  stbi_image_free(data);
  return std::make_shared<Sprite>(w, h, std::move(px), std::move(name));
}

std::shared_ptr<Sprite> Sprite::LoadAsset(AssetSource& source) {
  std::string error;
  auto s = FromPng(source.ReadBytes(), source.path(), &error);
  if (!s) source.Fail(error);
  return s;
}

const std::shared_ptr<const Sprite>& Sprite::White() {
  static const std::shared_ptr<const Sprite> white =
      std::make_shared<Sprite>(1, 1, std::vector<uint8_t>{255, 255, 255, 255}, "white");
  return white;
}

std::shared_ptr<Sprite> Sprite::Disc(int diameter, float feather) {
  const float r = static_cast<float>(diameter) * 0.5f;
  return Shape(diameter, diameter, feather, "disc", [r](float x, float y) { return std::hypot(x - r, y - r) - r; });
}

std::shared_ptr<Sprite> Sprite::Ring(int diameter, float thickness, float feather) {
  // The band is centred on the circle of radius `mid`. For diameter 20 and thickness 4, r is 10
  // and mid 8, so a point 9 from the centre gives |9 - 8| - 2 = -1, inside.
  const float r = static_cast<float>(diameter) * 0.5f, mid = r - thickness * 0.5f;
  return Shape(diameter, diameter, feather, "ring", [r, mid, thickness](float x, float y) {
    return std::abs(std::hypot(x - r, y - r) - mid) - thickness * 0.5f;
  });
}

std::shared_ptr<Sprite> Sprite::RoundedRect(int width, int height, float radius, float feather) {
  const float hw = static_cast<float>(width) * 0.5f, hh = static_cast<float>(height) * 0.5f;
  // Limited to half the shorter side, so that opposite corners cannot overlap.
  const float rad = std::min({radius, hw, hh});
  return Shape(width, height, feather, "rounded", [hw, hh, rad](float x, float y) {
    // abs folds the picture into one quarter, measured from the corner circle's centre. For 20 x
    // 10 with radius 4, the point (20, 5) gives qx 4 and qy -1, so the distance is 4 + 0 - 4 = 0,
    // on the edge.
    const float qx = std::abs(x - hw) - (hw - rad), qy = std::abs(y - hh) - (hh - rad);
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - rad;
  });
}

}  // namespace cw
