#include "engine/render/CullGrid.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Frustum.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

namespace cw {

namespace {
int32_t SlabKey(float z) {
  // Far-flung boxes share the end slabs instead of stretching the slab list.
  return static_cast<int32_t>(std::clamp(std::floor(z / CullGrid::kSlabDepth), -1.0e5f, 1.0e5f));
}

int32_t ColumnKey(float x) {
  // Far to the side, boxes share the end columns of their slab.
  return static_cast<int32_t>(std::clamp(std::floor(x / CullGrid::kCellWidth), -64.0f, 64.0f));
}
// The entry for `key` of a list that holds the keys from `base` on, grown at either end to reach it.
template <class T>
T& GrowTo(std::vector<T>& list, int32_t& base, int32_t key) {
  if (list.empty()) {
    base = key;
    list.resize(1);
  } else if (key < base) {
    list.insert(list.begin(), static_cast<size_t>(base - key), T());
    base = key;
  } else if (key >= base + static_cast<int32_t>(list.size())) {
    list.resize(static_cast<size_t>(key - base) + 1);
  }
  return list[static_cast<size_t>(key - base)];
}
}  // namespace

CullGrid& CullGrid::Renderers() {
  static CullGrid grid;
  return grid;
}

CullGrid::Slab& CullGrid::SlabAt(int32_t key) { return GrowTo(slabs_, slabBase_, key); }

CullGrid::Cell& CullGrid::Slab::CellAt(int32_t column) { return GrowTo(cells, cellBase, column); }

void CullGrid::Place(MeshRenderer& r, int32_t place, int32_t column) {
  r.cullPlace_ = place;
  r.cullColumn_ = column;
  if (place == kMoving || place == kDeep) {
    std::vector<MeshRenderer*>& list = place == kMoving ? moving_ : deep_;
    r.cullSlot_ = list.size();
    list.push_back(&r);
    return;
  }
  Slab& s = SlabAt(place);
  Cell& c = s.CellAt(column);
  r.cullPrev_ = c.last;
  r.cullNext_ = nullptr;
  (c.last ? c.last->cullNext_ : c.first) = &r;
  c.last = &r;
  if (c.first == &r && !c.boxDirty) c.box = r.cullBox_;
  else c.box.Encapsulate(r.cullBox_);
  if (++s.count == 1 && !s.boxDirty) s.box = r.cullBox_;
  else s.box.Encapsulate(r.cullBox_);
}

void CullGrid::Unplace(MeshRenderer& r) {
  if (r.cullPlace_ == kNone) return;
  if (r.cullPlace_ == kMoving || r.cullPlace_ == kDeep) {
    std::vector<MeshRenderer*>& list = r.cullPlace_ == kMoving ? moving_ : deep_;
    list[r.cullSlot_] = list.back();
    list[r.cullSlot_]->cullSlot_ = r.cullSlot_;
    list.pop_back();
  } else {
    Slab& s = SlabAt(r.cullPlace_);
    Cell& c = s.CellAt(r.cullColumn_);
    (r.cullPrev_ ? r.cullPrev_->cullNext_ : c.first) = r.cullNext_;
    (r.cullNext_ ? r.cullNext_->cullPrev_ : c.last) = r.cullPrev_;
    r.cullPrev_ = r.cullNext_ = nullptr;
    // The boxes shrink when they are next looked at.
    --s.count;
    s.boxDirty = true;
    c.boxDirty = true;
  }
  r.cullPlace_ = kNone;
}

void CullGrid::Add(MeshRenderer& r) {
  if (r.cullPlace_ != kNone) return;
  r.changedAt_ = frame_;
  ++count_;
  // Told of its moves: it rests at once, and is looked at only when the view comes near.
  if (r.watched_) Rest(r);
  else Place(r, kMoving);
}

void CullGrid::Remove(MeshRenderer& r) {
  if (r.cullPlace_ == kNone) return;
  Unplace(r);
  --count_;
  if (r.visible_) std::erase(lastVisible_, &r);
}

void CullGrid::Changed(MeshRenderer& r) {
  r.changedAt_ = frame_;
  if (r.cullPlace_ == kNone || r.cullPlace_ == kMoving) return;
  Unplace(r);
  Place(r, kMoving);
}

// Room for every renderer at once, so a view that widens as the road goes by takes none mid-play;
// doubled, so that renderers coming one by one (pooled effects) do not each ask for more.
void CullGrid::Reserve() {
  if (lastVisible_.capacity() >= size()) return;
  for (auto* list : {&lastVisible_, &changedMesh_, &moving_, &deep_}) list->reserve(2 * size());
}

template <class Ready>
void CullGrid::RestMoving(Ready ready) {
  for (size_t i = 0; i < moving_.size();) {
    if (ready(*moving_[i])) Rest(*moving_[i]);  // takes it out of moving_: the same index holds the next one
    else ++i;
  }
}

void CullGrid::Settle() {
  Reserve();
  RestMoving([](const MeshRenderer& r) { return r.watched_; });
}

void CullGrid::Rest(MeshRenderer& r) {
  const Mesh* mesh = r.currentMesh();
  r.cullMesh_ = mesh;
  r.cullVersion_ = mesh ? mesh->version() : 0;
  r.cullBox_ = r.bounds();
  Unplace(r);
  if (r.cullBox_.extents.z * 2 > kMaxRestingDepth) Place(r, kDeep);
  else Place(r, SlabKey(r.cullBox_.center.z), ColumnKey(r.cullBox_.center.x));
}

void CullGrid::TestMoving(MeshRenderer& r, const Scene* scene, const Frustum& f, std::vector<MeshRenderer*>& visible) {
  ++visited_;
  ++r.cullVisits_;
  GameObject& o = r.gameObject();
  if (&o.scene() != scene) return;
  const Mesh* mesh = r.currentMesh();
  if (mesh == nullptr || mesh->vertexCount() == 0) return;
  if (!f.Intersects(mesh->bounds().Transformed(o.transform().localToWorld()))) return;
  r.visible_ = true;
  visible.push_back(&r);
}

void CullGrid::TestResting(MeshRenderer& r, const Scene* scene, const Frustum& f, std::vector<MeshRenderer*>& visible) {
  ++visited_;
  ++r.cullVisits_;
  // One whose mesh was changed by code is tested by its new box, and moves again.
  const Mesh* mesh = r.currentMesh();
  const bool changed = mesh != r.cullMesh_ || (mesh && mesh->version() != r.cullVersion_);
  if (changed) changedMesh_.push_back(&r);
  GameObject& o = r.gameObject();
  if (&o.scene() != scene || mesh == nullptr || mesh->vertexCount() == 0) return;
  if (!f.Intersects(changed ? mesh->bounds().Transformed(o.transform().localToWorld()) : r.cullBox_)) return;
  r.visible_ = true;
  visible.push_back(&r);
}

void CullGrid::Refit(Cell& c) {
  if (!c.boxDirty) return;
  c.box = c.first->cullBox_;
  for (const MeshRenderer* r = c.first; r; r = r->cullNext_) c.box.Encapsulate(r->cullBox_);
  c.boxDirty = false;
}

void CullGrid::Cull(const Scene* scene, const Frustum* frustum, float zMin, float zMax,
                    std::vector<MeshRenderer*>& visible) {
  ++frame_;
  visited_ = 0;
  Reserve();
  if (visible.capacity() < size()) visible.reserve(2 * size());
  visible.clear();
  for (MeshRenderer* r : lastVisible_) r->visible_ = false;
  lastVisible_.clear();
  if (frustum == nullptr) return;
  const Frustum& f = *frustum;

  // Renderers that have not changed for a while go to rest in their cell.
  RestMoving([this](const MeshRenderer& r) { return r.watched_ && frame_ - r.changedAt_ >= kRestFrames; });
  for (MeshRenderer* r : moving_) TestMoving(*r, scene, f, visible);

  changedMesh_.clear();
  for (MeshRenderer* r : deep_) TestResting(*r, scene, f, visible);

  if (!slabs_.empty() && zMin <= zMax) {
    const float reach = kMaxRestingDepth * 0.5f + kSlabDepth;
    const int32_t first = std::max(SlabKey(zMin - reach), slabBase_);
    const int32_t last = std::min(SlabKey(zMax + reach), slabBase_ + static_cast<int32_t>(slabs_.size()) - 1);
    for (int32_t key = first; key <= last; ++key) {
      Slab& s = slabs_[static_cast<size_t>(key - slabBase_)];
      if (s.count == 0) continue;
      if (s.boxDirty) {
        bool boxed = false;
        for (Cell& c : s.cells) {
          if (!c.first) continue;
          Refit(c);
          if (!boxed) s.box = c.box;
          else s.box.Encapsulate(c.box);
          boxed = true;
        }
        s.boxDirty = false;
      }
      if (!f.Intersects(s.box)) continue;
      for (Cell& c : s.cells) {
        if (!c.first) continue;
        Refit(c);
        if (!f.Intersects(c.box)) continue;
        for (MeshRenderer* r = c.first; r; r = r->cullNext_) TestResting(*r, scene, f, visible);
      }
    }
  }
  for (MeshRenderer* r : changedMesh_) Changed(*r);
  lastVisible_.assign(visible.begin(), visible.end());
}

}  // namespace cw
