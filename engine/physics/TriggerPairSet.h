#pragma once
// The collider pairs touching a trigger, by collider id, and what changed since the last step.
#include <cstdint>
#include <cstddef>
#include <utility>
#include <vector>

namespace cw {

class TriggerPairSet {
 public:
  using Pair = std::pair<uint64_t, uint64_t>;  // lower id first

  explicit TriggerPairSet(std::size_t room = 0) { pairs_.reserve(room); }

  // Replaces the set with `now` (sorted, unique); appends the pairs that began and that ended.
  void Update(const std::vector<Pair>& now, std::vector<Pair>& entered, std::vector<Pair>& exited);
  // Forgets every pair that involves `id`, appending them to `exited`.
  void Remove(uint64_t id, std::vector<Pair>& exited);
  bool Contains(const Pair& p) const;
  const std::vector<Pair>& pairs() const { return pairs_; }

 private:
  std::vector<Pair> pairs_;  // sorted
};

}  // namespace cw
