#pragma once
// The enabled components of one type, in the order they were enabled: behind
// look-ups such as "the main camera" or "the main light".
#include <algorithm>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Scene.h"

namespace cw {

template <class T>
class EnabledList {
 public:
  void Add(T* c) {
    if (std::find(items_.begin(), items_.end(), c) == items_.end()) items_.push_back(c);
  }
  void Remove(T* c) { std::erase(items_, c); }
  // The first one enabled that belongs to the running engine's scene.
  T* FirstInActiveScene() const {
    const Scene* current = Scene::Active();
    if (!current) return nullptr;
    for (T* c : items_)
      if (&c->scene() == current) return c;
    return nullptr;
  }
  const std::vector<T*>& items() const { return items_; }

 private:
  std::vector<T*> items_;
};

}  // namespace cw
