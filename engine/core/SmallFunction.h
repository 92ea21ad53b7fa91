/*
 * Erases the type of a callable. The constructor chooses the storage at compile time and points
 * ops_ at a static table for that type, through which calls, copies, moves and destruction go. A
 * null ops_ means empty, and room_ then holds no object.
 */
#pragma once
// A callable like std::function, held in the object itself when it fits `Room` bytes (the
// captures of a few references and values), else on the heap. The waits and calls that play sets
// up all the time then take nothing from the heap.
#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace cw {

template <class Signature, size_t Room = 48>
class SmallFunction;

template <class T>
struct IsStdFunction : std::false_type {};
template <class S>
struct IsStdFunction<std::function<S>> : std::true_type {};

template <class R, class... Args, size_t Room>
class SmallFunction<R(Args...), Room> {
 public:
  SmallFunction() = default;
  SmallFunction(std::nullptr_t) {}
  // Leaving out SmallFunction itself sends a non-const one to the copy constructor instead of
  // wrapping it here.
  template <class F, class D = std::decay_t<F>,
            class = std::enable_if_t<!std::is_same_v<D, SmallFunction> && std::is_invocable_r_v<R, D&, Args...>>>
  SmallFunction(F&& f) {
    if constexpr (IsStdFunction<D>::value || std::is_pointer_v<D> || std::is_member_pointer_v<D>)
      if (!f) return;  // empty stays empty
    if constexpr (Inline<D>()) {
      ::new (room_) D(std::forward<F>(f));
      ops_ = &kInlineOps<D>;
    } else {
      *reinterpret_cast<D**>(room_) = new D(std::forward<F>(f));
      ops_ = &kHeapOps<D>;
    }
  }
  SmallFunction(const SmallFunction& o) : ops_(o.ops_) {
    if (ops_) ops_->copy(room_, o.room_);
  }
  SmallFunction(SmallFunction&& o) noexcept : ops_(o.ops_) {
    if (ops_) ops_->move(room_, o.room_);
    o.ops_ = nullptr;
  }
  SmallFunction& operator=(const SmallFunction& o) {
    // Copying first means that a copy that throws leaves the old callable in place.
    if (this != &o) *this = SmallFunction(o);
    return *this;
  }
  SmallFunction& operator=(SmallFunction&& o) noexcept {
    if (this != &o) {
      Reset();
      ops_ = o.ops_;
      if (ops_) ops_->move(room_, o.room_);
      // The source was destroyed or gave up its pointer in the move, so its destructor must find
      // it empty.
      o.ops_ = nullptr;
    }
    return *this;
  }
  SmallFunction& operator=(std::nullptr_t) {
    Reset();
    return *this;
  }
  ~SmallFunction() { Reset(); }

  explicit operator bool() const { return ops_ != nullptr; }
  // Needs a non-empty function, as ops_ is not tested; the const_cast lets a stateful callable
  // change itself.
  R operator()(Args... args) const { return ops_->call(const_cast<unsigned char*>(room_), std::forward<Args>(args)...); }

 private:
  struct Ops {
    R (*call)(void* room, Args&&... args);
    // Built for every stored type, so a callable must be copyable even if it is never copied.
    void (*copy)(void* to, const void* from);
    void (*move)(void* to, void* from);  // leaves `from` destroyed
    void (*destroy)(void* room);
  };
  template <class D>
  static constexpr bool Inline() {
    // A callable whose move may throw goes to the heap, where moving just passes the pointer, so
    // the moves above can be noexcept. With 48 bytes of room, six 8-byte captures fit and a
    // seventh goes to the heap.
    return sizeof(D) <= Room && alignof(D) <= alignof(std::max_align_t) && std::is_nothrow_move_constructible_v<D>;
  }
  template <class D>
  static constexpr Ops kInlineOps = {
      [](void* r, Args&&... a) -> R { return (*static_cast<D*>(r))(std::forward<Args>(a)...); },
      [](void* to, const void* from) { ::new (to) D(*static_cast<const D*>(from)); },
      [](void* to, void* from) {
        ::new (to) D(std::move(*static_cast<D*>(from)));
        static_cast<D*>(from)->~D();
      },
      [](void* r) { static_cast<D*>(r)->~D(); }};
  template <class D>
  static constexpr Ops kHeapOps = {
      [](void* r, Args&&... a) -> R { return (**static_cast<D**>(r))(std::forward<Args>(a)...); },
      [](void* to, const void* from) { *static_cast<D**>(to) = new D(**static_cast<D* const*>(from)); },
      [](void* to, void* from) { *static_cast<D**>(to) = *static_cast<D**>(from); },
      [](void* r) { delete *static_cast<D**>(r); }};

  void Reset() {
    if (ops_) ops_->destroy(room_);
    ops_ = nullptr;
  }

  alignas(std::max_align_t) unsigned char room_[Room];
  const Ops* ops_ = nullptr;
};

}  // namespace cw
