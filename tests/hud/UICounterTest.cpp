// The counters: what they read from the store when they are made, that every change is in the
// store by the end of its frame (a game killed mid-level neither refunds nor loses), and how
// they show, hide and pulse.
#include <climits>

#include "HudFixture.h"
#include "engine/store/Store.h"
#include "engine/ui/Text.h"
#include "game/hud/UIAnimationHelper.h"
#include "game/hud/UICounter.h"

using namespace cw;

namespace {

// Drives a counter through a scene and a store on disk. Counter() builds the panel, label and icon
// that a counter works with and keeps pointers to them, which the next call overwrites, so a test
// looks at the newest counter's parts. A test then changes the count, steps frames or changes
// scene, and compares the number in memory with the label's text and with the store. OnDisk()
// looks past the running store at what has really been saved.
struct CounterFixture : cwtest::HudFixture {
  RectTransform* shown = nullptr;
  UIAnimationHelper* panel = nullptr;
  UIAnimationHelper* icon = nullptr;

  // Settings go in after AddComponent but before Activate(c), which has to stay last: the key,
  // label and helpers must be in place by the time the counter becomes active and its stored count
  // is wanted.
  UICounter& Counter(const std::string& key, float showDelay = 2) {
    shown = &Element("Shown", {900, 1800}, {10, 10});
    RectTransform& hidden = Element("Hidden", {1400, 1800}, {10, 10});
    Activate(*shown);
    Activate(hidden);
    RectTransform& p = Element("Counter", {1400, 1800}, {300, 120});
    panel = &p.gameObject().AddComponent<UIAnimationHelper>();
    panel->showSpeed = 10;
    panel->showPos = shown;
    panel->hidePos = &hidden;
    RectTransform& label = Element("Number", {0, 0}, {150, 100}, &p.gameObject());
    label.gameObject().AddComponent<Text>();
    RectTransform& i = Element("Icon", {0, 0}, {100, 100}, &p.gameObject());
    icon = &i.gameObject().AddComponent<UIAnimationHelper>();
    icon->pulseDuration = 0.2f;
    // The curve ends at 0.3 instead of coming back to 0, so a finished pulse leaves the icon at a
    // changed scale that a test can still read many frames later.
    icon->pulseCurve = AnimationCurve::Linear(0, 0, 1, 0.3f);
    Activate(label);
    Activate(i);
    auto& c = p.gameObject().AddComponent<UICounter>();
    c.keyInStore = key;
    c.showDelay = showDelay;
    c.numberView = label.gameObject().GetComponent<Text>();
    c.animationHelper = panel;
    c.imageHelper = icon;
    Activate(c);
    return c;
  }
  std::string Shown(const UICounter& c) { return c.numberView->text; }
  // What a game started afresh would read from the saves on disk, the running one untouched.
  std::optional<int> OnDisk(const std::string& key) {
    // A second Store on the same folder sees what has been written out, not values still waiting
    // in the running store. A missing key gives nullopt, which keeps it apart from a stored 0.
    Store fresh(data.path());
    if (!fresh.HasKey(key)) return std::nullopt;
    return fresh.GetInt(key);
  }
};

struct LoadCase {
  const char* name;
  // nullopt leaves the key out of the store altogether.
  std::optional<int> stored;
  std::string key;
  int count;
};

TEST_F(CounterFixture, ACounterStartsFromItsStoredValue) {
  const LoadCase cases[] = {
      {"a stored value", 7, "nuts", 7},
      {"an absent key starts at 0", std::nullopt, "nuts", 0},
      {"a negative stored value starts at 0", -4, "nuts", 0},
      {"an empty key starts at 0 whatever the store holds", 7, "", 0},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    NewScene();  // the last row's counter writes its value as it goes
    // The wipe has to follow the scene change: done before it, the outgoing counter could put its
    // old count back into the emptied store.
    engine->store().DeleteAll();
    // The row without a key still stores 7 under "nuts", so a count of 0 there shows that the
    // counter did not pick up a neighbour's value.
    if (c.stored) engine->store().SetInt(c.key.empty() ? "nuts" : c.key, *c.stored);
    // Capturing starts before the counter is made, because the message about a bad stored value
    // comes while it loads.
    cwtest::LogCapture log;
    UICounter& counter = Counter(c.key);
    EXPECT_EQ(counter.Count(), c.count);
    EXPECT_EQ(Shown(counter), std::to_string(c.count));
    EXPECT_FALSE(panel->showing()) << "a counter starts out of view";
    // The message belongs to the -4 row alone; an absent key and a missing key name both start at
    // 0 quietly.
    EXPECT_EQ(log.Contains("counting from 0"), c.stored && *c.stored < 0);
  }
}

// Counters stop at their bounds: a store at INT_MAX is never written back wrapped, and a count
// that cannot go lower refuses as at 0.
TEST_F(CounterFixture, ACounterStopsAtItsBounds) {
  struct Row {
    const char* name;
    int stored;
    int adds, spends;
    int count;
    bool spent;  // the last Substract's answer
  } rows[] = {
      {"adding at INT_MAX", INT_MAX, 3, 0, INT_MAX, false},
      {"spending from INT_MAX", INT_MAX, 0, 2, INT_MAX - 2, true},
      {"INT_MIN in the store reads as 0 and refuses", INT_MIN, 0, 1, 0, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    NewScene();
    engine->store().DeleteAll();
    engine->store().SetInt("nuts", r.stored);
    UICounter& c = Counter("nuts");
    for (int i = 0; i < r.adds; ++i) c.Add();
    bool spent = false;
    for (int i = 0; i < r.spends; ++i) spent = c.Substract();
    EXPECT_EQ(c.Count(), r.count);
    EXPECT_EQ(Shown(c), std::to_string(r.count));
    // A row without spends has no answer to compare, so the false in its last column is not looked
    // at.
    if (r.spends > 0) {
      EXPECT_EQ(spent, r.spent);
    }
    // Leaving the scene first means the store is read after the counter has gone. In the INT_MIN
    // row the one spend is refused, yet the store must read 0 and not INT_MIN.
    NewScene();
    EXPECT_EQ(engine->store().GetInt("nuts"), r.count) << "stored as it was counted";
  }
}

TEST_F(CounterFixture, ChangesCarryOverToTheNextSceneAndRunOfTheGame) {
  UICounter& c = Counter("nuts");
  c.Add();
  c.Add();
  EXPECT_EQ(Shown(c), "2");
  NewScene();
  EXPECT_EQ(Counter("nuts").Count(), 2) << "after a scene load";
  // Everything from the earlier run is replaced here, so the 2 has to come back from what was
  // saved, not from memory.
  Start();
  UICounter& again = Counter("nuts");
  EXPECT_EQ(again.Count(), 2) << "after a new run of the game";
  EXPECT_TRUE(again.Substract());
  NewScene();
  EXPECT_EQ(Counter("nuts").Count(), 1);
}

TEST_F(CounterFixture, AGameKilledBetweenAChangeAndTheSceneEndKeepsTheChange) {
  engine->store().SetInt("nuts", 3);
  // This puts 3 on disk as a known start. If the spend were not written, the check below would
  // read 3 instead of 2.
  engine->store().Flush();
  UICounter& c = Counter("nuts");
  ASSERT_TRUE(c.Substract());  // a fall spends a nut
  // One frame, with no scene change or shutdown, has to be enough to bring the change to disk.
  Frames(1);
  EXPECT_EQ(OnDisk("nuts"), 2) << "the spent nut is not refunded by killing the game";
  c.Add();
  c.Add();
  Frames(1);
  EXPECT_EQ(OnDisk("nuts"), 4) << "won nuts are not lost by killing the game";
}

TEST_F(CounterFixture, ACounterWithoutAKeyNeverTouchesTheStore) {
  UICounter& c = Counter("");
  c.Add();
  c.Substract();
  c.Add();
  Frames(1);
  NewScene();
  Frames(1);
  // The first counter ended at 1 (add, spend, add), so a 0 here shows that nothing was carried
  // over.
  EXPECT_EQ(Counter("").Count(), 0);
  EXPECT_FALSE(engine->store().HasKey(""));
  EXPECT_FALSE(engine->store().HasUnsavedChanges());
  EXPECT_FALSE(std::filesystem::exists(data.path() / "store.json"));
}

TEST_F(CounterFixture, SubstractAtZeroRefusesAndStaysHidden) {
  UICounter& c = Counter("nuts");
  EXPECT_FALSE(c.Substract());
  EXPECT_FALSE(panel->showing());
  EXPECT_EQ(c.Count(), 0);
  // Ten frames of 0.02 s cover the whole 0.2 s pulse, and a pulse would end at a scale other than
  // 1, so a wrongly started one would show here.
  Frames(10);
  EXPECT_EQ(icon->transform().localScale(), Vec3(1)) << "no pulse";
}

TEST_F(CounterFixture, TheCounterHidesShowDelayAfterTheLastShow) {
  UICounter& c = Counter("nuts", 2);
  c.Show();
  EXPECT_TRUE(panel->showing());
  Frames(50);  // one second
  // The second Show must restart the delay. Counted from the first, the panel would hide at 2 s,
  // about frame 100, long before the check at frame 149.
  c.Show();
  Frames(99);
  EXPECT_TRUE(panel->showing()) << "2.98 s after the first Show";
  Frames(2);
  EXPECT_FALSE(panel->showing()) << "3 s after the first Show, 2 after the last";
}

TEST_F(CounterFixture, TheCollectAnchorIsTheShownPlaceWhateverThePanelDoes) {
  UICounter& c = Counter("nuts");
  const Vec3 anchor = shown->transform().position();
  EXPECT_EQ(c.CollectAnchor(), anchor) << "hidden";
  c.Add();
  // Three frames are 0.06 s: enough to set the panel moving, too short for it to arrive, so the
  // anchor cannot simply be the panel's own position.
  Frames(3);
  EXPECT_NE(panel->transform().position(), anchor);
  EXPECT_EQ(c.CollectAnchor(), anchor) << "sliding";
  Frames(100);
  EXPECT_EQ(c.CollectAnchor(), anchor) << "shown";
}

TEST_F(CounterFixture, AddPulsesTheIconOutwardsAndSubstractInwards) {
  UICounter& c = Counter("nuts");
  c.Add();
  // Twenty frames are 0.4 s, twice the pulse's length, so the scale has settled at the curve's
  // end: 1 + 0.3 = 1.3.
  Frames(20);
  EXPECT_NEAR(icon->transform().localScale().x, 1.3f, 1e-4f);
  c.Substract();
  Frames(20);
  // The inward pulse is measured from the resting scale of 1, giving 1 - 0.3 = 0.7. Measured from
  // the 1.3 left by the first pulse it would come to 1.0.
  EXPECT_NEAR(icon->transform().localScale().x, 0.7f, 1e-4f);
  EXPECT_EQ(Shown(c), "0");
}

}  // namespace
