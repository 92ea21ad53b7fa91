#pragma once
// The interface of one frame as triangles in screen pixels (origin bottom-left, y up), in
// drawing order, cut into runs that share an atlas page: one draw call each. Built on the CPU
// (also headless, so tests can read it) and drawn by the GL pass in engine/ui/gl.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/SpriteAtlas.h"

namespace cw {

class Sprite;

struct CanvasVertex {
  Vec2 position{0, 0};
  Vec2 uv{0, 0};  // 0..1 across the atlas page, v = 0 at its top row
  Color color{1, 1, 1, 1};
};

struct CanvasBatch {
  int page = 0;  // of the atlas
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
};

class CanvasDrawList {
 public:
  int width = 0, height = 0;  // of the screen
  std::vector<CanvasVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<CanvasBatch> batches;
  // Where the pictures are; it outlives Clear, so they stay packed from frame to frame.
  SpriteAtlas atlas;

  // Starts the next frame's list.
  void Clear();
  // Starts the shapes of one graphic: its picture, the matrix from its own space (canvas
  // pixels relative to its pivot) to screen pixels, and for an effect copy the offset (in its
  // own space) and the colour that replaces the graphic's (alpha times the graphic's when
  // `keepAlpha`).
  void Begin(const Sprite* texture, const Mat4& toScreen);
  void BeginCopy(const Sprite* texture, const Mat4& toScreen, Vec2 offset, Color color, bool keepAlpha);
  // Samples another picture from here on (the glyphs of a text), keeping the matrix and colours.
  void UsePicture(const Sprite& picture);
  // Adds a vertex given in the graphic's own space, with uv across the current picture; returns
  // its index for Triangle.
  uint32_t Vertex(Vec2 local, Vec2 uv, Color color);
  void Triangle(uint32_t a, uint32_t b, uint32_t c);
  // A rectangle with the uv rectangle (u0, v0)-(u1, v1), v0 at the bottom edge.
  void Quad(Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax, Color color);

  size_t triangleCount() const { return indices.size() / 3; }

 private:
  Mat4 toScreen_{1.0f};
  AtlasPlace place_;
  Vec2 offset_{0, 0};
  bool replaceColor_ = false;
  bool keepAlpha_ = true;
  Color replacement_;
};

}  // namespace cw
