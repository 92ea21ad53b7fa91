// Far parts of a scene sleep: what lies outside the awake range is not stepped, wakes when the
// range comes near, and runs again in the order it had.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "TestTypes.h"
#include "engine/Engine.h"
#include "engine/data/Describe.h"
#include "engine/scene/ActivityBands.h"
#include "engine/scene/Scene.h"

using namespace cw;

namespace {

std::vector<std::string> order;

// Counts its steps; `sleeps` says whether it may be left out while its object is dormant.
class Stepper : public Component {
 public:
  std::string tag;
  bool sleeps = true;
  int updates = 0, fixedUpdates = 0, lateUpdates = 0, dormancyCalls = 0;
  void Update() override {
    ++updates;
    order.push_back(tag);
  }
  void FixedUpdate() override { ++fixedUpdates; }
  void LateUpdate() override { ++lateUpdates; }
  void OnDormancyChanged() override { ++dormancyCalls; }
  bool CanSleep() const override { return sleeps; }
  static void Describe(TypeBuilder<Stepper>&) {}
};
CW_TEST_COMPONENT(Stepper);

struct ActivityBandsTest : ::testing::Test {
  Engine engine{cwtest::TestConfig()};
  Scene& scene() { return engine.scene(); }
  Stepper& At(const std::string& tag, float z, bool sleeps = true) {
    GameObject* o = scene().CreateObject(tag);
    o->transform().SetPosition({0, 0, z});
    // A child carries a stepper too: the whole tree sleeps with its root.
    scene().CreateObject(tag + "/child", &o->transform())->AddComponent<Stepper>().tag = tag + "/child";
    Stepper& s = o->AddComponent<Stepper>();
    s.tag = tag;
    s.sleeps = sleeps;
    scene().bands().Assign(*o, z);
    return s;
  }
  static Stepper& Child(Stepper& s) { return *s.transform().children().front()->gameObject().GetComponent<Stepper>(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(0.05f);
  }
};

TEST_F(ActivityBandsTest, FarObjectsAreNotSteppedAndWakeWhenTheRangeComesNear) {
  struct Row {
    const char* name;
    float z;
    bool sleeps;
    bool steppedWhileFar;  // with the range at [0, 100]
  };
  const Row rows[] = {
      {"inside the range", 50, true, true},
      {"just past its end, in the same band", 120, true, true},
      {"far ahead", 1000, true, false},
      {"far behind", -500, true, false},
      {"far ahead but not sleepable", 1000, false, true},
  };
  std::vector<Stepper*> steppers;
  for (const Row& r : rows) steppers.push_back(&At(r.name, r.z, r.sleeps));
  scene().bands().SetAwakeRange(0, 100);
  Frames(2);  // the range is taken up at the start of a frame
  for (Stepper* s : steppers) s->updates = s->fixedUpdates = s->lateUpdates = Child(*s).updates = 0;
  Frames(5);
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].name);
    Stepper& s = *steppers[i];
    EXPECT_EQ(s.gameObject().dormant(), rows[i].z > 128 || rows[i].z < 0);
    EXPECT_EQ(s.updates > 0, rows[i].steppedWhileFar);
    EXPECT_EQ(s.lateUpdates > 0, rows[i].steppedWhileFar);
    EXPECT_EQ(s.fixedUpdates > 0, rows[i].steppedWhileFar);
    EXPECT_EQ(Child(s).updates > 0, !s.gameObject().dormant());  // the child may always sleep
  }
  // The range moves on to the far one: it wakes, and the one behind falls asleep.
  scene().bands().SetAwakeRange(950, 1050);
  Frames(1);
  for (Stepper* s : steppers) s->updates = 0;
  Frames(3);
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].name);
    const bool near = rows[i].z >= 928 && rows[i].z < 1088;
    EXPECT_EQ(steppers[i]->updates > 0, near || !rows[i].sleeps);
    EXPECT_EQ(steppers[i]->gameObject().dormant(), !near);
  }
  // Without a range everything is awake again.
  scene().bands().ClearAwakeRange();
  Frames(1);
  for (Stepper* s : steppers) EXPECT_FALSE(s->gameObject().dormant()) << s->tag;
}

TEST_F(ActivityBandsTest, WokenComponentsRunInTheOrderTheyHad) {
  for (int i = 0; i < 6; ++i) At("s" + std::to_string(i), i % 2 ? 1000.0f : 0.0f);
  Frames(1);
  order.clear();
  Frames(1);
  const std::vector<std::string> all = order;
  ASSERT_EQ(all.size(), 12u);
  scene().bands().SetAwakeRange(0, 10);
  Frames(1);
  order.clear();
  Frames(1);
  EXPECT_EQ(order, (std::vector<std::string>{"s0/child", "s0", "s2/child", "s2", "s4/child", "s4"}));
  scene().bands().SetAwakeRange(0, 1000);
  Frames(1);
  order.clear();
  Frames(1);
  EXPECT_EQ(order, all);
}

TEST_F(ActivityBandsTest, SwitchedAndPlacedWhileAsleep) {
  scene().bands().SetAwakeRange(0, 10);
  Frames(1);
  // Placed in a sleeping band: asleep at once, before its first frame.
  Stepper& far = At("far", 500);
  EXPECT_TRUE(far.gameObject().dormant());
  EXPECT_GE(far.dormancyCalls, 1);
  // Switched off and on while asleep: it still does not run, and runs once it wakes.
  far.SetEnabled(false);
  far.SetEnabled(true);
  Frames(3);
  EXPECT_EQ(far.updates, 0);
  // Placed again (a pooled object handed out elsewhere): it follows its new band.
  scene().bands().Assign(far.gameObject(), 5);
  EXPECT_FALSE(far.gameObject().dormant());
  Frames(2);
  EXPECT_GT(far.updates, 0);
  // Destroyed while asleep: nothing is left behind to wake.
  scene().bands().Assign(far.gameObject(), 700);
  scene().DestroyImmediate(&far.gameObject());
  scene().bands().SetAwakeRange(600, 800);
  Frames(2);
  EXPECT_EQ(scene().bands().dormantBands(), 0);
}

}  // namespace
