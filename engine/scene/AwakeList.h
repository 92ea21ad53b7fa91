#pragma once
// Every component of one type that has woken (Awake ran) and not yet gone, kept by the type, so
// that a frame's look-up lists what FindObjectsOfType would without walking the whole scene.
#include <algorithm>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TreeOrder.h"

namespace cw {

template <class T>
class AwakeList {
 public:
  void Add(T* c) {
    if (std::find(items_.begin(), items_.end(), c) == items_.end()) items_.push_back(c);
  }
  void Remove(T* c) { std::erase(items_, c); }
  // Those of `scene` on active objects, not being destroyed, in the scene's order; `out` is
  // cleared first and keeps its room, as does `order`.
  void Active(const Scene& scene, std::vector<T*>& out, TreeOrder& order) const {
    out.clear();
    for (T* c : items_) {
      const GameObject& o = c->gameObject();
      if (&o.scene() == &scene && !o.isDestroying() && !c->isDestroying() && o.activeInHierarchy()) out.push_back(c);
    }
    order.Sort(out);
  }

 private:
  std::vector<T*> items_;
};

}  // namespace cw
