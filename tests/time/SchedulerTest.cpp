// Routines, delayed calls by name and real-time waits, including a time scale of 0.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "TestTypes.h"
#include "engine/data/Describe.h"
#include "engine/scene/Scene.h"
#include "engine/time/Scheduler.h"

using namespace cw;

namespace {

// Delayed calls find a method by the name registered in Describe. Tick takes no argument and can
// be called that way; Note takes one and serves as the case that is refused.
class Counter : public Component {
 public:
  int ticks = 0;
  std::vector<std::string> log;
  void Tick() { ++ticks; }
  void Note(int v) { log.push_back(std::to_string(v)); }
  static void Describe(TypeBuilder<Counter>& d) { d.Op("Tick", &Counter::Tick).Op("Note", &Counter::Note); }
};
CW_TEST_COMPONENT(Counter);

struct SchedulerFixture : ::testing::Test {
  Engine engine{cwtest::TestConfig()};  // 0.02 s frames
  // Must stay below `engine`: members are initialised in the order they are declared, and this one
  // creates its object in the engine's scene.
  Counter& counter = engine.scene().CreateObject("c")->AddComponent<Counter>();
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame();
  }
};

// The log is held by reference across the waits, so it must outlive the routine. With 0 frames
// there is no wait and the mark is made as soon as the routine runs.
Routine WaitFramesThenMark(int frames, std::vector<std::string>& log) {
  for (int i = 0; i < frames; ++i) co_await NextFrame();
  log.push_back("done");
}

Routine Inner(std::vector<std::string>& log) {
  log.push_back("inner-start");
  co_await WaitSeconds(0.1f);
  log.push_back("inner-end");
}

Routine Outer(std::vector<std::string>& log) {
  log.push_back("outer-start");
  co_await Inner(log);
  log.push_back("outer-end");
}

TEST_F(SchedulerFixture, RoutineRunsAtOnceUpToItsFirstWait) {
  std::vector<std::string> log;
  bool flag = false;
  // The lambda captures nothing and takes its references as parameters. The lambda object is gone
  // at the end of this statement while the routine is still waiting, so captures read after the
  // wait would dangle; parameters live in the coroutine's own frame.
  counter.StartRoutine([](bool& f, std::vector<std::string>& l) -> Routine {
    l.push_back("start");
    co_await WaitUntil([&f] { return f; });
    l.push_back("condition");
  }(flag, log));
  EXPECT_EQ(log, std::vector<std::string>{"start"});
  Frames(3);
  EXPECT_EQ(log.size(), 1u);
  flag = true;
  Frames(1);
  EXPECT_EQ(log.back(), "condition");
  EXPECT_EQ(engine.scheduler().runningRoutines(), 0u);
}

TEST_F(SchedulerFixture, NextFrameAndNestedRoutines) {
  std::vector<std::string> log;
  counter.StartRoutine(WaitFramesThenMark(3, log));
  Frames(2);
  EXPECT_TRUE(log.empty());
  Frames(1);
  EXPECT_EQ(log, std::vector<std::string>{"done"});

  log.clear();
  counter.StartRoutine(Outer(log));
  EXPECT_EQ(log, (std::vector<std::string>{"outer-start", "inner-start"}));
  Frames(4);  // 0.08 s
  EXPECT_EQ(log.size(), 2u);
  Frames(1);  // 0.10 s
  // Both ends are logged in the same frame: the outer routine resumes as soon as the inner one
  // finishes, without waiting for another frame.
  EXPECT_EQ(log, (std::vector<std::string>{"outer-start", "inner-start", "inner-end", "outer-end"}));
}

TEST_F(SchedulerFixture, RoutinesStopWithTheirObjectOrHandle) {
  std::vector<std::string> a, b, c;
  counter.StartRoutine(WaitFramesThenMark(2, a));
  RoutineHandle h = counter.StartRoutine(WaitFramesThenMark(2, b));
  counter.StopRoutine(h);
  Frames(3);
  EXPECT_EQ(a.size(), 1u);
  EXPECT_TRUE(b.empty());

  counter.StartRoutine(WaitFramesThenMark(2, c));
  counter.gameObject().SetActive(false);
  // Switched back on with no frame in between: the routine must have been dropped at the moment of
  // switching off, not merely paused.
  counter.gameObject().SetActive(true);
  Frames(3);
  EXPECT_TRUE(c.empty()) << "switching the object off stops its routines";
  counter.StartRoutine(WaitFramesThenMark(1, c));
  GameObject::DestroyImmediate(&counter.gameObject());
  // `counter` refers to a destroyed component from here on, so the rest asks the engine's
  // scheduler.
  Frames(3);
  EXPECT_TRUE(c.empty());
  EXPECT_EQ(engine.scheduler().runningRoutines(), 0u);
}

TEST_F(SchedulerFixture, ARoutineCannotStartOnASwitchedOffObject) {
  cwtest::LogCapture capture;
  std::vector<std::string> log;
  counter.gameObject().SetActive(false);
  // A routine of 0 frames would log at once if its body ran at all, so the empty log shows it
  // never began. A handle of 0 means it was not started.
  EXPECT_EQ(counter.StartRoutine(WaitFramesThenMark(0, log)), 0u);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(capture.Contains("not active"));
}

TEST_F(SchedulerFixture, ScaledWaitsAndDelayedCallsHoldAtTimeScaleZero) {
  std::vector<std::string> log;
  counter.StartRoutine([](std::vector<std::string>& l) -> Routine {
    co_await WaitSeconds(0.05f);
    l.push_back("scaled");
  }(log));
  counter.Invoke("Tick", 0.05f);
  Time::SetTimeScale(0);
  Frames(50);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(counter.ticks, 0);
  Time::SetTimeScale(1);
  // Three frames are 0.06 s, the first whole number of frames past 0.05 s. The 50 frames at scale
  // 0 counted for nothing.
  Frames(3);
  EXPECT_EQ(log.size(), 1u);
  EXPECT_EQ(counter.ticks, 1);
}

TEST_F(SchedulerFixture, DelayedCallsByNameCancelAndRepeat) {
  cwtest::LogCapture capture;
  counter.Invoke("Tick", 0.1f);
  // A second call by the same name does not replace the first: both fire, which makes 2 ticks.
  counter.Invoke("Tick", 0.1f);
  EXPECT_TRUE(counter.IsInvoking("Tick"));
  Frames(4);
  EXPECT_EQ(counter.ticks, 0);
  Frames(1);
  EXPECT_EQ(counter.ticks, 2);
  EXPECT_FALSE(counter.IsInvoking("Tick"));

  counter.Invoke("Tick", 0.02f);
  counter.CancelInvoke("Tick");
  Frames(3);
  EXPECT_EQ(counter.ticks, 2);

  counter.InvokeRepeating("Tick", 0, 0.04f);
  Frames(5);  // fires at 0, 0.04, 0.08 after scheduling
  counter.CancelInvoke();
  int after = counter.ticks;
  Frames(5);
  // The 2 earlier ticks plus 3 from the repeating call. CancelInvoke without a name ended it, so
  // the count stays at 5.
  EXPECT_EQ(after, 5);
  EXPECT_EQ(counter.ticks, 5);

  counter.Invoke("Note", 0);  // takes an argument: not callable by delay
  counter.Invoke("Missing", 0);
  // One line for each refused call, logged by Invoke itself, as no frame has run since.
  EXPECT_EQ(capture.lines.size(), 2u);
}

TEST_F(SchedulerFixture, RealTimeWaitsIgnoreTheTimeScaleAndTheirOwnerGoing) {
  int fired = 0, ownedFired = 0;
  engine.scheduler().AfterRealtime(50, [&] { ++fired; });
  engine.scheduler().AfterRealtime(50, [&] { ++ownedFired; }, &counter);
  std::vector<std::string> log;
  counter.StartRoutine([](std::vector<std::string>& l) -> Routine {
    co_await WaitRealtime(30);
    l.push_back("real");
  }(log));
  Time::SetTimeScale(0);
  Frames(1);  // 20 ms of the deterministic clock
  EXPECT_EQ(fired, 0);
  Frames(1);  // 40 ms
  EXPECT_EQ(log.size(), 1u);
  // Destroyed at 40 ms, before the 50 ms call that names the counter as its owner is due. That
  // call is dropped, while the one without an owner still fires at 60 ms.
  GameObject::DestroyImmediate(&counter.gameObject());
  Frames(1);  // 60 ms
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(ownedFired, 0);
}

TEST(Clocks, LongFramesAreClampedAndPhysicsStepsAtFixedTime) {
  Engine engine(cwtest::TestConfig());
  struct StepCounter : Component {
    int steps = 0;
    void FixedUpdate() override { ++steps; }
  };
  auto& s = engine.scene().CreateObject("s")->AddComponent<StepCounter>();
  engine.Frame(5.0f);  // a stall: clamped to a third of a second
  EXPECT_FLOAT_EQ(Time::deltaTime(), 1.0f / 3.0f);
  EXPECT_EQ(s.steps, 16);  // floor(0.333 / 0.02)
  engine.Frame(0.01f);
  engine.Frame(0.01f);
  // The time left over from the stall carries on: 0.3333 - 16 * 0.02 leaves 0.0133. The first 0.01
  // frame brings it to 0.0233, one step, and the second from 0.0033 to 0.0133, none.
  EXPECT_EQ(s.steps, 17);
  EXPECT_NEAR(Time::time(), 1.0f / 3.0f + 0.02f, 1e-6);
  Time::SetTimeScale(0.5f);
  engine.Frame(0.02f);
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.01f);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.02f);
}

}  // namespace
