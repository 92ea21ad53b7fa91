#pragma once
// Safe references: an {index, generation} handle into one process-wide slot table.
// A reference reads as empty once its target is destroyed, including everything of
// an unloaded scene, so statics that outlive a scene may hold them.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace cw {

class Handled;

class HandleTable {
 public:
  struct Slot {
    Handled* target = nullptr;
    uint32_t generation = 1;
  };
  static uint32_t Acquire(Handled* target);
  static void Release(uint32_t index);
  static Handled* Resolve(uint32_t index, uint32_t generation) {
    // A non-zero index was handed out by Acquire, so the table exists.
    if (index == 0 || index >= slots_->size() || (*slots_)[index].generation != generation) return nullptr;
    return (*slots_)[index].target;
  }
  static uint32_t Generation(uint32_t index) { return (*slots_)[index].generation; }

 private:
  // Made by the first Acquire and never freed, so a handle released by a static at exit still
  // finds it; a plain pointer, so Resolve reads it inline without an initialisation check.
  static inline std::vector<Slot>* slots_ = nullptr;
};

// Base of everything a Ref can point at (objects and components).
class Handled {
 public:
  Handled() : handleIndex_(HandleTable::Acquire(this)), handleGeneration_(HandleTable::Generation(handleIndex_)) {}
  Handled(const Handled&) = delete;
  Handled& operator=(const Handled&) = delete;
  virtual ~Handled() { HandleTable::Release(handleIndex_); }
  uint32_t handleIndex() const { return handleIndex_; }
  uint32_t handleGeneration() const { return handleGeneration_; }

 private:
  uint32_t handleIndex_;
  uint32_t handleGeneration_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) {  // NOLINT: implicit on purpose, refs are handed around like pointers
    if (target) {
      const Handled* h = target;
      index_ = h->handleIndex();
      generation_ = h->handleGeneration();
    }
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(other.Get()) {}

  T* Get() const {
    Handled* h = HandleTable::Resolve(index_, generation_);
    return h ? static_cast<T*>(h) : nullptr;
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return index_ == o.index_ && generation_ == o.generation_; }
  bool operator==(const T* p) const { return Get() == p; }
  void Reset() { index_ = 0; generation_ = 0; }
  // True when it was set to something, even if that is gone now.
  bool WasSet() const { return index_ != 0; }
  uint64_t Key() const { return (uint64_t(index_) << 32) | generation_; }

 private:
  uint32_t index_ = 0;
  uint32_t generation_ = 0;
};

}  // namespace cw
