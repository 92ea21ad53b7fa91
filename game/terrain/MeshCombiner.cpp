/*
 * Bakes a group of drawn objects down to a single mesh. Gather lists the pieces, Combine copies
 * each one's mesh, paints the copy with the piece's colour and merges the copies in this object's
 * own space, and a new filter and renderer then replace the old ones. All reading is done before
 * the first piece is destroyed, because the list holds raw pointers.
 */
#include "game/terrain/MeshCombiner.h"

#include <vector>

#include "engine/data/Describe.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/terrain/RandomColor.h"

namespace cw {

namespace {

struct Piece {
  GameObject* object;
  MeshFilter* filter;
  MeshRenderer* renderer;
};

// The pieces in hierarchy order (the object first, then depth first, active descendants only),
// each a holder and a renderer of the same object.
void Gather(GameObject& o, std::vector<Piece>& out, bool root) {
  // An inactive descendant hides its whole subtree, since the return comes before its children are
  // visited. The root is taken even when it is inactive.
  if (!root && !o.activeInHierarchy()) return;
  MeshFilter* f = o.GetComponent<MeshFilter>();
  MeshRenderer* r = o.GetComponent<MeshRenderer>();
  if (f && r && f->sharedMesh()) out.push_back({&o, f, r});
  for (Transform* c : o.transform().children()) Gather(c->gameObject(), out, false);
}

Color Times(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

const std::shared_ptr<Material>& MeshCombiner::VertexColorMaterial() {
  // Built on the first call and shared by later callers, so a change to it shows on each merged
  // mesh that uses it.
  static const std::shared_ptr<Material> m = [] {
    auto v = std::make_shared<Material>("lit");
    v->name = "Combined (vertex colours)";
    v->vertexColors = true;
    return v;
  }();
  return m;
}

void MeshCombiner::Combine() { Combine(nullptr); }

std::shared_ptr<Mesh> MeshCombiner::Combine(std::shared_ptr<Material> finalMaterial) {
  std::vector<Piece> pieces;
  Gather(gameObject(), pieces, true);

  const Mat4 toLocal = transform().worldToLocal();
  std::vector<CombineInstance> parts;
  bool shadows = false;
  for (const Piece& p : pieces) {
    const Mesh& source = *p.filter->sharedMesh();
    const Material* drawn = p.renderer->sharedMaterial.get();
    // A copy: the source may be shared by every object of the same primitive.
    auto copy = std::make_shared<Mesh>(source);
    const size_t n = source.vertices().size();
    std::vector<Color> colors;
    if (RandomColor* rc = p.object->GetComponent<RandomColor>()) {
      colors.assign(n, rc->GetRandomColor());
    } else {
      const Color c = drawn ? drawn->color() : Color(1, 1, 1, 1);
      colors.assign(n, c);
      // Vertex colours count only when there is exactly one per vertex, which also keeps the index
      // below in range.
      if (drawn && drawn->vertexColors && source.colors().size() == n)
        for (size_t i = 0; i < n; ++i) colors[i] = Times(c, source.colors()[i]);
    }
    copy->SetColors(std::move(colors));
    // Piece space to world, then world to this object's space; for the object's own piece the two
    // cancel out.
    parts.push_back({std::move(copy), toLocal * p.object->transform().localToWorld()});
    // One piece that casts shadows makes the whole merged mesh cast them.
    shadows |= p.renderer->castShadows;
  }
  auto merged = std::make_shared<Mesh>();
  merged->name = "Combined " + gameObject().name();
  merged->CombineMeshes(parts);

  // The old pairs go before the new one is added, since this object may be a piece itself.
  for (const Piece& p : pieces) {
    scene().DestroyImmediate(p.filter);
    scene().DestroyImmediate(p.renderer);
  }
  gameObject().AddComponent<MeshFilter>().SetSharedMesh(merged);
  auto& renderer = gameObject().AddComponent<MeshRenderer>();
  renderer.SetSharedMaterial(finalMaterial ? std::move(finalMaterial) : VertexColorMaterial());
  renderer.castShadows = shadows;
  return merged;
}

void MeshCombiner::Describe(TypeBuilder<MeshCombiner>& d) {
  d.Op("Combine", static_cast<void (MeshCombiner::*)()>(&MeshCombiner::Combine));
}

CW_REGISTER_COMPONENT(MeshCombiner);

}  // namespace cw
