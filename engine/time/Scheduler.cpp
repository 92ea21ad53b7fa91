/*
 * Runs coroutine routines, named delayed calls and real-time waits from one per-frame Tick. A
 * co_awaited wait writes its kind and deadline into the RoutineRecord shared by a chain of
 * awaiting routines, and Tick resumes the chain once that is met. A routine that awaits another,
 * or ends into its awaiter, only names the next handle, and the loop in Resume runs it. Stopping a
 * running routine just marks it; its frame is freed after it suspends. Finished records stay
 * listed until Tick collects them for reuse.
 */
#include "engine/time/Scheduler.h"

#include <algorithm>
#include <exception>
#include <new>

#include "engine/core/BlockPool.h"
#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/time/Time.h"
#include "engine/scene/Dispatch.h"

namespace cw {

// --- Routine plumbing ----------------------------------------------------------

void* Routine::promise_type::operator new(std::size_t size) {
  if (void* frame = BlockPool::Take(size)) return frame;
  throw std::bad_alloc();
}
void Routine::promise_type::operator delete(void* frame, std::size_t) noexcept { BlockPool::Give(frame); }

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = o.h_;
    o.h_ = nullptr;
  }
  return *this;
}

// The frame stays suspended at its end, so its error can still be read. A root has no
// continuation, leaves switched false and so ends Resume's loop.
void Routine::promise_type::FinalAwaiter::await_suspend(coro::coroutine_handle<promise_type> h) noexcept {
  auto& p = h.promise();
  if (p.continuation && p.record) {
    p.record->current = p.continuation;
    p.record->switched = true;
  }
}

// The awaited routine shares its parent's record, so a wait inside it parks the whole chain on one
// entry of routines_.
void Routine::await_suspend(Handle parent) noexcept {
  auto& p = h_.promise();
  p.record = parent.promise().record;
  p.continuation = parent;
  if (p.record) {
    p.record->current = h_;
    p.record->switched = true;
  }
}

void Routine::await_resume() {
  // An empty Routine skips the suspension and still arrives here, hence the null check. Rethrowing
  // passes the inner exception to the awaiting routine.
  if (h_ && h_.promise().error) std::rethrow_exception(h_.promise().error);
}

namespace {
// Frame times are floats summed into double clocks: a wait of 0.1 s over five
// 0.02 s frames must not miss its frame by a rounding error.
constexpr double kTimeSlack = 1e-6;
RoutineRecord& RecordOf(Routine::Handle h) { return *h.promise().record; }
}  // namespace

// Tick wants a later frame: a wait made in frame 7 is not resumed by frame 7's own Tick, as 7 > 7
// fails, but in frame 8.
void NextFrame::await_suspend(Routine::Handle h) const {
  auto& r = RecordOf(h);
  r.wait = WaitKind::Frame;
  r.frame = r.scheduler->time().frameCount;
}

void WaitSeconds::await_suspend(Routine::Handle h) const {
  auto& r = RecordOf(h);
  r.wait = WaitKind::ScaledTime;
  // An absolute deadline: 0.5 s asked at 10.0 is due at 10.5.
  r.until = Time::timeAsDouble() + seconds;
}

void WaitUntil::await_suspend(Routine::Handle h) const {
  auto& r = RecordOf(h);
  r.wait = WaitKind::Condition;
  // Copied into the record, where Tick polls it; await_ready has already found it false once.
  r.condition = condition;
}

void WaitRealtime::await_suspend(Routine::Handle h) const {
  auto& r = RecordOf(h);
  r.wait = WaitKind::RealTime;
  r.until = r.scheduler->time().realtime + milliseconds / 1000.0;
}

// --- Scheduler -------------------------------------------------------------------

Scheduler::~Scheduler() { Clear(); }

void Scheduler::Clear() {
  // A routine that is running now (it loaded a scene) is freed once it suspends.
  for (auto& r : routines_) {
    if (r->running)
      r->stopRequested = true;
    else if (!r->finished && r->root)
      r->root.destroy();
  }
  // Running records stay, since a Resume further up the stack still uses them. Ids go on counting,
  // so an old handle matches nothing started later.
  std::erase_if(routines_, [](auto& r) { return !r->running; });
  delayed_.clear();
  realWaits_.clear();
}

RoutineHandle Scheduler::StartRoutine(Component* owner, Routine routine) {
  std::unique_ptr<RoutineRecord> rec;
  if (spareRecords_.empty()) {
    rec = std::make_unique<RoutineRecord>();
  } else {
    rec = std::move(spareRecords_.back());
    spareRecords_.pop_back();
    *rec = RoutineRecord();
  }
  rec->id = nextId_++;
  rec->scheduler = this;
  rec->owner = owner;
  if (owner) owner->hadRoutines_ = true;
  rec->root = routine.Release();
  if (!rec->root) return 0;
  // Must be set before the first resume: the waits find the record through the promise.
  rec->root.promise().record = rec.get();
  rec->current = rec->root;
  // Taken before the move empties rec; the list holds pointers, so the record stays put when the
  // list grows.
  RoutineRecord& r = *rec;
  routines_.push_back(std::move(rec));
  Resume(r);
  return r.id;
}

void Scheduler::Resume(RoutineRecord& r) {
  // Saved and restored because a routine may start another, which nests a second Resume inside
  // this one.
  RoutineRecord* outer = current_;
  current_ = &r;
  r.running = true;
  r.wait = WaitKind::None;
  // A routine that starts an awaited one, or finishes into the one awaiting it, suspends and
  // names the next to run.
  do {
    r.switched = false;
    r.current.resume();
  } while (r.switched);
  r.running = false;
  current_ = outer;
  // Only the root's end finishes the record; an awaited routine ends into its parent above. The
  // error is dispatched before Destroy frees the promise that holds it.
  if (r.root.done()) {
    if (auto e = r.root.promise().error) Dispatch(r.owner.Get(), "routine", [&] { std::rethrow_exception(e); });
    Destroy(r);
  } else if (r.stopRequested) {
    Destroy(r);
  }
}

void Scheduler::Destroy(RoutineRecord& r) {
  if (r.finished) return;
  if (r.running) {  // stopped from inside itself: freed once it suspends
    r.stopRequested = true;
    return;
  }
  // Set before the frame goes, so a stop made by a destructor in it returns at once. The record
  // keeps its slot, so loops over routines_ are not disturbed.
  r.finished = true;
  r.root.destroy();
  r.root = nullptr;
  r.condition = nullptr;
}

void Scheduler::StopRoutine(RoutineHandle id) {
  for (auto& r : routines_)
    if (r->id == id) Destroy(*r);
}

void Scheduler::StopRoutines(const Component* owner) {
  if (routines_.empty()) return;
  // Null selects the routines whose owner no longer exists or was never given.
  if (!owner) {
    for (auto& r : routines_)
      if (!r->finished && r->owner.Get() == nullptr) Destroy(*r);
    return;
  }
  // Many objects switch off and few ever ran a routine; by handle key, no look-up of each owner.
  if (!owner->hadRoutines_) return;
  const uint64_t key = Ref<Component>(const_cast<Component*>(owner)).Key();
  for (auto& r : routines_)
    if (!r->finished && r->owner.Key() == key && r->owner.Get() == owner) Destroy(*r);
}

size_t Scheduler::runningRoutines() const {
  return static_cast<size_t>(std::count_if(routines_.begin(), routines_.end(), [](auto& r) { return !r->finished; }));
}

void Scheduler::Invoke(Component* owner, std::string_view operation, float delay, float interval) {
  if (!owner) {
    Log::Error("Invoke: no component given for \"" + std::string(operation) + "\"");
    return;
  }
  const OpDesc* op = owner->type() ? owner->type()->FindOp(operation) : nullptr;
  if (!op || op->arg != ArgKind::None) {
    Log::Error("Invoke: " + std::string(owner->typeName()) + " has no operation \"" + std::string(operation) +
               "\" without arguments");
    return;
  }
  delayed_.push_back({owner, op, std::string(operation), time_.time + std::max(0.0f, delay), interval, nextSeq_++});
}

void Scheduler::CancelInvoke(const Component* owner, std::string_view operation) {
  for (auto& d : delayed_)
    if (d.owner.Get() == owner && (operation.empty() || d.name == operation)) d.cancelled = true;
}

bool Scheduler::IsInvoking(const Component* owner, std::string_view operation) const {
  for (auto& d : delayed_)
    if (!d.cancelled && d.owner.Get() == owner && (operation.empty() || d.name == operation)) return true;
  return false;
}

void Scheduler::AfterRealtime(double ms, std::function<void()> action, Component* owner) {
  if (!action) {
    Log::Error("AfterRealtime: no action given");
    return;
  }
  // The first field tells a wait without an owner from one whose owner is gone; both references
  // read as null later.
  realWaits_.push_back({owner != nullptr, owner, time_.realtime + ms / 1000.0, std::move(action), nextSeq_++});
}

void Scheduler::Tick() {
  // Routines started during this pass already ran to their first wait.
  // The size is checked each time: a routine that loads a scene clears the list.
  for (size_t i = 0, n = routines_.size(); i < n && i < routines_.size(); ++i) {
    RoutineRecord& r = *routines_[i];
    if (r.finished) continue;
    if (!r.owner) {
      Destroy(r);
      continue;
    }
    bool due = false;
    switch (r.wait) {
      case WaitKind::Frame: due = time_.frameCount > r.frame; break;
      case WaitKind::ScaledTime: due = time_.time + kTimeSlack >= r.until; break;
      case WaitKind::RealTime: due = time_.realtime + kTimeSlack >= r.until; break;
      case WaitKind::Condition:
        if (!Dispatch(r.owner.Get(), "routine condition", [&] { due = r.condition(); })) Destroy(r);
        break;
      case WaitKind::None: due = true; break;
    }
    if (due && !r.finished) Resume(r);
  }
  // Finished records are kept for the routines started next.
  size_t kept = 0;
  // Survivors close up in starting order: with the middle one of three finished, slot 2 moves to
  // slot 1 and kept ends at 2.
  for (size_t i = 0; i < routines_.size(); ++i) {
    if (routines_[i]->finished) spareRecords_.push_back(std::move(routines_[i]));
    else if (kept++ != i) routines_[kept - 1] = std::move(routines_[i]);
  }
  routines_.resize(kept);

  // Delayed calls that are due, earliest first, then in order of scheduling.
  const auto lease = tickRooms_.Take();
  std::vector<size_t>& due = lease->due;
  due.clear();
  for (size_t i = 0; i < delayed_.size(); ++i)
    if (!delayed_[i].cancelled && delayed_[i].due <= time_.time + kTimeSlack) due.push_back(i);
  std::sort(due.begin(), due.end(), [&](size_t a, size_t b) {
    return delayed_[a].due != delayed_[b].due ? delayed_[a].due < delayed_[b].due : delayed_[a].seq < delayed_[b].seq;
  });
  std::vector<std::pair<Ref<Component>, const OpDesc*>>& calls = lease->calls;
  calls.clear();
  for (size_t i : due) {
    Delayed& d = delayed_[i];
    calls.emplace_back(d.owner, d.op);
    // Counted from the old deadline, not from now, so the rhythm holds, with one call a Tick: due
    // at 1.0 with interval 0.5, at time 2.2 it runs once and is next due at 1.5. The least step of
    // 1e-4 keeps a zero interval moving.
    if (d.interval >= 0)
      d.due += std::max(d.interval, 1e-4f);
    else
      d.cancelled = true;
  }
  // Done after the loop above, whose indices this shifts, and before the calls, which may
  // schedule, cancel or clear delayed_ themselves.
  std::erase_if(delayed_, [](const Delayed& d) { return d.cancelled || !d.owner; });
  for (auto& [owner, op] : calls)
    if (Component* c = owner.Get()) {
      const OpDesc* called = op;  // older clang cannot capture a structured binding
      Dispatch(c, called->name, [&] { called->call(*c, {}); });
    }

  // Due waits gather at the tail and are moved out before an action runs, so one that adds waits
  // or calls Clear leaves the walked list alone.
  auto waiting = std::stable_partition(realWaits_.begin(), realWaits_.end(),
                                       [&](const RealWait& w) { return w.due > time_.realtime + kTimeSlack; });
  calls.clear();
  std::vector<RealWait>& ready = lease->ready;
  ready.assign(std::make_move_iterator(waiting), std::make_move_iterator(realWaits_.end()));
  realWaits_.erase(waiting, realWaits_.end());
  std::sort(ready.begin(), ready.end(), [](auto& a, auto& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
  for (auto& w : ready) {
    if (w.owned && !w.owner) continue;
    Dispatch(w.owner.Get(), "real-time wait", w.action);
  }
  ready.clear();
}

}  // namespace cw
