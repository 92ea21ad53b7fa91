/*
 * Turns the shapes of graphics into screen-space vertices, indices and batches. Clear starts a
 * frame; then Begin or BeginCopy sets picture, matrix and colour for the Vertex, Triangle and Quad
 * calls after it, which need the batch it opens.
 */
#include "engine/ui/CanvasDrawList.h"

#include "engine/ui/Sprite.h"

namespace cw {

void CanvasDrawList::Clear() {
  vertices.clear();
  indices.clear();
  batches.clear();
  atlas.BeginFrame();
}

void CanvasDrawList::Begin(const Sprite* texture, const Mat4& toScreen) {
  toScreen_ = toScreen;
  offset_ = Vec2(0);
  replaceColor_ = false;
  UsePicture(texture ? *texture : *Sprite::White());
}

void CanvasDrawList::UsePicture(const Sprite& picture) {
  place_ = atlas.Place(picture);
  // An unused batch goes first, so pages 0, 1, 0 with no triangle from page 1 stay one batch.
  if (!batches.empty() && batches.back().indexCount == 0) batches.pop_back();  // nothing drawn from it
  if (batches.empty() || batches.back().page != place_.page)
    batches.push_back({place_.page, static_cast<uint32_t>(indices.size()), 0});
}

void CanvasDrawList::BeginCopy(const Sprite* texture, const Mat4& toScreen, Vec2 offset, Color color, bool keepAlpha) {
  // Begin must come first, as it resets the offset and colour replacement set below.
  Begin(texture, toScreen);
  offset_ = offset;
  replaceColor_ = true;
  replacement_ = color;
  keepAlpha_ = keepAlpha;
}

uint32_t CanvasDrawList::Vertex(Vec2 local, Vec2 uv, Color color) {
  if (replaceColor_) {
    // Replacement alpha 0.5 over a vertex alpha of 0.8 gives 0.4 with keepAlpha_, else 0.5.
    const float a = keepAlpha_ ? replacement_.a * color.a : replacement_.a;
    color = replacement_;
    color.a = a;
  }
  const Vec4 p = toScreen_ * Vec4(local + offset_, 0, 1);
  vertices.push_back({Vec2(p.x, p.y), place_.uvOffset + uv * place_.uvScale, color});
  return static_cast<uint32_t>(vertices.size() - 1);
}

void CanvasDrawList::Triangle(uint32_t a, uint32_t b, uint32_t c) {
  indices.insert(indices.end(), {a, b, c});
  batches.back().indexCount += 3;
}

void CanvasDrawList::Quad(Vec2 mn, Vec2 mx, Vec2 uvMin, Vec2 uvMax, Color color) {
  // uv's v runs down the picture while y runs up the screen.
  const uint32_t a = Vertex({mn.x, mn.y}, {uvMin.x, 1 - uvMin.y}, color);
  const uint32_t b = Vertex({mn.x, mx.y}, {uvMin.x, 1 - uvMax.y}, color);
  const uint32_t c = Vertex({mx.x, mx.y}, {uvMax.x, 1 - uvMax.y}, color);
  const uint32_t d = Vertex({mx.x, mn.y}, {uvMax.x, 1 - uvMin.y}, color);
  Triangle(a, b, c);
  Triangle(a, c, d);
}

}  // namespace cw
