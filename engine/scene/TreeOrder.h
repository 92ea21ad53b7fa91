#pragma once
// Sorts components the way a walk of their scene meets them (roots in order, then children depth
// first, an object's components in their order): what FindObjectsOfType lists, for a list kept per
// type, without walking the scene. Its working room is kept between calls.
#include <array>
#include <vector>

#include "engine/scene/Component.h"

namespace cw {

class TreeOrder {
 public:
  template <class T>
  void Sort(std::vector<T*>& list) {
    keys_.resize(list.size());
    for (size_t i = 0; i < list.size(); ++i) Fill(*list[i], keys_[i]);
    SortKeys();
    for (size_t i = 0; i < list.size(); ++i) list[i] = static_cast<T*>(keys_[i].component);
  }

 private:
  // Objects nest at most 64 deep; one more place for the component's index on its object.
  static constexpr size_t kMaxPath = 66;
  struct Key {
    std::array<int, kMaxPath> path{};
    size_t length = 0;
    Component* component = nullptr;
  };
  static void Fill(Component& c, Key& key);
  void SortKeys();

  std::vector<Key> keys_;
};

}  // namespace cw
