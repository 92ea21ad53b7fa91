#include "engine/scene/TreeOrder.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace cw {

void TreeOrder::Fill(Component& c, Key& key) {
  key.component = &c;
  key.length = 0;
  const GameObject& o = c.gameObject();
  const auto& comps = o.components();
  int own = 0;
  while (own < static_cast<int>(comps.size()) && comps[static_cast<size_t>(own)].get() != &c) ++own;
  // Walked from the component up to its root, then turned round.
  key.path[key.length++] = own;
  for (const GameObject* at = &o; at && key.length < kMaxPath; at = at->parent()) {
    const GameObject* parent = at->parent();
    int index = 0;
    if (parent) {
      const auto& siblings = parent->transform().children();
      index = static_cast<int>(std::find(siblings.begin(), siblings.end(), &at->transform()) - siblings.begin());
    } else {
      index = at->scene().RootIndex(*at);
    }
    key.path[key.length++] = index;
  }
  std::reverse(key.path.begin(), key.path.begin() + static_cast<std::ptrdiff_t>(key.length));
}

void TreeOrder::SortKeys() {
  // Lists kept per type are short: an insertion sort moves nothing once they are in order.
  const auto less = [](const Key& a, const Key& b) {
    const size_t n = std::min(a.length, b.length);
    for (size_t i = 0; i + 1 < n; ++i)
      if (a.path[i] != b.path[i]) return a.path[i] < b.path[i];
    // One object, or one inside the other: an object's own components come before its children's.
    if (a.length != b.length) return a.length < b.length;
    return a.path[n - 1] < b.path[n - 1];
  };
  for (size_t i = 1; i < keys_.size(); ++i)
    for (size_t j = i; j > 0 && less(keys_[j], keys_[j - 1]); --j) std::swap(keys_[j], keys_[j - 1]);
}

}  // namespace cw
