// The scene's event relays and timers, wired in data as a level would wire them, and the
// shared helpers for random picks, hierarchy tests and get-or-add.
#include <gtest/gtest.h>

#include <set>

#include "TestSupport.h"
#include "TestTypes.h"
#include "engine/data/Assets.h"
#include "engine/data/Describe.h"
#include "engine/data/Template.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "game/core/ExtensionMethods.h"
#include "game/core/PoolManager.h"
#include "game/core/SimpleAction.h"
#include "game/core/Timer.h"
#include "game/vehicle/PlayerController.h"

using namespace cw;

namespace {

// What the relays and timers under test have raised, in order. Mark components are made from JSON
// and know no fixture, so the list is shared by the whole file and SetUp empties it. The tests
// compare it whole, so an extra, missing or misplaced event fails them.
std::vector<std::string> journal;

// Describe makes Note callable by name from data, which is how an event list in JSON reaches C++
// here.
class Mark : public Component {
 public:
  void Note(std::string s) { journal.push_back(s); }
  static void Describe(TypeBuilder<Mark>& d) { d.Op("Note", &Mark::Note); }
};
CW_TEST_COMPONENT(Mark);

// One entry of an event list. Its target is the id that Build gives the child object, so it works
// only in objects made there. The text goes in unescaped and must hold no quotes or backslashes.
std::string Reaction(const std::string& what) {
  return R"({"target": "probe", "component": "Mark", "op": "Note", "arg": ")" + what + R"("})";
}

struct EventFixture : ::testing::Test {
  cwtest::TempDir dir;
  std::unique_ptr<Engine> engine;
  void SetUp() override {
    journal.clear();
    engine = std::make_unique<Engine>(cwtest::TestConfig(dir.path()));  // 0.02 s frames
    cwtest::AddWorldModules(*engine);
  }
  // An object with the given components beside a probe object that notes what reaches it.
  GameObject* Build(const std::string& name, const std::string& components, bool pooled = false) {
    // The name serves as both file name and object name, so two different objects built in one
    // test need different names.
    dir.Write(name + ".json", R"({"name": ")" + name + R"(", "components": [)" + components + R"(],
      "children": [{"name": "Probe", "id": "probe", "components": [{"type": "Mark"}]}]})");
    auto t = Assets::Load<const Template>(name + ".json");
    templates.push_back(t);
    // The two ways a Timer comes to life. Callers pair pooled with a false
    // notCreatedFromPoolManager and direct instantiation with a true one, since the flag decides
    // when the timer starts.
    return pooled ? PoolManager::Create(*t, {0, 0, 0}) : t->Instantiate(engine->scene());
  }
  std::string TimerJson(bool inScene, float delay) {
    return R"({"type": "Timer", "notCreatedFromPoolManager": )" + std::string(inScene ? "true" : "false") +
           R"(, "delay": )" + std::to_string(delay) + R"(, "OnReset": [)" + Reaction("reset") +
           R"(], "OnTimeLeft": [)" + Reaction("time") + "]}";
  }
  void Frames(int n) { engine->RunFrames(n); }
  // The pooled test passes the same template to PoolManager again to get its object back.
  std::vector<std::shared_ptr<const Template>> templates;
};

TEST_F(EventFixture, SimpleActionRaisesTheListOfItsNumberModuloTheirCountAndTellsListeners) {
  // Three lists, so the trigger is reduced modulo 3. A plain C++ remainder would not do for
  // negatives: -5 % 3 is -2, and adding the count gives index 1, the list "one".
  GameObject* o = Build("Relay", R"({"type": "SimpleAction", "actions": [[)" + Reaction("zero") + "], [" +
                                     Reaction("one") + "], [" + Reaction("two") + "]]}");
  auto& relay = *o->GetComponent<SimpleAction>();
  std::vector<int> heard;
  relay.events.Add(&heard, [&](int i) { heard.push_back(i); });
  struct Row {
    const char* name;
    int trigger;
    const char* raised;
  };
  const Row rows[] = {{"in range", 1, "one"}, {"wraps past the end", 4, "one"},
                      {"a multiple of the count", 3, "zero"}, {"negative counts back from the end", -1, "two"},
                      {"far negative", -5, "one"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    journal.clear();
    heard.clear();
    relay.Action(r.trigger);
    EXPECT_EQ(journal, std::vector<std::string>{r.raised});
    // Listeners get the trigger as it was passed, not the reduced index: 4 raises list 1, yet 4 is
    // heard.
    EXPECT_EQ(heard, std::vector<int>{r.trigger});
  }
}

TEST_F(EventFixture, SimpleActionWithoutListsStillCallsItsListeners) {
  auto& relay = *Build("Bare", R"({"type": "SimpleAction"})")->GetComponent<SimpleAction>();
  int heard = 0;
  relay.events.Add(&heard, [&](int i) { heard = i; });
  // With no lists the count is zero, so the modulo has to be skipped, and the listener must be
  // called all the same.
  relay.Action(7);
  EXPECT_EQ(heard, 7);
  EXPECT_TRUE(journal.empty());
}

TEST_F(EventFixture, APooledTimerRestartsAtEveryHandOutAndGoesQuietWhenSwitchedOff) {
  // Half a second is 25 frames. After 20 nothing more has been raised, and after 26 the time is
  // up.
  GameObject* o = Build("PooledTimer", TimerJson(false, 0.5f), true);
  EXPECT_EQ(journal, std::vector<std::string>{"reset"}) << "the hand-out starts it";
  Frames(20);
  EXPECT_EQ(journal.size(), 1u);
  Frames(6);
  EXPECT_EQ(journal, (std::vector<std::string>{"reset", "time"}));

  // Handed out again and given back 0.1 s before its time: no OnTimeLeft for that start.
  o->GetComponent<Timer>()->ReturnToPool();
  EXPECT_FALSE(o->activeSelf());
  journal.clear();
  // The pool returns the very same object, so this checks that a used timer starts afresh. The
  // reset is noted inside Create, before any frame runs.
  ASSERT_EQ(PoolManager::Create(*templates[0], {0, 0, 0}), o);
  EXPECT_EQ(journal, std::vector<std::string>{"reset"});
  Frames(20);
  o->GetComponent<Timer>()->ReturnToPool();
  // 0.8 s more, well past the 0.1 s that was left. A countdown that survived the switching off
  // would note "time" here.
  Frames(40);
  EXPECT_EQ(journal, std::vector<std::string>{"reset"});
}

TEST_F(EventFixture, ASceneTimerStartsBeforeItsFirstFrameAndStaysWhenToldToGoBack) {
  GameObject* o = Build("SceneTimer", TimerJson(true, 0.2f));
  // Instantiating alone raises nothing. A scene timer waits for the first frame, unlike a pooled
  // one.
  EXPECT_TRUE(journal.empty());
  Frames(1);
  EXPECT_EQ(journal, std::vector<std::string>{"reset"});
  // For a scene timer this call changes nothing: the object stays active and the countdown runs
  // on, ending at about 10 frames of the 13 run in all.
  o->GetComponent<Timer>()->ReturnToPool();
  EXPECT_TRUE(o->activeSelf());
  Frames(12);
  EXPECT_EQ(journal, (std::vector<std::string>{"reset", "time"}));
}

TEST_F(EventFixture, ASceneTimerSwitchedOffIsCancelledAndNotRestartedBySwitchingOn) {
  GameObject* o = Build("SceneTimer", TimerJson(true, 0.2f));
  Frames(3);
  // Off and on again with no frame between, so the cancelling must happen in the switch itself.
  // The 30 frames after it are three times the delay.
  o->SetActive(false);
  o->SetActive(true);
  Frames(30);
  EXPECT_EQ(journal, std::vector<std::string>{"reset"});
}

TEST_F(EventFixture, ATimerCountsScaledTime) {
  // Set before the timer exists, so its whole countdown stands still. The reset still comes, as
  // starting does not depend on the clock.
  Time::SetTimeScale(0);
  Build("SceneTimer", TimerJson(true, 0.1f));
  Frames(100);
  EXPECT_EQ(journal, std::vector<std::string>{"reset"});
  Time::SetTimeScale(1);
  // 0.12 s of scaled time, just over the delay. The 100 frames before it counted for nothing.
  Frames(6);
  EXPECT_EQ(journal, (std::vector<std::string>{"reset", "time"}));
}

TEST_F(EventFixture, TimerSwitchesTheJoystickAndTheForcedMovement) {
  // No frame runs in this test. The two switches act at once and do not depend on the countdown.
  auto& timer = *Build("SceneTimer", TimerJson(true, 1))->GetComponent<Timer>();
  timer.ShowJoystick(true);  // no joystick in the scene: nothing happens
  timer.ForceMovement(true);  // no vehicle: nothing happens

  GameObject* stick = engine->scene().CreateObject("Joystick");
  stick->AddComponent<RectTransform>();
  stick->AddComponent<Joystick>();
  // Switched off first, because a search over active objects alone would miss the joystick that is
  // to be shown.
  stick->SetActive(false);
  timer.ShowJoystick(true);
  EXPECT_TRUE(stick->activeSelf()) << "found while switched off";
  timer.ShowJoystick(false);
  EXPECT_FALSE(stick->activeSelf());

  GameObject* car = engine->scene().CreateObject("Vehicle");
  car->AddComponent<Rigidbody>();
  auto& player = car->AddComponent<PlayerController>();
  timer.ForceMovement(true);
  EXPECT_TRUE(player.forcedMovement());
  timer.ForceMovement(false);
  EXPECT_FALSE(player.forcedMovement());
}

TEST_F(EventFixture, RandomPicksEveryElementAndNothingFromAnEmptyList) {
  // An empty list has no index to draw, so the result is a default-made element: zero for a
  // number, null for a pointer.
  EXPECT_EQ(ExtensionMethods::Random(std::vector<int>{}), 0);
  EXPECT_EQ(ExtensionMethods::Random(std::vector<std::shared_ptr<const Template>>{}), nullptr);
  EXPECT_EQ(ExtensionMethods::Random(std::array<std::string, 0>{}), "");
  // With one element only index 0 is valid, and a draw one past the end would show up within the
  // repeats.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(ExtensionMethods::Random(std::vector<int>{42}), 42);
  std::set<int> seen;
  const std::vector<int> list{1, 2, 3, 4};
  const std::array<int, 4> array{1, 2, 3, 4};
  // With four equally likely values, the chance that 400 draws miss one of them is negligible, so
  // the test does not depend on the seed.
  for (int i = 0; i < 400; ++i) {
    seen.insert(ExtensionMethods::Random(list));
    // The offset keeps the array's picks (11 to 14) apart from the vector's (1 to 4) in the one
    // set.
    seen.insert(ExtensionMethods::Random(array) + 10);
  }
  EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4, 11, 12, 13, 14})) << "the last element is drawn too";
}

// Root holds Mid and Other, and Mid holds Leaf. The walk begins at the child itself, so an object
// contains itself, and it ends without a match past the root or at once for a null child.
TEST_F(EventFixture, ContainChildWalksUpFromTheChild) {
  GameObject* root = engine->scene().CreateObject("Root");
  GameObject* mid = engine->scene().CreateObject("Mid", &root->transform());
  GameObject* leaf = engine->scene().CreateObject("Leaf", &mid->transform());
  GameObject* other = engine->scene().CreateObject("Other", &root->transform());
  struct Row {
    const char* name;
    Transform* t;
    Transform* child;
    bool contains;
  };
  const Row rows[] = {
      {"itself", &mid->transform(), &mid->transform(), true},
      {"a child", &mid->transform(), &leaf->transform(), true},
      {"a grandchild", &root->transform(), &leaf->transform(), true},
      {"its parent", &mid->transform(), &root->transform(), false},
      {"a sibling's subtree", &other->transform(), &leaf->transform(), false},
      {"no child", &root->transform(), nullptr, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(ExtensionMethods::ContainChild(*r.t, r.child), r.contains);
  }
}

TEST_F(EventFixture, AddComponentOrGetIfExistsAddsOnlyWhenMissing) {
  GameObject* car = engine->scene().CreateObject("Car");
  Rigidbody& first = ExtensionMethods::AddComponentOrGetIfExists<Rigidbody>(*car);
  Rigidbody& second = ExtensionMethods::AddComponentOrGetIfExists<Rigidbody>(*car);
  // The same address shows that the second call found the first body. The count below shows that
  // no other was added beside it.
  EXPECT_EQ(&first, &second);
  std::vector<Rigidbody*> all;
  car->GetComponents(all);
  EXPECT_EQ(all.size(), 1u);
}

}  // namespace
