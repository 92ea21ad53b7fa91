#pragma once

namespace cw {

// A component that wants to know when the pool hands its object out again.
class IPool {
 public:
  virtual ~IPool() = default;
  // After the instance has been placed and switched on, the first hand-out included.
  virtual void OnTakeFromPool() = 0;
};

}  // namespace cw
