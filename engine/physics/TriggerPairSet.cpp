/*
 * Keeps the current pairs as a sorted list, which the set differences and the binary search rely
 * on.
 */
#include "engine/physics/TriggerPairSet.h"

#include <algorithm>
#include <iterator>

namespace cw {

void TriggerPairSet::Update(const std::vector<Pair>& now, std::vector<Pair>& entered, std::vector<Pair>& exited) {
  // Both differences need the old list, so it is replaced last: {A, B} followed by {B, C} enters C
  // and exits A.
  std::set_difference(now.begin(), now.end(), pairs_.begin(), pairs_.end(), std::back_inserter(entered));
  std::set_difference(pairs_.begin(), pairs_.end(), now.begin(), now.end(), std::back_inserter(exited));
  pairs_ = now;
}

void TriggerPairSet::Remove(uint64_t id, std::vector<Pair>& exited) {
  // In place, both in order (std::stable_partition would take a buffer from the heap).
  size_t kept = 0;
  // kept never overtakes the read position, so no unread pair is overwritten.
  for (const Pair& p : pairs_) {
    if (p.first == id || p.second == id) exited.push_back(p);
    else pairs_[kept++] = p;
  }
  pairs_.resize(kept);
}

bool TriggerPairSet::Contains(const Pair& p) const { return std::binary_search(pairs_.begin(), pairs_.end(), p); }

}  // namespace cw
