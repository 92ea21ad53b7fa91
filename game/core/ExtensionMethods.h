#pragma once
// Shared helpers: a uniform pick from a list, a hierarchy test, get-or-add of a component.
#include <array>
#include <vector>

#include "engine/core/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace cw {

class ExtensionMethods {
 public:
  // The object's component of type T, added when it has none.
  template <class T>
  static T& AddComponentOrGetIfExists(GameObject& object) {
    if (T* existing = object.GetComponent<T>()) return *existing;
    return object.AddComponent<T>();
  }

  // A uniformly chosen element drawn from the shared generator; T{} (no element) when empty.
  template <class T>
  static T Random(const std::vector<T>& list) {
    if (list.empty()) return T{};
    return list[static_cast<size_t>(::cw::Random::Range(0, static_cast<int>(list.size())))];
  }
  template <class T, size_t N>
  static T Random(const std::array<T, N>& array) {
    if constexpr (N == 0) return T{};
    else return array[static_cast<size_t>(::cw::Random::Range(0, static_cast<int>(N)))];
  }

  // True if `child` is `transform` itself or lies anywhere below it.
  static bool ContainChild(const Transform& transform, const Transform* child) {
    for (const Transform* t = child; t; t = t->parent())
      if (t == &transform) return true;
    return false;
  }
};

}  // namespace cw
