#pragma once
// An ordered list of callbacks held in a component's field (Grabbed, Erased, ...).
// Raised in the order of subscription; raising an empty list does nothing; Remove
// takes out the last entry naming the same target and operation; adding or
// removing during a raise does not change that raise. Entries bound to a component
// are skipped once it is destroyed.
#include <array>
#include <cstring>
#include <functional>
#include <type_traits>
#include <vector>

#include "engine/core/NestedRoom.h"
#include "engine/scene/Component.h"
#include "engine/scene/Dispatch.h"
#include "engine/scene/Ref.h"

namespace cw {

template <class... Args>
class CallbackList {
 public:
  using Fn = std::function<void(Args...)>;

  template <class C>
  void Add(C* target, void (C::*op)(Args...)) {
    Entry e = Make(target, op);
    e.member = &CallMember<C>;  // called through the kept key: no function object to make
    entries_.push_back(std::move(e));
  }
  template <class C>
  void Remove(C* target, void (C::*op)(Args...)) {
    Entry key = Make(target, op);
    for (size_t i = entries_.size(); i-- > 0;)
      if (entries_[i].target == key.target && entries_[i].op == key.op) {
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
  }
  // A callback that is not a member operation, identified by `key` for Remove.
  void Add(const void* key, Fn fn, Component* owner = nullptr) {
    Entry e;
    e.target = key;
    e.owned = owner != nullptr;
    e.owner = owner;
    e.fn = std::move(fn);
    entries_.push_back(std::move(e));
  }
  void Remove(const void* key) {
    for (size_t i = entries_.size(); i-- > 0;)
      if (entries_[i].target == key && entries_[i].op == OpKey{}) {
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
  }

  void Raise(Args... args) const {
    if (entries_.empty()) return;
    // The list as the raise found it, in room kept per depth (a callback may raise a list).
    const auto lease = raiseRooms_.Take();
    std::vector<Entry>& snapshot = *lease;
    snapshot.assign(entries_.begin(), entries_.end());
    for (const Entry& e : snapshot) {
      if (e.owned && !e.owner) continue;
      Dispatch(e.owner.Get(), "callback", [&] {
        if (e.member) e.member(e.target, e.op, args...);
        else e.fn(args...);
      });
    }
    snapshot.clear();  // holds no callback past the raise
  }

  void Reserve(size_t n) { entries_.reserve(n); }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void Clear() { entries_.clear(); }

 private:
  using OpKey = std::array<unsigned char, 2 * sizeof(void*)>;
  struct Entry {
    const void* target = nullptr;
    OpKey op{};
    bool owned = false;
    Ref<Component> owner;
    void (*member)(const void* target, const OpKey& op, Args...) = nullptr;  // else fn
    Fn fn;
  };
  template <class C>
  static void CallMember(const void* target, const OpKey& key, Args... args) {
    void (C::*op)(Args...);
    std::memcpy(&op, key.data(), sizeof(op));
    (static_cast<C*>(const_cast<void*>(target))->*op)(args...);
  }
  template <class C>
  static Entry Make(C* target, void (C::*op)(Args...)) {
    static_assert(sizeof(op) <= sizeof(OpKey));
    Entry e;
    e.target = target;
    std::memcpy(e.op.data(), &op, sizeof(op));
    if constexpr (std::is_base_of_v<Component, C>) {
      e.owned = true;
      e.owner = static_cast<Component*>(target);
    }
    return e;
  }

  std::vector<Entry> entries_;
  // Made when the program starts, with room for the usual nesting and length.
  static inline NestedRoom<std::vector<Entry>> raiseRooms_{4, [](std::vector<Entry>& v) { v.reserve(16); }};
};

}  // namespace cw
