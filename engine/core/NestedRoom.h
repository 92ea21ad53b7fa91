#pragma once
// Working room for code that the hooks it calls may enter again: one T per depth of nesting, kept
// from call to call so that steady use takes nothing from the heap.
#include <cstddef>
#include <memory>
#include <vector>

namespace cw {

template <class T>
class NestedRoom {
 public:
  // The room of one call, given back when it ends (also by an exception).
  class Lease {
   public:
    explicit Lease(NestedRoom& owner) : owner_(owner) {
      if (owner.depth_ == owner.rooms_.size()) owner.rooms_.push_back(std::make_unique<T>());
      item_ = owner.rooms_[owner.depth_++].get();
    }
    ~Lease() { --owner_.depth_; }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    T& operator*() const { return *item_; }
    T* operator->() const { return item_; }

   private:
    NestedRoom& owner_;
    T* item_;
  };

  NestedRoom() = default;
  // With the rooms of the first `depths` depths made now, each readied by `ready` (say, given
  // room of its own).
  template <class Ready>
  NestedRoom(size_t depths, Ready ready) {
    for (size_t i = 0; i < depths; ++i) ready(*rooms_.emplace_back(std::make_unique<T>()));
  }

  Lease Take() { return Lease(*this); }
  // The outermost call's room (made now if there is none yet), to give it room ahead of its use.
  T& Outermost() {
    if (rooms_.empty()) rooms_.push_back(std::make_unique<T>());
    return *rooms_.front();
  }

 private:
  std::vector<std::unique_ptr<T>> rooms_;
  size_t depth_ = 0;
};

}  // namespace cw
