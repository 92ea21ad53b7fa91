#include "game/widgets/SpriteMesh.h"

#include <vector>

#include "engine/data/Describe.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Sprite.h"

namespace cw {

namespace {

// A rectangle of equal opaque pixels, in pixel columns [x, end) and rows [top, bottom).
struct Block {
  int x, end, top, bottom;
  uint32_t rgb;
};

}  // namespace

std::shared_ptr<Mesh> SpriteMesh::Build(const Sprite& sprite, float pixelSize, float alphaCutoff) {
  const int w = sprite.width(), h = sprite.height();
  const auto& px = sprite.pixels();
  const auto cutoff = static_cast<int>(alphaCutoff * 255.0f + 0.5f);
  auto rgbAt = [&](int x, int y) {
    const size_t i = static_cast<size_t>(y * w + x) * 4;
    return px[i + 3] < cutoff ? ~0u : (uint32_t{px[i]} << 16 | uint32_t{px[i + 1]} << 8 | px[i + 2]);
  };
  // Runs of one colour along each row; a run that repeats the one above it grows that block
  // downwards, so letters and flat shapes cost a few quads rather than one per row.
  std::vector<Block> blocks;
  std::vector<size_t> above, here;  // blocks ending on the previous row and on this one
  for (int y = 0; y < h; ++y) {
    here.clear();
    size_t next = 0;
    for (int x = 0; x < w;) {
      const uint32_t c = rgbAt(x, y);
      int end = x + 1;
      while (end < w && rgbAt(end, y) == c) ++end;
      if (c != ~0u) {
        while (next < above.size() && blocks[above[next]].x < x) ++next;
        if (next < above.size() && blocks[above[next]].x == x && blocks[above[next]].end == end &&
            blocks[above[next]].rgb == c) {
          blocks[above[next]].bottom = y + 1;
          here.push_back(above[next]);
        } else {
          blocks.push_back({x, end, y, y + 1, c});
          here.push_back(blocks.size() - 1);
        }
      }
      x = end;
    }
    above.swap(here);
  }
  std::vector<Vec3> vertices;
  std::vector<Color> colors;
  std::vector<uint32_t> triangles;
  const float x0 = -0.5f * static_cast<float>(w) * pixelSize, y0 = 0.5f * static_cast<float>(h) * pixelSize;
  for (const Block& b : blocks) {
    const float left = x0 + static_cast<float>(b.x) * pixelSize, right = x0 + static_cast<float>(b.end) * pixelSize;
    const float top = y0 - static_cast<float>(b.top) * pixelSize, bottom = y0 - static_cast<float>(b.bottom) * pixelSize;
    const auto base = static_cast<uint32_t>(vertices.size());
    vertices.insert(vertices.end(), {{left, bottom, 0}, {left, top, 0}, {right, top, 0}, {right, bottom, 0}});
    const Color c(static_cast<float>(b.rgb >> 16) / 255.0f, static_cast<float>((b.rgb >> 8) & 255) / 255.0f,
                  static_cast<float>(b.rgb & 255) / 255.0f, 1.0f);
    colors.insert(colors.end(), 4, c);
    // Clockwise seen from -z, the side the picture faces.
    triangles.insert(triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  auto mesh = std::make_shared<Mesh>();
  mesh->name = sprite.name();
  mesh->SetVertices(std::move(vertices));
  mesh->SetTriangles(std::move(triangles));
  mesh->SetColors(std::move(colors));
  mesh->RecalculateNormals();
  return mesh;
}

void SpriteMesh::Awake() {
  if (!sprite) return;
  MeshFilter* filter = GetComponent<MeshFilter>();
  if (!filter) filter = &gameObject().AddComponent<MeshFilter>();
  filter->SetSharedMesh(Build(*sprite, pixelSize, alphaCutoff));
}

void SpriteMesh::Describe(TypeBuilder<SpriteMesh>& d) {
  d.Field("sprite", &SpriteMesh::sprite).Required();
  d.Field("pixelSize", &SpriteMesh::pixelSize).Field("alphaCutoff", &SpriteMesh::alphaCutoff);
}

CW_REGISTER_COMPONENT(SpriteMesh);

}  // namespace cw
