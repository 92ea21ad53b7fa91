#pragma once
// A picture for interface graphics: RGBA pixels (rows from the top), loaded from a PNG asset
// (Assets::Load<Sprite>("ui/knob.png"), or a "sprite" field naming the file) or made in code.
// Every change of the pixels bumps version(), which tells the GPU copy to upload again.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace cw {

class AssetSource;

class Sprite {
 public:
  Sprite(int width, int height, std::vector<uint8_t> rgba, std::string name = {});
  Sprite(const Sprite&) = delete;
  Sprite& operator=(const Sprite&) = delete;

  const std::string& name() const { return name_; }
  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  uint64_t id() const { return id_; }
  uint64_t version() const { return version_; }
  // The pixel at (x, y) counted from the top-left corner.
  Color GetPixel(int x, int y) const;
  void SetPixels(int width, int height, std::vector<uint8_t> rgba);

  // Decodes PNG bytes; null and `error` when they are not a picture.
  static std::shared_ptr<Sprite> FromPng(const std::string& bytes, std::string name, std::string* error);
  static std::shared_ptr<Sprite> LoadAsset(AssetSource& source);

  // Generated pictures.
  static const std::shared_ptr<const Sprite>& White();  // 1 x 1, what a graphic without a sprite uses
  // A white disc with a soft edge of `feather` pixels, transparent outside.
  static std::shared_ptr<Sprite> Disc(int diameter, float feather = 1.5f);
  // A white ring of `thickness` pixels.
  static std::shared_ptr<Sprite> Ring(int diameter, float thickness, float feather = 1.5f);
  // A white rectangle with rounded corners of `radius` pixels.
  static std::shared_ptr<Sprite> RoundedRect(int width, int height, float radius, float feather = 1.5f);

 private:
  std::string name_;
  int width_;
  int height_;
  std::vector<uint8_t> pixels_;
  uint64_t id_;
  uint64_t version_ = 1;
};

}  // namespace cw
