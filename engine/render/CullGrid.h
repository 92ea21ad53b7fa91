#pragma once
// The enabled renderers arranged for culling, so that a frame looks only at what is near the view.
// A renderer that rests (its object has not moved and its mesh not changed for a few frames) sits
// with its world box in a cell of the world: a slab along z, split across x; each cell and each
// slab keeps the box around its renderers. Culling visits only the slabs the view's depth reaches,
// their cells only when the slab's box is in view, and a cell's renderers only when its box is.
// Renderers that moved lately are tested one by one, as are the rare very deep ones.
#include <cstdint>
#include <vector>

#include "engine/render/Bounds.h"

namespace cw {

class Frustum;
class MeshRenderer;
class Scene;

class CullGrid {
 public:
  static constexpr float kSlabDepth = 16.0f;
  static constexpr float kCellWidth = 16.0f;
  // Renderers deeper than this along z are tested every frame: a slab then reaches this far.
  static constexpr float kMaxRestingDepth = 96.0f;
  // Frames without a change before a renderer rests in a slab.
  static constexpr uint64_t kRestFrames = 8;

  // Every enabled renderer of the process (scenes of several engines share it).
  static CullGrid& Renderers();

  void Add(MeshRenderer& r);
  void Remove(MeshRenderer& r);
  // The renderer's object moved, or its mesh changed: it is tested one by one until it rests.
  void Changed(MeshRenderer& r);
  // A scene has been built and has started: what its load placed is not moving, so every renderer
  // told of its moves rests now rather than being tested one by one through the first frames.
  void Settle();

  // Sets isVisible() of the renderers of `scene` against the frustum, whose depth spans
  // [zMin, zMax] in the world; `visible` receives those in view. Without a camera (`frustum` null)
  // nothing is visible.
  void Cull(const Scene* scene, const Frustum* frustum, float zMin, float zMax, std::vector<MeshRenderer*>& visible);

  size_t size() const { return count_; }
  // The renderers the last Cull found in view (less those switched off since).
  const std::vector<MeshRenderer*>& visible() const { return lastVisible_; }
  // Renderers looked at by the last Cull.
  size_t visited() const { return visited_; }

 private:
  enum : int32_t { kNone = INT32_MIN, kMoving = INT32_MIN + 1, kDeep = INT32_MIN + 2 };
  // A cell's renderers are linked through themselves: resting, moving on and coming to rest
  // elsewhere never takes from the heap.
  struct Cell {
    MeshRenderer* first = nullptr;
    MeshRenderer* last = nullptr;
    Bounds box;
    bool boxDirty = false;
  };
  struct Slab {
    std::vector<Cell> cells;  // cells[i] holds the column cellBase + i
    int32_t cellBase = 0;
    size_t count = 0;
    Bounds box;
    bool boxDirty = false;
    Cell& CellAt(int32_t column);
  };
  void Reserve();
  void Place(MeshRenderer& r, int32_t place, int32_t column = 0);
  void Unplace(MeshRenderer& r);
  void Rest(MeshRenderer& r);
  // Rests the moving renderers that `ready` picks.
  template <class Ready>
  void RestMoving(Ready ready);
  Slab& SlabAt(int32_t key);
  static void Refit(Cell& c);
  void TestMoving(MeshRenderer& r, const Scene* scene, const Frustum& f, std::vector<MeshRenderer*>& visible);
  void TestResting(MeshRenderer& r, const Scene* scene, const Frustum& f, std::vector<MeshRenderer*>& visible);

  std::vector<Slab> slabs_;  // slabs_[i] holds the slab of key slabBase_ + i
  int32_t slabBase_ = 0;
  std::vector<MeshRenderer*> moving_, deep_, changedMesh_;
  std::vector<MeshRenderer*> lastVisible_;
  uint64_t frame_ = 0;
  size_t count_ = 0, visited_ = 0;
};

}  // namespace cw
