// The fader's timings: fades in unscaled and scaled time, the wait of FadeOn(delay), hitches,
// the switch-off at full transparency, blocked requests, the enable flags and DisableSafety.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/scene/Scene.h"
#include "engine/time/Scheduler.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/widgets/Fader.h"

using namespace cw;

namespace {

struct FaderFixture : ::testing::Test {
  Engine engine{cwtest::TestConfig()};
  GameObject* canvas = engine.scene().CreateObject("Canvas");
  Image* image = nullptr;

  FaderFixture() { canvas->AddComponent<Canvas>(); }
  // The time scale is static and outlives the fixture's engine, so it is put back here even when a
  // test returned early.
  void TearDown() override { Time::SetTimeScale(1); }
  // The object stays inactive until the image, start colour and flags are in place, because
  // switching it on is what makes the flags act. The image pointer follows the newest graphic;
  // without one it keeps its former value, null in a fresh fixture. Earlier faders stay in the
  // scene.
  Fader& Make(Color start = {0.2f, 0.4f, 0.6f, 1}, bool offOnEnable = false, bool onOnEnable = false,
              bool withImage = true) {
    GameObject* o = engine.scene().CreateObject("Faded", &canvas->transform());
    o->SetActive(false);
    o->AddComponent<RectTransform>();
    if (withImage) {
      image = &o->AddComponent<Image>();
      image->color = start;
    }
    Fader& f = o->AddComponent<Fader>();
    f.fadeOffOnEnable = offOnEnable;
    f.fadeOnOnEnable = onOnEnable;
    o->SetActive(true);
    return f;
  }
  // Runs frames of `dt` seconds for `seconds` in all.
  void Run(float seconds, float dt = 0.02f) {
    // Rounding keeps a quotient that lands just under a whole number from losing a frame: 0.48 s
    // at 0.02 s is 24 frames.
    for (int i = 0, n = static_cast<int>(std::lround(seconds / dt)); i < n; ++i) engine.Frame(dt);
  }
};

struct TimingCase {
  const char* name;
  float timeScale;
  bool realtime;  // FadeOff or FadeOffNonRealtime
  float fadeTime;
  float checkAt;  // seconds after the request
  float alpha;    // expected then
  bool graphicOn;
};

TEST_F(FaderFixture, FadesOutInTheirClock) {
  const TimingCase cases[] = {
      {"FadeOff(0) is at once and leaves the graphic on", 1, true, 0, 0, 0, true},
      {"FadeOff(1) halfway", 1, true, 1, 0.5f, 0.5f, true},
      {"FadeOff(1) switches the graphic off when done", 1, true, 1, 1.02f, 0, false},
      {"FadeOff completes while the game is paused", 0, true, 1, 1.02f, 0, false},
      {"FadeOffNonRealtime follows the time scale", 0.5f, false, 1, 1.0f, 0.5f, true},
      {"FadeOffNonRealtime does not advance while paused", 0, false, 1, 2.0f, 1, true},
  };
  for (const TimingCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fader& f = Make();
    Time::SetTimeScale(c.timeScale);
    c.realtime ? f.FadeOff(c.fadeTime) : f.FadeOffNonRealtime(c.fadeTime);
    Run(c.checkAt);
    EXPECT_NEAR(image->color.a, c.alpha, 1e-3);
    EXPECT_FLOAT_EQ(image->color.r, 0.2f) << "the colour is kept";
    EXPECT_EQ(image->enabled(), c.graphicOn);
    Time::SetTimeScale(1);
  }
}

// A frame of 0.3 s is left out whole, not shortened, while one of 0.24 s counts in full: alpha
// stays at 0.5 through the first and drops to 0.26 in the second.
TEST_F(FaderFixture, AHitchDoesNotAdvanceTheFade) {
  Fader& f = Make();
  f.FadeOff(1);
  Run(0.5f);
  const float before = image->color.a;
  engine.Frame(0.3f);
  EXPECT_FLOAT_EQ(image->color.a, before);
  engine.Frame(0.24f);
  EXPECT_NEAR(image->color.a, before - 0.24f, 1e-4);
}

// A delay of 2 gives a wait of 0.5 s. The checks at 0.72 s and 0.78 s bracket the end, so the fade
// itself takes about a quarter of a second. Unlike FadeOff, this overload also replaces the red,
// green and blue of the start colour.
TEST_F(FaderFixture, FadeOnWaitsAQuarterOfItsDelayThenReachesWhite) {
  Fader& f = Make({0.2f, 0.4f, 0.6f, 0});
  f.FadeOn(2);
  Run(0.48f);
  EXPECT_EQ(image->color, Color(0.2f, 0.4f, 0.6f, 0)) << "still waiting just before 0.5 s";
  Run(0.12f);
  EXPECT_GT(image->color.a, 0.3f);
  EXPECT_LT(image->color.a, 0.7f);
  Run(0.12f);
  EXPECT_LT(image->color.a, 1) << "0.72 s: not there yet";
  Run(0.06f);
  EXPECT_EQ(image->color, Color(1, 1, 1, 1)) << "0.78 s: white";
  EXPECT_EQ(f.targetColor(), Color(1, 1, 1, 1));
}

TEST_F(FaderFixture, AFadeToTransparencyEndsSwitchedOffAndTheNextFadeSwitchesOn) {
  Fader& f = Make();
  f.FadeOff(0.2f);
  Run(0.3f);
  EXPECT_FALSE(image->enabled());
  // The graphic was switched off by the finished fade, so this call must switch it on itself; the
  // check below comes before a frame has run.
  f.FadeOn(Color(0, 1, 0, 1), 0.2f);
  EXPECT_TRUE(image->enabled());
  Run(0.3f);
  EXPECT_EQ(image->color, Color(0, 1, 0, 1));
}

TEST_F(FaderFixture, WhileBlockedOnlyTheLatestRequestIsKept) {
  struct Row {
    const char* name;
    // Setting a block that is already set discards the held blue request, so lifting it afterwards
    // runs nothing and the start colour remains.
    bool blockAgain;  // set the block again before lifting it
    Color end;
  };
  const Row rows[] = {
      {"lifting the block runs the second request", false, {0, 0, 1, 1}},
      {"blocking again drops what was held", true, {0.2f, 0.4f, 0.6f, 1}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Fader& f = Make();
    f.SetBlock(true);
    f.FadeOn(Color(1, 0, 0, 1), 0.1f);
    f.FadeOn(Color(0, 0, 1, 1), 0.1f);
    // Twice the fade time, so a request that slipped past the block would show.
    Run(0.2f);
    EXPECT_EQ(image->color, Color(0.2f, 0.4f, 0.6f, 1)) << "nothing while blocked";
    if (r.blockAgain) f.SetBlock(true);
    f.SetBlock(false);
    Run(0.2f);
    EXPECT_EQ(image->color, r.end);
  }
}

// The block lasts 1 s, longer than the wait of 0.5 s. If the wait ran on during the block, alpha
// would already have risen 0.4 s after the lift.
TEST_F(FaderFixture, ABlockedFadeOnKeepsItsWait) {
  Fader& f = Make({1, 1, 1, 0});
  f.SetBlock(true);
  f.FadeOn(2);
  Run(1);
  f.SetBlock(false);
  Run(0.4f);
  EXPECT_EQ(image->color.a, 0) << "the 0.5 s wait starts when the request runs";
  Run(0.4f);
  EXPECT_EQ(image->color.a, 1);
}

// The flags work opposite to what their names suggest: fadeOffOnEnable starts at alpha 0 and ends
// in white, fadeOnOnEnable starts at alpha 1 and ends transparent in its own colour. With both
// set, the first wins. The starting alpha is checked before a frame runs, so activation itself
// must set it.
TEST_F(FaderFixture, TheEnableFlags) {
  struct Row {
    const char* name;
    bool offOnEnable, onOnEnable;
    Color start, end;
  };
  const Row rows[] = {
      {"bring in: from transparent to white", true, false, {0.2f, 0.4f, 0.6f, 1}, {1, 1, 1, 1}},
      {"take out: from opaque to transparent", false, true, {0.2f, 0.4f, 0.6f, 0.5f}, {0.2f, 0.4f, 0.6f, 0}},
      {"both: only the bring-in", true, true, {0.2f, 0.4f, 0.6f, 1}, {1, 1, 1, 1}},
      {"neither: nothing", false, false, {0.2f, 0.4f, 0.6f, 1}, {0.2f, 0.4f, 0.6f, 1}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Make(r.start, r.offOnEnable, r.onOnEnable);
    if (r.offOnEnable) {
      EXPECT_EQ(image->color.a, 0) << "starts from full transparency";
    }
    if (!r.offOnEnable && r.onOnEnable) {
      EXPECT_EQ(image->color.a, 1) << "starts from full opacity";
    }
    Run(1.1f);
    EXPECT_EQ(image->color, r.end);
  }
}

TEST_F(FaderFixture, DisableSafetySwitchesTheObjectOffOnceNoFadeRuns) {
  Fader& idle = Make();
  idle.DisableSafety();
  EXPECT_FALSE(idle.gameObject().activeSelf()) << "idle: at once";

  Fader& f = Make();
  f.FadeOff(0.1f);
  f.DisableSafety();
  int frames = 0;
  // A coefficient below 1 means that the fade still runs. The cap of 100 frames keeps a fade that
  // never completes from hanging the test; this one needs about five.
  while (f.coef() < 1 && frames < 100) {
    EXPECT_TRUE(f.gameObject().activeSelf());
    engine.Frame(0.02f);
    ++frames;
  }
  EXPECT_FALSE(f.gameObject().activeSelf()) << "off in the frame in which the fade completed";
}

TEST_F(FaderFixture, DisableSafetyOfAFaderThatIsGoneDoesNothing) {
  Fader& f = Make();
  f.FadeOff(1);
  f.DisableSafety();
  // Checked to be above zero first, because the final count of zero would prove nothing if no
  // routine had started.
  const size_t routines = engine.scheduler().runningRoutines();
  ASSERT_GT(routines, 0u) << "the fade and the safety wait run";
  cwtest::LogCapture log;
  GameObject::DestroyImmediate(&f.gameObject());
  // Runs past the end of the 1 s fade, so a routine that outlived its fader would have had time to
  // touch it.
  Run(1.5f);
  // The guard around hooks and routines logs what fails; nothing may have failed.
  EXPECT_TRUE(log.lines.empty()) << log.lines.front();
  EXPECT_EQ(engine.scheduler().runningRoutines(), 0u) << "its routines ended with it";
}

// Both flags are set, so activation is tried without a graphic as well as the four calls. The
// coefficient stays at 1 or more, as it does when no fade runs.
TEST_F(FaderFixture, WithoutAGraphicEveryRequestIsIgnored) {
  Fader& f = Make({}, true, true, false);
  f.FadeOff(1);
  f.FadeOn(1);
  f.FadeOn(Color(1, 0, 0, 1), 1);
  f.FadeOffNonRealtime(1);
  Run(0.5f);
  EXPECT_GE(f.coef(), 1);
}

}  // namespace
