// The tagged scheduler: countdowns in scaled and unscaled time, order within a pass, tags with
// cancel and resume, conditions checked at once and then every frame, failing callbacks, and
// scene loads (a reload of the same scene keeps it working; hooks of the dying scene are quiet).
#include <gtest/gtest.h>

#include <stdexcept>

#include "TestSupport.h"
#include "TestTypes.h"
#include "engine/data/Describe.h"
#include "engine/scene/Scene.h"
#include "game/core/SmartInvoke.h"

using namespace cw;

namespace {

using Tag = SmartInvoke::Tag;

// Each test schedules callbacks that write to the journal or to local counters, then steps whole
// frames and checks what ran and in which order. The scheduler is reached through static calls and
// lives in the current scene, so a new scene is a clean start. Delays turn into frames at 0.02 s
// each: 0.1 s is five.
struct SmartInvokeFixture : ::testing::Test {
  Engine engine{cwtest::TestConfig()};  // 0.02 s frames
  std::vector<std::string> journal;

  void SetUp() override { engine.NewScene("Level"); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame();
  }
  // The callback keeps its own copy of the text but only a pointer to the fixture, so it must not
  // run after the test is over.
  std::function<void()> Note(std::string s) {
    return [this, s] { journal.push_back(s); };
  }
  // Counts the schedulers on an object named "SmartInvoke", the name of one made on demand. A
  // scheduler placed by hand on an object of another name is not counted.
  int Schedulers() {
    int n = 0;
    engine.scene().ForEachObject([&](GameObject& o) { n += o.name() == "SmartInvoke" && o.GetComponent<SmartInvoke>(); });
    return n;
  }
};

// Both frame counts start at the Invoke. The gap between them leaves room for rounding in the
// summed frame times: one second is 50 frames, expected between 48 and 51.
struct CountdownCase {
  const char* name;
  float delay;
  bool scaled;
  float timeScale;
  int notFiredAfter;  // frames
  int firedBy;        // frames; -1: never within 200
};

TEST_F(SmartInvokeFixture, CountdownsInScaledAndUnscaledTime) {
  const CountdownCase cases[] = {
      {"zero delay fires at the first pass", 0, true, 1, 0, 1},
      {"negative delay fires at the first pass", -3, true, 1, 0, 1},
      {"scaled second at time scale 1", 1, true, 1, 48, 51},
      {"scaled second at time scale 0 never fires", 1, true, 0, 200, -1},
      {"unscaled second at time scale 0", 1, false, 0, 48, 51},
      {"scaled second at half speed", 1, true, 0.5f, 98, 101},
  };
  for (const CountdownCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops what the case before left pending. The entry that never fires refers to a counter of
    // its own iteration, so it must be gone before the clock runs again.
    engine.NewScene("Level");
    Time::SetTimeScale(c.timeScale);
    int fired = 0;
    SmartInvoke::Invoke([&] { ++fired; }, c.delay, std::nullopt, c.scaled);
    EXPECT_EQ(fired, 0) << "never during Invoke";
    Frames(c.notFiredAfter);
    EXPECT_EQ(fired, 0);
    // Runs only the frames still missing, for instance 51 - 48 = 3. In the never case that is 200
    // - 200 = 0.
    Frames((c.firedBy < 0 ? 200 : c.firedBy) - c.notFiredAfter);
    EXPECT_EQ(fired, c.firedBy < 0 ? 0 : 1);
    Frames(20);
    EXPECT_EQ(fired, c.firedBy < 0 ? 0 : 1) << "a callback runs at most once";
  }
  // The time scale is global and would otherwise slow or stop the countdowns of later tests.
  Time::SetTimeScale(1);
}

TEST_F(SmartInvokeFixture, EntriesDueInOnePassFireInOrderOfScheduling) {
  SmartInvoke::Invoke(Note("a1"), 0.1f, "a");
  SmartInvoke::Invoke(Note("b"), 0.1f, "b");
  SmartInvoke::Invoke(Note("a2"), 0.1f, "a");
  // Scheduled last but due first, in the third frame (0.06 s). The other three fall due together
  // and keep their scheduling order, not grouped by tag.
  SmartInvoke::Invoke(Note("early"), 0.05f);
  Frames(3);
  EXPECT_EQ(journal, (std::vector<std::string>{"early"}));
  Frames(3);
  EXPECT_EQ(journal, (std::vector<std::string>{"early", "a1", "b", "a2"}));
}

TEST_F(SmartInvokeFixture, AnEntryScheduledDuringAPassFirstCountsDownInTheNext) {
  SmartInvoke::Invoke(
      [&] {
        journal.push_back("outer");
        // Were a new entry run in the pass that made it, a callback rescheduling itself with no
        // delay would keep that pass from ending.
        SmartInvoke::Invoke(Note("inner"), 0);
      },
      0);
  Frames(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"outer"}));
  Frames(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"outer", "inner"}));
}

struct CancelCase {
  const char* name;
  Tag cancelled;
  std::vector<std::string> fired;
};

// A tag is optional, so having none differs from having an empty one, and each matches only its
// own kind. The survivors are listed in scheduling order.
TEST_F(SmartInvokeFixture, CancelStopsExactlyTheEntriesOfItsTag) {
  const CancelCase cases[] = {
      {"a named tag", "a", {"b", "none", "empty"}},
      {"the empty tag is a tag of its own", "", {"a", "b", "none"}},
      {"no tag matches only untagged entries", std::nullopt, {"a", "b", "empty"}},
      {"an unknown tag stops nothing", "zzz", {"a", "b", "none", "empty"}},
  };
  for (const CancelCase& c : cases) {
    SCOPED_TRACE(c.name);
    engine.NewScene("Level");
    journal.clear();
    SmartInvoke::Invoke(Note("a"), 0.1f, "a");
    SmartInvoke::Invoke(Note("b"), 0.1f, "b");
    SmartInvoke::Invoke(Note("none"), 0.1f);
    SmartInvoke::Invoke(Note("empty"), 0.1f, "");
    // 0.04 s into a 0.1 s delay, so the cancel meets countdowns already under way.
    Frames(2);
    SmartInvoke::CancelInvoke(c.cancelled);
    Frames(20);
    EXPECT_EQ(journal, c.fired);
  }
}

struct ResumeCase {
  const char* name;
  bool cancelFirst;
  int framesBeforeResume;
  bool result;
  std::vector<std::string> afterResume;
};

TEST_F(SmartInvokeFixture, ResumeRunsWhatHasNotRunYet) {
  // A resume runs entries in scheduling order, x1 then x2, whatever time they had left. Left
  // alone, the shorter delay wins: x2 fires at 0.2 s and x1 at 0.5 s, hence the reversed order in
  // the last row.
  const ResumeCase cases[] = {
      {"cancelled entries run at once", true, 10, true, {"x1", "x2"}},
      {"entries still counting down run at once", false, 2, true, {"x1", "x2"}},
      {"entries that already fired run nothing", false, 60, false, {"x2", "x1"}},
  };
  for (const ResumeCase& c : cases) {
    SCOPED_TRACE(c.name);
    engine.NewScene("Level");
    journal.clear();
    SmartInvoke::Invoke(Note("x1"), 0.5f, "x");
    SmartInvoke::Invoke(Note("y"), 0.5f, "y");
    SmartInvoke::Invoke(Note("x2"), 0.2f, "x", false);
    if (c.cancelFirst) SmartInvoke::CancelInvoke("x");
    Frames(c.framesBeforeResume);
    std::vector<std::string> before = journal;
    EXPECT_EQ(SmartInvoke::ResumeInvoke("x"), c.result);
    // y only shows that other tags are left alone. Whether it has fired by now depends on the
    // case, so it is taken out before comparing.
    std::erase(journal, "y");
    EXPECT_EQ(journal, c.afterResume);
    EXPECT_FALSE(SmartInvoke::ResumeInvoke("x")) << "a second resume finds nothing left";
    // 1.2 s, past every original delay, so a resumed entry that was still counting would run a
    // second time here.
    Frames(60);
    std::erase(journal, "y");
    EXPECT_EQ(journal, c.afterResume) << "nothing runs twice";
  }
}

TEST_F(SmartInvokeFixture, FiredEntriesAreDroppedAndCancelledOnesKept) {
  // Delays from 0 to 0.08 s, all over within the ten frames below.
  for (int i = 0; i < 50; ++i) SmartInvoke::Invoke([] {}, 0.02f * float(i % 5));
  SmartInvoke::Invoke(Note("kept"), 0.1f, "kept");
  SmartInvoke::CancelInvoke("kept");
  Frames(10);
  ASSERT_TRUE(SmartInvoke::Existing());
  // The one left is the cancelled entry. It stays although its own 0.1 s have passed, because a
  // resume may still ask for it, and the resume then removes it.
  EXPECT_EQ(SmartInvoke::Existing()->delegates().size(), 1u);
  EXPECT_TRUE(SmartInvoke::ResumeInvoke("kept"));
  EXPECT_TRUE(SmartInvoke::Existing()->delegates().empty());
}

TEST_F(SmartInvokeFixture, CancelDuringAPassStopsALaterEntryOfThatPass) {
  // Both entries are due in the same pass, so the pass has to look at an entry's state just before
  // running it, not collect the due ones beforehand.
  SmartInvoke::Invoke([] { SmartInvoke::CancelInvoke("later"); }, 0);
  SmartInvoke::Invoke(Note("later"), 0, "later");
  Frames(5);
  EXPECT_TRUE(journal.empty());
  EXPECT_TRUE(SmartInvoke::ResumeInvoke("later"));
  EXPECT_EQ(journal, (std::vector<std::string>{"later"}));
}

TEST_F(SmartInvokeFixture, AFailingCallbackIsReportedAndTheRestOfThePassRuns) {
  cwtest::LogCapture log;
  SmartInvoke::Invoke(Note("first"), 0);
  // The exception must be caught around each callback. One guard around the whole pass would lose
  // "last".
  SmartInvoke::Invoke([] { throw std::runtime_error("boom"); }, 0, "bad");
  SmartInvoke::Invoke(Note("last"), 0);
  Frames(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"first", "last"}));
  EXPECT_TRUE(log.Contains("boom"));
  // Through the one guard: the scheduler's object and the callback's tag are named.
  EXPECT_TRUE(log.Contains("SmartInvoke on 'SmartInvoke', callback \"bad\": boom")) << log.lines.back();
  Frames(3);
  EXPECT_EQ(journal.size(), 2u) << "the failed entry does not run again";
}

TEST_F(SmartInvokeFixture, AMissingCallbackIsRefused) {
  cwtest::LogCapture log;
  SmartInvoke::Invoke(nullptr, 0, "t");
  SmartInvoke::WhenTrue(nullptr, [] {});
  Frames(2);
  EXPECT_TRUE(log.Contains("no callback"));
  // Nothing was stored under the tag: the refusal happens when scheduling, not when the entry
  // falls due.
  EXPECT_FALSE(SmartInvoke::ResumeInvoke("t"));
}

TEST_F(SmartInvokeFixture, WhenTrueChecksAtOnceThenOncePerFrame) {
  int checks = 0, runs = 0;
  SmartInvoke::WhenTrue([&] { return ++checks > 0; }, [&] { ++runs; });
  EXPECT_EQ(runs, 1) << "already true: runs before WhenTrue returns";
  EXPECT_EQ(checks, 1);

  checks = runs = 0;
  bool open = false;
  // The comma counts the check and then returns the flag. One check happens at once and one in
  // each of four frames, which makes five, and the frame after opening brings the sixth and last.
  SmartInvoke::WhenTrue([&] { return ++checks, open; }, [&] { ++runs; });
  EXPECT_EQ(checks, 1);
  Frames(4);
  EXPECT_EQ(checks, 5);
  EXPECT_EQ(runs, 0);
  open = true;
  Frames(1);
  EXPECT_EQ(runs, 1);
  Frames(5);
  EXPECT_EQ(checks, 6) << "no more checks once it ran";
  EXPECT_EQ(runs, 1);
}

TEST_F(SmartInvokeFixture, WhenTrueThatNeverHoldsKeepsCheckingUntilTheSceneGoes) {
  int checks = 0, runs = 0;
  SmartInvoke::WhenTrue([&] { return ++checks < 0; }, [&] { ++runs; });
  Frames(30);
  // One check inside WhenTrue and thirty in frames. The count then stays put, as the new scene has
  // dropped the condition.
  EXPECT_EQ(checks, 31);
  engine.NewScene("Level");
  Frames(10);
  EXPECT_EQ(checks, 31);
  EXPECT_EQ(runs, 0);
}

// Calls the scheduler from the hooks of a dying scene.
class DyingCaller : public Component {
 public:
  // Static, because a callback scheduled by a dying component could run after the component is
  // gone.
  static inline int ran = 0;
  void OnDisable() override { SmartInvoke::Invoke([] { ++ran; }, 0); }
  void OnDestroy() override {
    SmartInvoke::Invoke([] { ++ran; }, 0);
    // This condition already holds, so if the call were accepted the callback would run on the
    // spot, while the Invoke calls would need a later pass to show.
    SmartInvoke::WhenTrue([] { return true; }, [] { ++ran; });
    SmartInvoke::CancelInvoke("t");
  }
  static void Describe(TypeBuilder<DyingCaller>&) {}
};
CW_TEST_COMPONENT(DyingCaller);

TEST_F(SmartInvokeFixture, ASceneLoadEndsPendingWorkAndTheNextSceneOfThatNameSchedulesAgain) {
  // Without an earlier scheduler, the hooks' calls would be the first to need one and could create
  // it in the dying scene. With one, they could reach it while it is being torn down.
  for (bool schedulerMadeFirst : {true, false}) {
    SCOPED_TRACE(schedulerMadeFirst ? "the scheduler is older than the caller" : "no scheduler before the unload");
    engine.NewScene("Level");
    DyingCaller::ran = 0;
    journal.clear();
    if (schedulerMadeFirst) SmartInvoke::Invoke(Note("pending"), 1, "t");
    engine.scene().CreateObject("Caller")->AddComponent<DyingCaller>();
    engine.NewScene("Level");  // the same scene again, as a level switch does
    EXPECT_EQ(Schedulers(), 0) << "nothing made in or after the dying scene";
    // 1.2 s, longer than the pending entry's one second.
    Frames(60);
    EXPECT_EQ(DyingCaller::ran, 0);
    EXPECT_TRUE(journal.empty()) << "pending entries die with their scene";

    // The refusal during the unload must not stick to the scene's name, or a level loaded again
    // could schedule nothing.
    SmartInvoke::Invoke(Note("next"), 0.1f, "t");
    SmartInvoke::Invoke(Note("cancelled"), 0.1f, "c");
    SmartInvoke::CancelInvoke("c");
    // The calls above share one scheduler, made by the first of them.
    EXPECT_EQ(Schedulers(), 1);
    Frames(10);
    EXPECT_EQ(journal, (std::vector<std::string>{"next"}));
  }
}

TEST_F(SmartInvokeFixture, AnAuthoredSchedulerIsUsedRatherThanANewOne) {
  GameObject* authored = engine.scene().CreateObject("Timers");
  authored->AddComponent<SmartInvoke>();
  SmartInvoke::Invoke(Note("a"), 0);
  Frames(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"a"}));
  EXPECT_EQ(SmartInvoke::Existing(), authored->GetComponent<SmartInvoke>());
  // The count goes by object name, so zero means that none was made beside the one on "Timers".
  EXPECT_EQ(Schedulers(), 0);
}

}  // namespace
