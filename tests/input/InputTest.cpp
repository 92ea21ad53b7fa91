// The input state machine and the scripted source that tests and the autopilot drive.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/InputModule.h"
#include "engine/input/InputState.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Platform.h"
#include "tests/TestSupport.h"

namespace cw {
namespace {

// Feeds one frame of scripted events to a state.
void Frame(InputState& s, ScriptedInput& script) {
  // Draining empties the script, so a call with no new input hands the state an empty frame. The
  // tests use that to see one-frame answers clear while held buttons and keys stay.
  std::vector<InputEvent> events;
  script.Drain(events);
  s.BeginFrame(events);
}

// down and up are true just in the frame of the change; held is how things stand once all the
// frame's events are in.
struct PointerExpect {
  bool down, up, held;
};

void ExpectPointer(const InputState& s, PointerExpect e) {
  EXPECT_EQ(s.GetMouseButtonDown(0), e.down);
  EXPECT_EQ(s.GetMouseButtonUp(0), e.up);
  EXPECT_EQ(s.GetMouseButton(0), e.held);
}

TEST(InputState, PressAndReleaseInOneFrameAreBothSeen) {
  InputState s;
  ScriptedInput script;
  script.Press({10, 20});
  // Without a position the release happens where the pointer already is, so the position stays at
  // (10, 20).
  script.Release();
  Frame(s, script);
  ExpectPointer(s, {true, true, false});
  EXPECT_EQ(s.mousePosition(), Vec2(10, 20));
  // No events this time: both edges must be gone after one frame.
  Frame(s, script);
  ExpectPointer(s, {false, false, false});
}

TEST(InputState, PointerStatesAcrossFrames) {
  InputState s;
  ScriptedInput script;
  script.Press({1, 2});
  Frame(s, script);
  ExpectPointer(s, {true, false, true});
  // Moving while pressed changes the position but must not count as a second press.
  script.Move({5, 6});
  Frame(s, script);
  ExpectPointer(s, {false, false, true});
  EXPECT_EQ(s.mousePosition(), Vec2(5, 6));
  script.Release();
  Frame(s, script);
  ExpectPointer(s, {false, true, false});
  EXPECT_EQ(s.mousePosition(), Vec2(5, 6));  // released where it last was
  // A release without a press is not a release.
  script.Release({0, 0});
  Frame(s, script);
  ExpectPointer(s, {false, false, false});
  // Other buttons do not touch the primary one.
  script.Push(InputEvent::PointerDown({3, 3}, 1));
  Frame(s, script);
  EXPECT_TRUE(s.GetMouseButtonDown(1));
  ExpectPointer(s, {false, false, false});
  // A button that has had no event reads as not pressed.
  EXPECT_FALSE(s.GetMouseButtonDown(7));
}

TEST(InputState, KeysPressedThisFrame) {
  InputState s;
  ScriptedInput script;
  script.Key(Key::Space);  // down and up together
  Frame(s, script);
  EXPECT_TRUE(s.GetKeyDown(Key::Space));
  EXPECT_TRUE(s.GetKeyUp(Key::Space));
  EXPECT_FALSE(s.GetKey(Key::Space));
  script.KeyDown(Key::A);
  Frame(s, script);
  EXPECT_FALSE(s.GetKeyDown(Key::Space));
  EXPECT_TRUE(s.GetKeyDown(Key::A));
  EXPECT_TRUE(s.GetKey(Key::A));
  // The empty frame ends the press edge, while the key stays held because no KeyDown has been
  // matched by a KeyUp.
  Frame(s, script);
  EXPECT_FALSE(s.GetKeyDown(Key::A));
  EXPECT_TRUE(s.GetKey(Key::A));
  EXPECT_EQ(s.keyboardAxis(), Vec2(-1, 0));
  // A is still held from before, so the axis adds up to x = -1 + 1 = 0 and y = 1 from W.
  script.KeyDown(Key::RightArrow);
  script.KeyDown(Key::W);
  Frame(s, script);
  EXPECT_EQ(s.keyboardAxis(), Vec2(0, 1));  // left and right cancel
  EXPECT_EQ(KeyFromName("LeftArrow"), Key::LeftArrow);
  EXPECT_EQ(KeyName(Key::Alpha3), "Alpha3");
}

TEST(InputState, FirstFingerIsThePrimaryPointerAndAllFingersAreListed) {
  InputState s;
  ScriptedInput script;
  // The ids 7 and 9 are not positions in the list: touches() holds fingers in the order they
  // landed, so 7 is at index 0.
  script.TouchDown(7, {100, 100});
  Frame(s, script);
  ExpectPointer(s, {true, false, true});
  ASSERT_EQ(s.touches().size(), 1u);
  EXPECT_EQ(s.touches()[0].phase, TouchPhase::Began);

  script.TouchDown(9, {300, 50});  // a second finger: no second press
  script.TouchMove(7, {110, 90});
  Frame(s, script);
  ExpectPointer(s, {false, false, true});
  ASSERT_EQ(s.touches().size(), 2u);
  EXPECT_EQ(s.touches()[0].phase, TouchPhase::Moved);
  // The delta is counted from the previous frame's place: (110, 90) less (100, 100).
  EXPECT_EQ(s.touches()[0].deltaPosition, Vec2(10, -10));
  EXPECT_EQ(s.touches()[1].phase, TouchPhase::Began);
  EXPECT_EQ(s.mousePosition(), Vec2(110, 90));

  script.TouchUp(9, {300, 50});  // lifting the second finger leaves the pointer held
  Frame(s, script);
  ExpectPointer(s, {false, false, true});
  // Finger 7 sent no event this frame, so it turns from Moved to Stationary.
  EXPECT_EQ(s.touches()[0].phase, TouchPhase::Stationary);
  // A lifted finger stays listed for the one frame in which it ended, so that its end can be seen.
  EXPECT_EQ(s.touches()[1].phase, TouchPhase::Ended);

  script.TouchUp(7, {120, 80});
  Frame(s, script);
  ExpectPointer(s, {false, true, false});
  // Finger 9 has dropped out by now; the one entry left is finger 7 in its own last frame.
  ASSERT_EQ(s.touches().size(), 1u);
  Frame(s, script);
  EXPECT_TRUE(s.touches().empty());
}

TEST(Input, StaticAccessorsReadTheRunningEnginesScript) {
  EXPECT_FALSE(Input::GetMouseButtonDown(0));  // no engine: idle
  Engine engine(cwtest::TestConfig());
  std::string error;
  ASSERT_TRUE(InstallPlatform(engine, cwtest::Headless(), error)) << error;
  ASSERT_NE(Input::script(), nullptr);
  // Scripted events wait in the queue until the next engine frame. A tap puts press and release
  // into that same frame, so both edges are seen together.
  Input::script()->Tap({200, 400});
  Input::script()->Key(Key::Escape);
  engine.Frame();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
  EXPECT_EQ(Input::mousePosition(), Vec2(200, 400));
  engine.Frame();
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
}

}  // namespace
}  // namespace cw
