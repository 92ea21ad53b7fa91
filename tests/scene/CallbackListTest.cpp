// Callback lists: order, removal of the last matching entry, snapshot raises.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "TestTypes.h"
#include "engine/data/Describe.h"
#include "engine/scene/CallbackList.h"
#include "engine/scene/Scene.h"

using namespace cw;

namespace {

// Checks callback lists by letting scene components write each call they get, with its argument,
// into one shared log that is then compared as a whole. Make creates a listener on an object named
// after its tag, the tests subscribe its methods and raise the list, and the log shows who was
// called and in what order. The fixture empties the log before each test, as it outlives them.
std::vector<std::string> calls;

class Listener : public Component {
 public:
  std::string tag;
  void OnInt(int v) { calls.push_back(tag + ".OnInt(" + std::to_string(v) + ")"); }
  void OnOther(int v) { calls.push_back(tag + ".OnOther(" + std::to_string(v) + ")"); }
  void OnObject(GameObject* o) { calls.push_back(tag + ".OnObject(" + (o ? o->name() : "null") + ")"); }
  // Tenths, cut to a whole number, keep the text short: 0.5 is logged as 5.
  void OnFloat(float f) { calls.push_back(tag + ".OnFloat(" + std::to_string(static_cast<int>(f * 10)) + ")"); }
  static void Describe(TypeBuilder<Listener>&) {}
};
CW_TEST_COMPONENT(Listener);

struct CallbackFixture : ::testing::Test {
  Engine engine{cwtest::TestConfig()};
  Listener& Make(const char* tag) {
    Listener& l = engine.scene().CreateObject(tag)->AddComponent<Listener>();
    l.tag = tag;
    return l;
  }
  void SetUp() override { calls.clear(); }
};

TEST_F(CallbackFixture, RaisedInSubscriptionOrderAndEmptyListsDoNothing) {
  CallbackList<int> list;
  list.Raise(1);
  EXPECT_TRUE(calls.empty());
  Listener& a = Make("a");
  Listener& b = Make("b");
  list.Add(&b, &Listener::OnInt);
  list.Add(&a, &Listener::OnInt);
  list.Add(&b, &Listener::OnOther);
  list.Raise(7);
  EXPECT_EQ(calls, (std::vector<std::string>{"b.OnInt(7)", "a.OnInt(7)", "b.OnOther(7)"}));
}

TEST_F(CallbackFixture, RemoveTakesTheLastEntryWithTheSameTargetAndOperation) {
  CallbackList<int> list;
  Listener& a = Make("a");
  Listener& b = Make("b");
  list.Add(&a, &Listener::OnInt);    // 0
  list.Add(&b, &Listener::OnInt);    // 1
  list.Add(&a, &Listener::OnOther);  // 2
  list.Add(&a, &Listener::OnInt);    // 3 <- removed
  // Entries 0 and 3 both match. Taking 3 leaves 0, 1, 2; taking 0 would move a.OnInt behind
  // a.OnOther.
  list.Remove(&a, &Listener::OnInt);
  // Target and operation must match in the same entry: b is in entry 1 and OnOther in entry 2, but
  // never together.
  list.Remove(&b, &Listener::OnOther);  // nothing matches: no change
  list.Raise(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"a.OnInt(1)", "b.OnInt(1)", "a.OnOther(1)"}));
}

TEST_F(CallbackFixture, ChangesDuringARaiseWaitForTheNextRaise) {
  CallbackList<int> list;
  Listener& a = Make("a");
  Listener& b = Make("b");
  list.Add(&a, &Listener::OnInt);
  list.Add(&b, &Listener::OnInt);
  // A lambda cannot be compared, so the pointer given with it is its key; the list's own address
  // serves here. The OnOther entry it adds stays silent in this raise and is first heard in the
  // next.
  list.Add(&list, [&](int) {
    list.Remove(&b, &Listener::OnInt);
    list.Add(&a, &Listener::OnOther);
  });
  list.Raise(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"a.OnInt(1)", "b.OnInt(1)"}));
  calls.clear();
  list.Remove(&list);
  list.Raise(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"a.OnInt(2)", "a.OnOther(2)"}));
}

TEST_F(CallbackFixture, ArgumentKindsAndDestroyedListenersAreSkipped) {
  CallbackList<GameObject*> objects;
  CallbackList<float> floats;
  CallbackList<> plain;
  Listener& a = Make("a");
  Listener& b = Make("b");
  objects.Add(&a, &Listener::OnObject);
  objects.Add(&b, &Listener::OnObject);
  floats.Add(&a, &Listener::OnFloat);
  int plainCount = 0;
  plain.Add(&plainCount, [&] { ++plainCount; });
  // b's entry stays in the list, so the raise itself has to notice that the target is gone. The
  // plain list's target is an int, not a component, and is still called.
  engine.scene().DestroyImmediate(&b.gameObject());
  objects.Raise(&a.gameObject());
  floats.Raise(0.5f);
  plain.Raise();
  EXPECT_EQ(calls, (std::vector<std::string>{"a.OnObject(a)", "a.OnFloat(5)"}));
  EXPECT_EQ(plainCount, 1);
}

}  // namespace
