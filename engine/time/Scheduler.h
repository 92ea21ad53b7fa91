#pragma once
// Routines, delayed calls by name and real-time waits, all resumed on the main
// thread at frame step 5 and all tied to their owner's safe reference.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/NestedRoom.h"
#include "engine/scene/Ref.h"
#include "engine/time/Routine.h"

namespace cw {

class Component;
struct OpDesc;
struct TimeState;
class Scheduler;

struct RoutineRecord {
  RoutineHandle id = 0;
  Scheduler* scheduler = nullptr;  // the one that runs it: its waits read that one's clocks
  Ref<Component> owner;
  Routine::Handle root;
  coro::coroutine_handle<> current;
  bool switched = false;  // `current` changed inside the last resume: run it next
  WaitKind wait = WaitKind::None;
  uint64_t frame = 0;
  double until = 0;
  SmallFunction<bool()> condition;
  bool running = false;
  bool stopRequested = false;
  bool finished = false;
};

class Scheduler {
 public:
  explicit Scheduler(TimeState& time) : time_(time) {}
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  RoutineHandle StartRoutine(Component* owner, Routine routine);
  void StopRoutine(RoutineHandle id);
  void StopRoutines(const Component* owner);
  size_t runningRoutines() const;

  // `interval` < 0 calls once.
  void Invoke(Component* owner, std::string_view operation, float delay, float interval);
  // An empty name cancels every delayed call of the owner.
  void CancelInvoke(const Component* owner, std::string_view operation);
  bool IsInvoking(const Component* owner, std::string_view operation) const;

  // Runs `action` on the main thread once `milliseconds` of real time have passed.
  // With an owner, it is dropped if the owner is gone by then.
  void AfterRealtime(double milliseconds, std::function<void()> action, Component* owner = nullptr);

  // Frame step 5: routines, then delayed calls, then real-time waits that are due.
  void Tick();
  // Drops everything (a new scene or a new run).
  void Clear();

  // Used by the wait awaitables.
  TimeState& time() const { return time_; }
  RoutineRecord* current() const { return current_; }

 private:
  void Resume(RoutineRecord& r);
  void Destroy(RoutineRecord& r);

  struct Delayed {
    Ref<Component> owner;
    const OpDesc* op;
    std::string name;
    double due;
    float interval;
    uint64_t seq;
    bool cancelled = false;
  };
  struct RealWait {
    bool owned;
    Ref<Component> owner;
    double due;
    std::function<void()> action;
    uint64_t seq;
  };

  // Room for a tick's due calls and waits (a call may run a tick of its own).
  struct TickRoom {
    std::vector<size_t> due;
    std::vector<std::pair<Ref<Component>, const OpDesc*>> calls;
    std::vector<RealWait> ready;
  };

  TimeState& time_;
  NestedRoom<TickRoom> tickRooms_;
  std::vector<std::unique_ptr<RoutineRecord>> routines_;
  std::vector<std::unique_ptr<RoutineRecord>> spareRecords_;
  std::vector<Delayed> delayed_;
  std::vector<RealWait> realWaits_;
  RoutineRecord* current_ = nullptr;
  RoutineHandle nextId_ = 1;
  uint64_t nextSeq_ = 1;
};

}  // namespace cw
