/*
 * Keeps a short list of source and friction pairs, purging entries whose component is gone before
 * every change, so a destroyed tile cannot hold its grip.
 */
#include "game/vehicle/GripRequests.h"

#include <algorithm>

namespace cw {

void GripRequests::Request(const Component& source, float friction) {
  DropGone();
  Ref<Component> key(const_cast<Component*>(&source));
  for (auto& r : requests_)
    if (r.first == key) {
      r.second = friction;
      return;
    }
  requests_.emplace_back(key, friction);
}

void GripRequests::Release(const Component& source) {
  DropGone();
  Ref<Component> key(const_cast<Component*>(&source));
  std::erase_if(requests_, [&](const auto& r) { return r.first == key; });
}

void GripRequests::DropGone() {
  std::erase_if(requests_, [](const auto& r) { return !r.first; });
}

// Requests of 0.4 and 0.9 give 0.9; releasing the second gives 0.4. Starting at 0 makes negative
// requests count as none.
float GripRequests::Friction() const {
  float f = 0;
  for (const auto& [source, friction] : requests_)
    if (source) f = std::max(f, friction);
  return f;
}

}  // namespace cw
