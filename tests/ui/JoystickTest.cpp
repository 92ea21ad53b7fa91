// The on-screen joystick driven by scripted touches: values per drag direction, snapping,
// release, finding and switching it while it is off, and several fingers at once.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/Joystick.h"
#include "tests/ui/UiFixture.h"

using namespace cw;

namespace {

class JoystickFixture : public cwtest::UiFixture {
 protected:
  JoystickFixture() {
    // The lower half of the screen, with a 200 px ring and a knob.
    RectTransform& area = Element("Joystick", {{0, 0}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    ImageOn(area, {1, 1, 1, 0});
    RectTransform& ring =
        Element("Background", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200}}, &area.gameObject());
    RectTransform& knob =
        Element("Handle", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {80, 80}}, &ring.gameObject());
    area.gameObject().SetActive(false);
    joystick = &area.gameObject().AddComponent<Joystick>();
    joystick->background = &ring;
    joystick->handle = &knob;
    area.gameObject().SetActive(true);
    handle = &knob;
    background = &ring;
  }
  // Thumb down at `from`, one frame, then dragged by `offset` (screen = canvas pixels here).
  void Drag(Vec2 from, Vec2 offset) {
    script().Press(from);
    engine.Frame();
    script().Move(from + offset);
    engine.Frame();
  }

  Joystick* joystick;
  RectTransform* handle;
  RectTransform* background;
};

struct DragCase {
  const char* name;
  Vec2 offset;
  bool snapX, snapY;
  Vec2 expected;
};

class JoystickDrag : public JoystickFixture, public ::testing::WithParamInterface<DragCase> {};

TEST_P(JoystickDrag, Values) {
  const DragCase& c = GetParam();
  joystick->snapX = c.snapX;
  joystick->snapY = c.snapY;
  Drag({400, 500}, c.offset);
  EXPECT_NEAR(joystick->Horizontal(), c.expected.x, 1e-4);
  EXPECT_NEAR(joystick->Vertical(), c.expected.y, 1e-4);
  EXPECT_LE(glm::length(joystick->rawInput()), 1.0f + 1e-5f);
  script().Release();
  engine.Frame();
  EXPECT_EQ(joystick->Direction(), Vec2(0, 0));
}

const float kD = std::sqrt(0.5f);
const DragCase kDrags[] = {
    {"Right", {100, 0}, false, false, {1, 0}},
    {"Left", {-100, 0}, false, false, {-1, 0}},
    {"Up", {0, 100}, false, false, {0, 1}},
    {"Down", {0, -100}, false, false, {0, -1}},
    {"HalfwayRight", {50, 0}, false, false, {0.5f, 0}},
    {"BeyondTheRingIsClamped", {300, 0}, false, false, {1, 0}},
    {"Diagonal", {100, 100}, false, false, {kD, kD}},
    {"SnappedDiagonalIsLongerThanOne", {60, 60}, true, true, {1, 1}},
    {"SnappedDownLeft", {-30, -40}, true, true, {-1, -1}},
    {"SnapNearTheXAxis", {100, 20}, true, true, {1, 0}},
    {"SnapOnlyX", {30, 40}, true, false, {1, 0.4f}},
};
INSTANTIATE_TEST_SUITE_P(Joystick, JoystickDrag, ::testing::ValuesIn(kDrags),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(JoystickFixture, RingAppearsAtThePressAndKnobFollowsTheThumb) {
  EXPECT_FALSE(background->gameObject().activeSelf());
  Drag({300, 400}, {50, 0});
  EXPECT_TRUE(background->gameObject().activeSelf());
  EXPECT_EQ(Vec2(background->transform().position()), Vec2(300, 400));
  EXPECT_EQ(Vec2(handle->transform().position()), Vec2(350, 400));
  // The thumb may leave the touch area while dragging; the stick keeps following.
  script().Move({300, 1500});
  engine.Frame();
  EXPECT_NEAR(joystick->Vertical(), 1, 1e-5);
  script().Release();
  engine.Frame();
  EXPECT_FALSE(background->gameObject().activeSelf());
  // A press in the upper half is not the joystick's.
  Drag({300, 1400}, {50, 0});
  EXPECT_FALSE(joystick->pressed());
  EXPECT_EQ(joystick->Direction(), Vec2(0, 0));
}

TEST_F(JoystickFixture, FoundWhileSwitchedOffAndSwitchingOffReleasesIt) {
  Drag({400, 500}, {100, 0});
  joystick->gameObject().SetActive(false);
  EXPECT_EQ(engine.scene().FindObjectOfType<Joystick>(), nullptr);
  Joystick* found = engine.scene().FindObjectOfType<Joystick>(true);
  ASSERT_EQ(found, joystick);
  EXPECT_EQ(found->Direction(), Vec2(0, 0));
  found->gameObject().SetActive(true);
  script().Release();
  engine.Frame();
  Drag({400, 500}, {0, -100});
  EXPECT_NEAR(joystick->Vertical(), -1, 1e-5);
}

}  // namespace

namespace {

TEST_F(JoystickFixture, ArrowKeysStandInForTheThumbOnDesktop) {
  script().KeyDown(cw::Key::RightArrow);
  script().KeyDown(cw::Key::UpArrow);
  engine.Frame();
  EXPECT_NEAR(joystick->Horizontal(), std::sqrt(0.5f), 1e-4);
  EXPECT_NEAR(joystick->Vertical(), std::sqrt(0.5f), 1e-4);
  script().KeyUp(cw::Key::RightArrow);
  script().KeyUp(cw::Key::UpArrow);
  engine.Frame();
  EXPECT_EQ(joystick->Direction(), Vec2(0, 0));
}

// Fingers: 1 is the first down (the primary pointer), 2 the second. The area is the lower half.
TEST_F(JoystickFixture, FirstFingerOnTheAreaHoldsItWhicheverIsThePrimaryPointer) {
  // A finger held on the upper half, then a thumb on the area: the thumb steers.
  script().TouchDown(1, {300, 1400});
  engine.Frame();
  script().TouchDown(2, {400, 500});
  engine.Frame();
  EXPECT_TRUE(joystick->pressed());
  EXPECT_EQ(Vec2(background->transform().position()), Vec2(400, 500));
  script().TouchMove(2, {500, 500});
  script().TouchMove(1, {300, 1200});
  engine.Frame();
  EXPECT_NEAR(joystick->Horizontal(), 1, 1e-5);
  EXPECT_NEAR(joystick->Vertical(), 0, 1e-5);
  // The primary finger lifting elsewhere leaves the thumb holding it.
  script().TouchUp(1, {300, 1200});
  engine.Frame();
  EXPECT_TRUE(joystick->pressed());
  EXPECT_NEAR(joystick->Horizontal(), 1, 1e-5);
  script().TouchUp(2, {500, 500});
  engine.Frame();
  EXPECT_FALSE(joystick->pressed());
  EXPECT_EQ(joystick->Direction(), Vec2(0, 0));
}

TEST_F(JoystickFixture, ASecondFingerOnTheAreaChangesNothing) {
  script().TouchDown(1, {400, 500});
  engine.Frame();
  script().TouchDown(2, {200, 300});
  script().TouchMove(1, {400, 400});
  engine.Frame();
  script().TouchMove(2, {300, 300});
  engine.Frame();
  EXPECT_EQ(Vec2(background->transform().position()), Vec2(400, 500));
  EXPECT_NEAR(joystick->Horizontal(), 0, 1e-5);
  EXPECT_NEAR(joystick->Vertical(), -1, 1e-5);
  // The holder lifts: the stick lets go, and the finger still down does not take it over.
  script().TouchUp(1, {400, 400});
  engine.Frame();
  engine.Frame();
  EXPECT_FALSE(joystick->pressed());
  EXPECT_EQ(joystick->Direction(), Vec2(0, 0));
  // A finger that is not on the area when it comes down never takes it.
  script().TouchUp(2, {300, 300});
  script().TouchDown(3, {300, 1400});
  engine.Frame();
  script().TouchDown(4, {300, 1300});
  engine.Frame();
  EXPECT_FALSE(joystick->pressed());
}

}  // namespace
