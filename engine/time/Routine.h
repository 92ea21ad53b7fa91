#pragma once
// Routines: C++20 coroutines that run across frames, started on a component.
//
//   Routine Blink() {
//     for (;;) { Toggle(); co_await WaitSeconds(0.5f); }
//   }
//   StartRoutine(Blink());
//
// A routine runs at once up to its first wait; it is resumed after the per-frame
// updates (frame step 5). A routine may co_await another routine.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>

#include "engine/core/SmallFunction.h"
#include "engine/time/Coroutine.h"

namespace cw {

struct RoutineRecord;
using RoutineHandle = uint64_t;

class [[nodiscard]] Routine {
 public:
  struct promise_type {
    RoutineRecord* record = nullptr;
    coro::coroutine_handle<> continuation;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      void await_suspend(coro::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
    // Frames come from the shared block pool and go back to it when they end: play starts
    // routines all the time, and steady play takes nothing from the heap.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }
  Handle Release() {
    Handle h = h_;
    h_ = nullptr;
    return h;
  }

  // Awaiting a routine runs it inside the caller's routine until it finishes. The switches
  // between the two go through the scheduler's loop rather than a direct transfer, which needs
  // tail calls that not every WebAssembly engine has.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  void await_suspend(Handle parent) noexcept;
  void await_resume();

 private:
  explicit Routine(Handle h) : h_(h) {}
  Handle h_;
};

enum class WaitKind { None, Frame, ScaledTime, Condition, RealTime };

// Wait awaitables; they work only inside a Routine.
struct WaitBase {
  bool await_ready() const noexcept { return false; }
  void await_resume() const noexcept {}
};
struct NextFrame : WaitBase {
  void await_suspend(Routine::Handle h) const;
};
struct WaitSeconds : WaitBase {
  float seconds;
  explicit WaitSeconds(float s) : seconds(s) {}
  void await_suspend(Routine::Handle h) const;
};
struct WaitUntil : WaitBase {
  SmallFunction<bool()> condition;
  explicit WaitUntil(SmallFunction<bool()> c) : condition(std::move(c)) {}
  bool await_ready() const { return condition(); }
  void await_suspend(Routine::Handle h) const;
};
// Wall-clock milliseconds (the virtual clock in deterministic runs).
struct WaitRealtime : WaitBase {
  double milliseconds;
  explicit WaitRealtime(double ms) : milliseconds(ms) {}
  void await_suspend(Routine::Handle h) const;
};

}  // namespace cw
