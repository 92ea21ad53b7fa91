// The shared outline: its pulse, and colour swaps through a fade with callbacks at the
// swap point.
#include <string>
#include <vector>

#include "GrabFixture.h"

using namespace cw;

namespace {

// These tests follow a colour swap through its fade-out, its swap point, where the subscribed
// callbacks run, and its fade-in, and then the pulse that modulates the material's alpha. Probes
// append their names to one shared list, so a test can check the number of calls as well as their
// order. Frames last 0.02 s, and a swap's first fade step is taken inside SwapColor itself, which
// is why the expected alphas are one step ahead of the frame count.
struct Outline : cwtest::GrabFixture {
  std::vector<std::string> calls;
  struct Probe : Component {
    std::vector<std::string>* calls = nullptr;
    std::string name;
    // The list pointer is used unchecked, so a probe has to come from NewProbe, which sets it.
    void Hit() { calls->push_back(name); }
  };
  std::vector<Probe*> probes;
  Probe& NewProbe(const std::string& name) {
    auto& p = scene().CreateObject(name)->AddComponent<Probe>();
    p.calls = &calls;
    p.name = name;
    probes.push_back(&p);
    return p;
  }
  // Frames until the calls list grows, at most `limit`.
  int FramesUntilCalled(int limit = 100) {
    // A call in the first frame gives 1; no call within the limit gives -1.
    size_t before = calls.size();
    for (int f = 1; f <= limit; ++f) {
      engine->Frame();
      if (calls.size() > before) return f;
    }
    return -1;
  }
  void Visible(const Color& c) {
    OutlineController::SwapColor(c);
    // 40 frames are 0.8 s, longer than a fade-out and a fade-in of 0.25 s each.
    Frames(40);
    ASSERT_FALSE(outline->swapping());
  }
};

TEST_F(Outline, FirstSwapReachesItsPointAtOnceAndFadesIn) {
  MakeOutline(0.25f);
  Frames(1);
  Probe& p = NewProbe("p");
  OutlineController::Subscribe(&p, &Probe::Hit);
  OutlineController::SwapColor({1, 0, 0, 1});
  ASSERT_EQ(calls.size(), 1u) << "the outline was transparent: the callbacks run inside SwapColor";
  // The fade-in's first step is taken inside SwapColor too, then one per frame.
  float last = 0;
  int frames = 0;
  while (outline->swapping() && frames < 100) {
    float a = outline->CurrentColor().a;
    SCOPED_TRACE("frame " + std::to_string(frames));
    // A step is 0.02 / 0.25 = 0.08. Twelve steps reach 0.96 and the thirteenth is cut to 0.04, so
    // that alpha ends at exactly 1.
    EXPECT_NEAR(a - last, std::min(0.02f / 0.25f, 1 - last), 1e-4f);
    last = a;
    engine->Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 13);  // 1 / 0.08 rounded up
  EXPECT_EQ(outline->CurrentColor(), Color(1, 0, 0, 1));
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(Outline, SwapFromFullAlphaReachesItsPointAfterTheHalfTime) {
  MakeOutline(0.25f);
  Frames(1);
  Visible({1, 0, 0, 1});
  Probe& p = NewProbe("p");
  OutlineController::Subscribe(&p, &Probe::Hit);
  OutlineController::SwapColor({0, 1, 0, 1});
  EXPECT_TRUE(calls.empty());
  int frames = FramesUntilCalled();
  // 12 or 13 frames pass (0.24 s or 0.26 s); 11 or 14 miss by 0.03 s.
  EXPECT_NEAR(frames * 0.02f, 0.25f, 0.021f);
  EXPECT_NEAR(outline->CurrentColor().a, 0.08f, 1e-4f) << "from invisible, one step into the fade-in";
  EXPECT_EQ(outline->CurrentColor().g, 1.0f);
}

TEST_F(Outline, AnAbandonedSwapsCallbacksRunAtTheNextSwapPoint) {
  MakeOutline(0.1f);
  Frames(1);
  Visible({1, 0, 0, 1});
  Probe& a = NewProbe("a");
  Probe& b = NewProbe("b");
  OutlineController::Subscribe(&a, &Probe::Hit);
  OutlineController::SwapColor({0, 1, 0, 1});
  // With a fade time of 0.1 s a step is 0.2. One step in SwapColor and two in these frames bring
  // alpha from 1 to about 0.4, so the next swap interrupts a fade-out.
  Frames(2);
  float alpha = outline->CurrentColor().a;
  ASSERT_GT(alpha, 0.0f);
  ASSERT_TRUE(calls.empty());
  OutlineController::Subscribe(&b, &Probe::Hit);
  OutlineController::SwapColor({0, 0, 1, 0.5f});
  EXPECT_NEAR(outline->CurrentColor().a, std::max(0.0f, alpha - 0.2f), 1e-5f) << "the new swap goes on from the alpha it found";
  FramesUntilCalled();
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
  Frames(20);
  EXPECT_EQ(calls.size(), 2u) << "the first swap's point never comes";
  EXPECT_EQ(outline->CurrentColor(), Color(0, 0, 1, 0.5f));
}

TEST_F(Outline, SubscriptionsCountTwiceAndRemovalTakesTheLastOne) {
  MakeOutline(0.1f);
  Frames(1);
  Probe& a = NewProbe("a");
  Probe& b = NewProbe("b");
  OutlineController::Subscribe(&a, &Probe::Hit);
  OutlineController::Subscribe(&b, &Probe::Hit);
  OutlineController::Subscribe(&a, &Probe::Hit);
  // The list is a, b, a. Taking the last entry leaves a, b, while taking the first would leave b,
  // a, so the order of calls tells them apart.
  OutlineController::Unsibscribe(&a, &Probe::Hit);
  // The outline is still transparent, so the swap point comes inside this call and no frame is
  // needed.
  OutlineController::SwapColor({1, 1, 1, 0});
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(outline->swapping()) << "a swap to alpha 0 ends at its swap point";
  calls.clear();
  OutlineController::SwapColor({1, 1, 1, 0});
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"})) << "callbacks stay subscribed until removed";
}

// The material's alpha is the swap alpha times the pulse curve at the pulse's phase,
// which restarts at every swap point.
struct PulseCase {
  const char* name;
  int framesAfterSwap;  // 0.02 s each, pulse length 1 s
  float alpha;          // of the material, with a linear curve from 0 to 1
};

// Outline is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class Pulse : public Outline, public ::testing::WithParamInterface<PulseCase> {};

TEST_P(Pulse, PhaseFollowsGameTimeSinceTheSwapPoint) {
  const PulseCase& c = GetParam();
  // The fade time is far below one frame, so the fade is over almost at once and the measured
  // alpha is the pulse's: after 13 frames 0.26 * 0.8 = 0.208.
  MakeOutline(0.0001f, R"(, "curve": [[0, 0, 1, 1], [1, 1, 1, 1]], "baseMultiplier": [0.5, 1, 1, 0.8])");
  Frames(3);
  OutlineController::SwapColor({1, 0.5f, 0.25f, 1});
  Frames(c.framesAfterSwap);
  const Color& m = outlineMaterial->color();
  EXPECT_NEAR(m.a, c.alpha * 0.8f, 1e-3f);
  EXPECT_NEAR(m.r, 0.5f, 1e-6f) << "the colour is multiplied component by component";
  EXPECT_NEAR(m.g, 0.5f, 1e-6f);
}

// 60 frames are 1.2 s, which wraps to a phase of 0.2.
const PulseCase kPulse[] = {
    {"QuarterIntoThePulse", 13, 0.26f},
    {"HalfWay", 25, 0.5f},
    {"WrapsAfterOnePulse", 60, 0.2f},
    {"NearlyAFullPulse", 49, 0.98f},
};
INSTANTIATE_TEST_SUITE_P(Outline, Pulse, ::testing::ValuesIn(kPulse), [](const auto& i) { return std::string(i.param.name); });

TEST_F(Outline, PulseRestartsAtEachSwapPoint) {
  MakeOutline(0.0001f);
  outline->curve = AnimationCurve::Linear(0, 0, 1, 1);
  Frames(1);
  OutlineController::SwapColor({1, 1, 1, 1});
  Frames(30);
  OutlineController::SwapColor({1, 1, 1, 1});
  Frames(10);
  // Ten frames after the second swap give 0.2; a pulse still running from the first swap would be
  // near 0.8.
  EXPECT_NEAR(outlineMaterial->color().a, 0.2f, 0.021f);
}

}  // namespace
