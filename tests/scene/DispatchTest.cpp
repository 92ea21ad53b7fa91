// Every path from the engine into behaviour code is guarded: a reaction that throws
// is logged with its object, component and operation, and the others still run.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "TestSupport.h"
#include "TestTypes.h"
#include "engine/data/Describe.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/CallbackList.h"
#include "engine/scene/EventList.h"
#include "engine/scene/Scene.h"
#include "engine/time/Scheduler.h"

using namespace cw;

namespace {

int marks = 0;

class Thrower : public Component {
 public:
  void Boom() { throw std::runtime_error("boom"); }
  void Mark() { ++marks; }
  void OnTriggerEnter(Collider&) override { Boom(); }
  static void Describe(TypeBuilder<Thrower>& d) { d.Op("Boom", &Thrower::Boom).Op("Mark", &Thrower::Mark); }
};
CW_TEST_COMPONENT(Thrower);

// Sits beside a Thrower: hears the same trigger contact after it.
class TriggerListener : public Component {
 public:
  void OnTriggerEnter(Collider&) override { ++marks; }
  static void Describe(TypeBuilder<TriggerListener>&) {}
};
CW_TEST_COMPONENT(TriggerListener);

Routine ThrowNextFrame() {
  co_await NextFrame();
  throw std::runtime_error("boom");
}

struct DispatchCase {
  const char* name;
  const char* operation;  // as the log line names it
  // Sets up a failing reaction and a good one after it on `t`, then raises them.
  std::function<void(Engine&, Thrower&)> act;
};

TEST(Dispatch, AFailingReactionIsLoggedWithItsPlaceAndTheOthersRun) {
  const DispatchCase cases[] = {
      {"event list", "Boom",
       [](Engine&, Thrower& t) {
         const TypeDesc* type = Registry::Find("Thrower");
         EventList list;
         list.Add({&t.gameObject(), type, type->FindOp("Boom"), {}});
         list.Add({&t.gameObject(), type, type->FindOp("Mark"), {}});
         list.Raise();
       }},
      {"callback list", "callback",
       [](Engine&, Thrower& t) {
         CallbackList<> list;
         list.Add(&t, &Thrower::Boom);
         list.Add(&t, &Thrower::Mark);
         list.Raise();
       }},
      {"delayed call", "Boom",
       [](Engine& e, Thrower& t) {
         t.Invoke("Boom", 0);
         t.Invoke("Mark", 0);
         e.Frame();
       }},
      {"real-time wait", "real-time wait",
       [](Engine& e, Thrower& t) {
         e.scheduler().AfterRealtime(0, [&t] { t.Boom(); }, &t);
         e.scheduler().AfterRealtime(0, [&t] { t.Mark(); }, &t);
         e.Frame();
       }},
      {"routine", "routine",
       [](Engine& e, Thrower& t) {
         t.StartRoutine(ThrowNextFrame());
         t.Invoke("Mark", 0);
         e.Frame();
         e.Frame();
       }},
      {"trigger contact", "OnTriggerEnter",
       [](Engine& e, Thrower& t) {
         e.AddModule(std::make_unique<PhysicsModule>());
         t.gameObject().AddComponent<TriggerListener>();
         t.gameObject().AddComponent<BoxCollider>().SetIsTrigger(true);
         GameObject* ball = e.scene().CreateObject("ball");
         ball->transform().SetPosition({0, 3, 0});
         ball->AddComponent<SphereCollider>().SetRadius(0.5f);
         ball->AddComponent<Rigidbody>();
         for (int i = 0; i < 60 && marks == 0; ++i) e.Frame();
       }},
  };
  for (const DispatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine(cwtest::TestConfig());
    cwtest::LogCapture log;
    Thrower& t = engine.scene().CreateObject("a")->AddComponent<Thrower>();
    marks = 0;
    ASSERT_NO_THROW(c.act(engine, t));
    EXPECT_EQ(marks, 1) << "the reaction after the failing one still ran";
    EXPECT_TRUE(log.Contains(std::string("Thrower on 'a', ") + c.operation + ": boom"))
        << (log.lines.empty() ? "(no log)" : log.lines.back());
  }
}

// Nothing of a scene loaded at the end of a frame is drawn before its Start hooks ran.
class StartProbe : public Component {
 public:
  static inline bool started = false;
  void Start() override { started = true; }
  static void Describe(TypeBuilder<StartProbe>&) {}
};
CW_TEST_COMPONENT(StartProbe);

class LateMaker : public EngineModule {
 public:
  Engine* engine = nullptr;
  bool make = false, startedAtRender = false;
  void AfterUpdates() override {  // as a late hook or a scene load at the frame's end would
    if (make) engine->scene().CreateObject("late")->AddComponent<StartProbe>();
  }
  void Render() override { startedAtRender = StartProbe::started; }
};

TEST(Dispatch, AnObjectMadeAfterTheUpdatesHasStartedBeforeTheFrameDraws) {
  Engine engine(cwtest::TestConfig());
  auto module = std::make_unique<LateMaker>();
  LateMaker& maker = *module;
  maker.engine = &engine;
  engine.AddModule(std::move(module));
  StartProbe::started = false;
  maker.make = true;
  engine.Frame();
  EXPECT_TRUE(maker.startedAtRender);
}

}  // namespace
