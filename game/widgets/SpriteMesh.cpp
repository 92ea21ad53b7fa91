#include "game/widgets/SpriteMesh.h"

#include <vector>

#include "engine/data/Describe.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Sprite.h"

namespace cw {

std::shared_ptr<Mesh> SpriteMesh::Build(const Sprite& sprite, float pixelSize, float alphaCutoff) {
  const int w = sprite.width(), h = sprite.height();
  const auto& px = sprite.pixels();
  const auto cutoff = static_cast<int>(alphaCutoff * 255.0f + 0.5f);
  auto at = [&](int x, int y) { return static_cast<size_t>(y * w + x) * 4; };
  auto same = [&](size_t a, size_t b) { return px[a] == px[b] && px[a + 1] == px[b + 1] && px[a + 2] == px[b + 2]; };
  std::vector<Vec3> vertices;
  std::vector<Color> colors;
  std::vector<uint32_t> triangles;
  const float x0 = -0.5f * static_cast<float>(w) * pixelSize, y0 = 0.5f * static_cast<float>(h) * pixelSize;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w;) {
      const size_t i = at(x, y);
      if (px[i + 3] < cutoff) {
        ++x;
        continue;
      }
      int end = x + 1;
      while (end < w && px[at(end, y) + 3] >= cutoff && same(at(end, y), i)) ++end;
      const float left = x0 + static_cast<float>(x) * pixelSize, right = x0 + static_cast<float>(end) * pixelSize;
      const float top = y0 - static_cast<float>(y) * pixelSize, bottom = top - pixelSize;
      const auto base = static_cast<uint32_t>(vertices.size());
      vertices.insert(vertices.end(), {{left, bottom, 0}, {left, top, 0}, {right, top, 0}, {right, bottom, 0}});
      const Color c(px[i] / 255.0f, px[i + 1] / 255.0f, px[i + 2] / 255.0f, 1.0f);
      colors.insert(colors.end(), 4, c);
      // Clockwise seen from -z, the side the picture faces.
      triangles.insert(triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
      x = end;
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
