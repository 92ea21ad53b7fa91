#pragma once
// The grip that road tiles ask of the vehicle while it is on them (conveyor rollers,
// a turning reel). Each tile holds at most one standing request; the vehicle's
// friction is the strongest request still standing, and 0 once none is, so leaving
// one tile never takes the grip of another tile the vehicle is still on.
#include <utility>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace cw {

class GripRequests {
 public:
  GripRequests() { requests_.reserve(8); }  // the tiles under the vehicle at once
  // Makes or replaces the request of `source`.
  void Request(const Component& source, float friction);
  void Release(const Component& source);
  // Drops every request (the vehicle's collider went off: it is on no tile any more).
  void Clear() { requests_.clear(); }

  // The friction the requests ask for; requests of sources that are gone do not count.
  float Friction() const;
  bool empty() const { return requests_.empty(); }

 private:
  void DropGone();
  std::vector<std::pair<Ref<Component>, float>> requests_;
};

}  // namespace cw
