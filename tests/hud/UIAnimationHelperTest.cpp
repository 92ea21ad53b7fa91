// The interface helper's four animations and when each ends: the slide's stop short of its
// marker, the pulse's frames and last value, the fill's completions, the move's arrival; and
// what happens when two of a kind overlap, the image is missing or the target goes away.
#include "HudFixture.h"
#include "TestTypes.h"
#include "game/hud/UIAnimationHelper.h"

using namespace cw;
using cwtest::HudJournal;

namespace cwtest {
// The fixture's Note looks HudProbe up in the registry by name and uses the result unchecked, so
// the type must be known there before a reaction is made.
CW_TEST_COMPONENT(HudProbe);
}

namespace {

struct HelperFixture : cwtest::HudFixture {
  // Frames of 1/64 s keep the fill and move steps exact in binary.
  explicit HelperFixture(float frameTime = 1.0f / 64.0f) : HudFixture(frameTime) {}
  // Returns the helper on an inactive element, so a test can still set its markers; the test calls
  // Activate when it is done. The listeners all write to one journal, which makes the order of the
  // events testable as well as their number.
  UIAnimationHelper& Helper(Vec2 at, bool withImage = true) {
    RectTransform& r = Element("Element", at);
    if (withImage) r.gameObject().AddComponent<Image>().fillAmount = 0;
    auto& h = r.gameObject().AddComponent<UIAnimationHelper>();
    h.translateSpeed = 512;  // 8 per frame
    h.showSpeed = 12.8f;     // a fifth of the way per frame
    h.fillSpeed = 2;         // 1/32 per frame
    h.pulseDuration = 0.5f;
    // Rises from 0 to 0.5, so a growing pulse ends at scale 1.5 and a shrinking one at 0.5.
    h.pulseCurve = AnimationCurve::Linear(0, 0, 1, 0.5f);
    // Keeps the first three characters of the number: 0.500000 is noted as 0.5.
    h.FillEvent.Add(this, [](float v) { HudJournal().push_back("FillEvent " + std::to_string(v).substr(0, 3)); });
    h.OnFillingComplete.Add(Note("OnFillingComplete"));
    h.OnTranslatingComplete.Add(Note("OnTranslatingComplete"));
    return h;
  }
  RectTransform& Marker(const char* name, Vec2 at) {
    RectTransform& m = Element(name, at, {10, 10});
    Activate(m);
    return m;
  }
  // Only for a helper made with an image, since the component is used without a check.
  static float Fill(const UIAnimationHelper& h) { return h.GetComponent<Image>()->fillAmount; }
};

struct SlideCase {
  const char* name;
  bool show, hide;  // which markers are set
  bool showing;     // Show or Hide
  bool slides;
};

// One marker is not enough even when it is the one the slide would go to: Show with only the shown
// marker leaves the element in place.
TEST_F(HelperFixture, TheSlideRunsOnlyWithBothMarkers) {
  const SlideCase cases[] = {
      {"both markers, shown", true, true, true, true},
      {"both markers, hidden", true, true, false, true},
      {"only the shown marker", true, false, true, false},
      {"only the hidden marker", false, true, false, false},
      {"no marker", false, false, true, false},
  };
  for (const SlideCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh scene for each case, so no marker or helper of the last one remains.
    NewScene();
    UIAnimationHelper& h = Helper({500, 500});
    if (c.show) h.showPos = &Marker("Shown", {900, 500});
    if (c.hide) h.hidePos = &Marker("Hidden", {100, 500});
    Activate(h);
    EXPECT_EQ(h.hideAndShowOption(), c.show && c.hide);
    c.showing ? h.Show() : h.Hide();
    Frames(30);
    EXPECT_EQ(At(h) != Vec2(500, 500), c.slides);
  }
}

TEST_F(HelperFixture, TheSlideEasesOutAndStopsShortOfItsMarker) {
  UIAnimationHelper& h = Helper({500, 500});
  RectTransform& shown = Marker("Shown", {900, 500});
  h.showPos = &shown;
  h.hidePos = &Marker("Hidden", {100, 500});
  Activate(h);
  h.Show();
  Frames(1);
  EXPECT_NEAR(At(h).x, 500 + 400 * 0.2f, 1e-3) << "a fifth of the way";
  // Each frame leaves 0.8 of the gap, so 400 pixels shrink to about 0.25 in some 33 frames; the
  // rest of the 300 would show a slide that does not stop.
  Frames(300);
  const float gap = glm::length(At(shown) - At(h));
  EXPECT_GT(gap, 0) << "never snapped onto the marker";
  // The limit of 0.1 is on the squared distance, so the gap itself may be up to about 0.316
  // pixels.
  EXPECT_LE(gap * gap, 0.1f + 1e-4f);
  const Vec2 stopped = At(h);
  // Widens the gap from about 0.25 to 0.30 pixels, whose square of about 0.09 is still under 0.1.
  shown.transform().SetPosition(shown.transform().position() + Vec3(0.05f, 0, 0));
  Frames(10);
  EXPECT_EQ(At(h), stopped) << "a marker moved by less than the threshold does not restart it";
}

// At 1/60 s a frame, the pulse of 0.5 s takes 30 frames.
struct PulseFixture : HelperFixture {
  PulseFixture() : HelperFixture(1.0f / 60.0f) {}
};

TEST_F(PulseFixture, APulseChangesTheScaleOnThirtyFramesAndStaysAtItsLastValue) {
  for (bool growing : {true, false}) {
    SCOPED_TRACE(growing ? "growing" : "shrinking");
    NewScene();
    UIAnimationHelper& h = Helper({500, 500});
    Activate(h);
    // Unequal factors, so that a pulse multiplying the authored scale could be told from one
    // replacing it.
    h.transform().SetLocalScale({2, 3, 1});
    h.Pulse(growing);
    EXPECT_EQ(h.transform().localScale(), Vec3(2, 3, 1)) << "untouched in the frame of the call";
    int changes = 0;
    Vec3 last = h.transform().localScale();
    // Ten frames more than the pulse lasts, to catch changes after its end.
    for (int f = 0; f < 40; ++f) {
      Frames(1);
      if (h.transform().localScale() != last) ++changes;
      last = h.transform().localScale();
    }
    EXPECT_EQ(changes, 30);
    const float s = last.x;
    EXPECT_EQ(last, Vec3(s, s, s)) << "a uniform scale replaces the authored one";
    EXPECT_NEAR(s, growing ? 1.5f : 0.5f, 1e-4f) << "1 +- the curve at its end";
  }
}

TEST_F(PulseFixture, ANewerPulseReplacesOneUnderWay) {
  UIAnimationHelper& h = Helper({500, 500});
  Activate(h);
  h.Pulse(true);
  // A third of the way through, the growing pulse has the scale above 1. The next frame must
  // already be at or below 1, so the new pulse starts from 1 and not from the scale it finds.
  Frames(10);
  h.Pulse(false);
  for (int f = 0; f < 40; ++f) {
    Frames(1);
    EXPECT_LE(h.transform().localScale().x, 1.0f) << "frame " << f << ": only the shrinking pulse writes";
  }
  EXPECT_NEAR(h.transform().localScale().x, 0.5f, 1e-4f);
}

struct FillCase {
  const char* name;
  float start, value;
  bool withImage;
  int frames;  // until it ends
  std::vector<std::string> raised;
};

// The speed does not depend on the distance: half the range at 1/32 per frame is 16 frames, up or
// down. OnFillingComplete comes only with a target of 1, and before FillEvent.
TEST_F(HelperFixture, FillsEndOnTheirClampedTargetAndRaiseTheirCompletions) {
  const FillCase cases[] = {
      {"beyond 1 behaves as 1", 0.5f, 1.3f, true, 16, {"OnFillingComplete", "FillEvent 1.0"}},
      {"to a half raises only FillEvent", 0, 0.5f, true, 16, {"FillEvent 0.5"}},
      {"below 0 fills towards 0", 0.5f, -2, true, 16, {"FillEvent 0.0"}},
      {"already there ends within the call", 0.5f, 0.5f, true, 0, {"FillEvent 0.5"}},
      {"already full ends within the call", 1, 1, true, 0, {"OnFillingComplete", "FillEvent 1.0"}},
      {"without an image ends within the call", 0, 1, false, 0, {"OnFillingComplete", "FillEvent 1.0"}},
  };
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.name);
    NewScene();
    // The journal is static and outlives the scene, so NewScene does not empty it.
    HudJournal().clear();
    UIAnimationHelper& h = Helper({500, 500}, c.withImage);
    Activate(h);
    // Set after activation, in place of the 0 that Helper gave the image.
    if (c.withImage) h.GetComponent<Image>()->fillAmount = c.start;
    h.Fill(c.value);
    if (c.frames > 0) {
      EXPECT_TRUE(HudJournal().empty());
      // Stops one frame before the end, so the next frame alone must raise the events.
      Frames(c.frames - 1);
      EXPECT_TRUE(HudJournal().empty()) << "not a frame early";
      Frames(1);
    }
    EXPECT_EQ(HudJournal(), c.raised);
    if (c.withImage) {
      EXPECT_EQ(Fill(h), std::clamp(c.value, 0.0f, 1.0f)) << "lands exactly on the target";
    }
    Frames(5);
    EXPECT_EQ(HudJournal(), c.raised) << "raised once";
  }
}

TEST_F(HelperFixture, ANewerFillReplacesOneUnderWay) {
  UIAnimationHelper& h = Helper({500, 500});
  Activate(h);
  h.Fill(1);
  Frames(10);
  h.Fill(0);
  // The first fill stood at 10/32 and had 22 frames left, so 60 would be enough for it to finish
  // and note its events if it were still running.
  Frames(60);
  EXPECT_EQ(HudJournal(), std::vector<std::string>{"FillEvent 0.0"});
  EXPECT_EQ(Fill(h), 0);
}

// 512 pixels at 8 per step take 64 steps. The call makes the first, 62 frames bring it to 63 steps
// and y = 604, the next frame reaches 612, and one more finds the target reached and raises the
// event.
TEST_F(HelperFixture, TranslateMovesAtConstantSpeedAndLandsOnItsTarget) {
  UIAnimationHelper& h = Helper({100, 100});
  RectTransform& target = Marker("Target", {100, 612});
  Activate(h);
  Frames(1);  // a frame time to move with
  h.Translate(&target);
  EXPECT_NEAR(At(h).y, 108, 1e-3) << "the first step is in the frame of the call";
  Frames(62);
  EXPECT_NEAR(At(h).y, 604, 1e-3);
  EXPECT_TRUE(HudJournal().empty());
  Frames(1);
  EXPECT_NEAR(At(h).y, 612, 1e-3);
  EXPECT_TRUE(HudJournal().empty()) << "arrival is seen at the next step";
  Frames(1);
  EXPECT_EQ(At(h), At(target));
  EXPECT_EQ(HudJournal(), std::vector<std::string>{"OnTranslatingComplete"});
}

TEST_F(HelperFixture, TranslateEndConditions) {
  {
    SCOPED_TRACE("a target within 0.1 snaps within the call");
    UIAnimationHelper& h = Helper({100, 100});
    // 0.08 pixels away, inside the 0.1 limit, so the move ends without waiting for a frame.
    RectTransform& near = Marker("Near", {100.08f, 100});
    Activate(h);
    h.Translate(&near);
    EXPECT_EQ(At(h), At(near));
    EXPECT_EQ(HudJournal(), std::vector<std::string>{"OnTranslatingComplete"});
  }
  {
    SCOPED_TRACE("a target destroyed on the way stops the move where it got to");
    NewScene();
    HudJournal().clear();
    UIAnimationHelper& h = Helper({100, 100});
    RectTransform& target = Marker("Target", {100, 600});
    Activate(h);
    h.Translate(&target);
    Frames(5);
    // The target goes while the helper still refers to it; the move must end without a completion,
    // as it never arrived.
    GameObject::DestroyImmediate(&target.gameObject());
    const Vec2 stopped = At(h);
    Frames(60);
    EXPECT_EQ(At(h), stopped);
    EXPECT_TRUE(HudJournal().empty());
  }
  {
    SCOPED_TRACE("a newer move replaces one under way");
    NewScene();
    HudJournal().clear();
    UIAnimationHelper& h = Helper({100, 100});
    RectTransform& up = Marker("Up", {100, 600});
    RectTransform& right = Marker("Right", {600, 100});
    Activate(h);
    h.Translate(&up);
    Frames(5);
    h.Translate(&right);
    // The way to the new target is about 500 pixels, some 63 steps, so 80 frames let it arrive. A
    // single event in the journal shows that the replaced move raised none.
    Frames(80);
    EXPECT_EQ(At(h), At(right));
    EXPECT_EQ(HudJournal(), std::vector<std::string>{"OnTranslatingComplete"});
  }
}

}  // namespace
