#pragma once
// State that outlives scene loads but belongs to one run of the application.
// Each AppStatic goes back to its initial value when an Engine is made, so a test
// can start "a new run of the application" cleanly.
#include <functional>
#include <utility>

namespace cw {

class AppStatics {
 public:
  static void Register(std::function<void()> reset);
  static void ResetAll();
};

template <class T>
class AppStatic {
 public:
  explicit AppStatic(T initial = T{}) : initial_(initial), value_(std::move(initial)) {
    AppStatics::Register([this] { value_ = initial_; });
  }
  T& operator*() { return value_; }
  const T& operator*() const { return value_; }
  T* operator->() { return &value_; }
  AppStatic& operator=(T v) {
    value_ = std::move(v);
    return *this;
  }
  T& get() { return value_; }

 private:
  T initial_;
  T value_;
};

}  // namespace cw
