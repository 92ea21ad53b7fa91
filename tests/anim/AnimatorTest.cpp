// Animation controllers loaded from data: triggers, clip values, events by name, transitions
// at clip end with float conditions, removal, and data errors naming the file and the place.
#include <gtest/gtest.h>

#include "TestTypes.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/data/Describe.h"
#include "engine/scene/Scene.h"
#include "tests/TestSupport.h"

using namespace cw;

namespace {

// Runs an Animator on an engine that steps 0.02 s frames and reads back what it did: the current
// state, the transforms of the object and its Icon child, and the calls that Pinged records. SetUp
// writes the clip file and makes the engine on a temp folder. Build, which the behaviour tests
// call first, loads a controller and assembles the object around it. The error tests skip Build
// and only load broken controllers, comparing the error text. Pinged has to be registered under
// its own name, because clip events and error cases refer to it by that name.
class Pinged : public Component {
 public:
  int pings = 0;
  float last = 0;
  void Ping() { ++pings; }
  void Note(float v) { last = v; }
  static void Describe(TypeBuilder<Pinged>& d) { d.Op("Ping", &Pinged::Ping).Op("Note", &Pinged::Note); }
};
CW_TEST_COMPONENT(Pinged);

// The path is Idle, then Pop on "play", then Rest when the clip ends. Rest loops every 0.4 s and
// may leave only at a loop end with speed above 0.5, so the default speed of 0 keeps it there.
const char* kController = R"({
  "parameters": [{"name": "play", "type": "trigger"}, {"name": "reset", "type": "trigger"}, {"name": "speed", "type": "float", "default": 0}],
  "states": [
    {"name": "Idle", "transitions": [{"to": "Pop", "trigger": "play"}]},
    {"name": "Pop", "clip": "pop.json", "transitions": [{"to": "Rest", "atEnd": true}]},
    {"name": "Rest", "clip": {"loop": true, "length": 0.4, "curves": [{"path": "Icon", "property": "color.a", "curve": [[0, 1], [0.4, 0]]}]},
     "transitions": [{"to": "Idle", "atEnd": true, "when": {"parameter": "speed", "greater": 0.5}}]}
  ],
  "anyState": [{"to": "Idle", "trigger": "reset"}],
  "defaultState": "Idle"
})";

// Both curves are straight lines, so a test can work out values by hand: y is 100 * t and the
// Icon's x scale is 1 + 2 * t. At 0.52 s that gives 52 and 2.04.
const char* kPop = R"({
  "length": 1,
  "curves": [
    {"property": "localPosition.y", "curve": [[0, 0, 0, 100], [1, 100, 100, 0]]},
    {"path": "Icon", "property": "localScale.x", "curve": [[0, 1, 0, 2], [1, 3, 2, 0]]}
  ],
  "events": [{"time": 0.5, "op": "Ping", "component": "Pinged"}, {"time": 1, "op": "Note", "arg": 2}]
})";

struct AnimatorFixture : ::testing::Test {
  // Declared before the engine, so it is destroyed after it and the folder outlives the engine
  // that reads from it.
  cwtest::TempDir dir;
  std::unique_ptr<Engine> engine;
  GameObject* object = nullptr;
  Pinged* pinged = nullptr;
  Animator* animator = nullptr;

  void SetUp() override {
    dir.Write("pop.json", kPop);
    dir.Write("controller.json", kController);
    engine = std::make_unique<Engine>(cwtest::TestConfig(dir.path()));
    // The tests reuse the same relative file names in different folders, so assets loaded by an
    // earlier test must not answer for this one.
    Assets::Clear();
  }
  void Build(const std::string& controllerJson) {
    dir.Write("c.json", controllerJson);
    Assets::Clear();
    std::string error;
    auto controller = Assets::TryLoad<const AnimatorController>("c.json", &error);
    ASSERT_TRUE(controller) << error;
    object = engine->scene().CreateObject("Sticker");
    // The curves address this child by the path "Icon", so its name has to match the JSON.
    engine->scene().CreateObject("Icon", &object->transform());
    pinged = &object->AddComponent<Pinged>();
    // The object is off while the Animator is added, so the controller is in place before the
    // object is switched on.
    object->SetActive(false);
    animator = &object->AddComponent<Animator>();
    animator->controller = controller;
    object->SetActive(true);
  }
  // A frame is 0.02 s, so n frames advance a clip by n * 0.02 s: 25 frames are 0.5 s.
  void Frames(int n) { engine->RunFrames(n); }
  GameObject& icon() { return object->transform().Find("Icon")->gameObject(); }
};

TEST_F(AnimatorFixture, TriggerPlaysClipWhoseEventCallsOnceAndEndLeadsOn) {
  Build(kController);
  Frames(3);
  EXPECT_EQ(animator->currentState(), "Idle");
  EXPECT_EQ(object->transform().localPosition().y, 0);
  animator->SetTrigger("play");
  Frames(1);  // 0.02 s into the clip
  EXPECT_EQ(animator->currentState(), "Pop");
  // The frame that takes the trigger also advances the new clip: 0.02 s * 100 = 2.
  EXPECT_NEAR(object->transform().localPosition().y, 2, 1e-3);
  Frames(23);  // 0.48 s
  EXPECT_EQ(pinged->pings, 0);
  Frames(2);  // 0.52 s: past the event at 0.5
  EXPECT_EQ(pinged->pings, 1);
  EXPECT_NEAR(icon().transform().localScale().x, 2.04f, 1e-3);
  Frames(23);  // 0.98 s
  EXPECT_EQ(animator->currentState(), "Pop");
  EXPECT_EQ(pinged->last, 0);
  Frames(2);  // past the end: the event at the end, then on to the looping state
  EXPECT_FLOAT_EQ(pinged->last, 2);
  EXPECT_EQ(animator->currentState(), "Rest");
  EXPECT_EQ(pinged->pings, 1) << "the event at 0.5 s ran once";
  // The clip's last value stays, since Rest has no curve for the position.
  EXPECT_FLOAT_EQ(object->transform().localPosition().y, 100);
}

TEST_F(AnimatorFixture, LoopingStateLeavesAtALoopEndOnceTheConditionHoldsAndAnyStateTriggerResets) {
  Build(kController);
  animator->Play("Rest");
  Frames(25);  // five passes of 0.4 s: the condition does not hold
  EXPECT_EQ(animator->currentState(), "Rest");
  animator->SetFloat("speed", 1);
  // 20 frames are 0.4 s, one whole pass, so a loop end falls within them wherever the pass stood.
  Frames(20);
  EXPECT_EQ(animator->currentState(), "Idle");
  animator->SetTrigger("play");
  Frames(5);
  EXPECT_EQ(animator->currentState(), "Pop");
  animator->SetTrigger("reset");
  Frames(1);
  EXPECT_EQ(animator->currentState(), "Idle");
  EXPECT_FALSE(animator->GetTrigger("reset")) << "a taken trigger is consumed";
}

TEST_F(AnimatorFixture, RemovingTheAnimatorStopsTheAnimationWhereItIs) {
  Build(kController);
  animator->SetTrigger("play");
  Frames(10);
  const float y = object->transform().localPosition().y;
  // 10 frames are 0.2 s into the clip, so y is about 20.
  EXPECT_GT(y, 10);
  engine->scene().DestroyImmediate(animator);
  // Another 0.8 s would carry a running clip past its event at 0.5 s, so the zero pings below show
  // that events stopped as well as curves.
  Frames(40);
  EXPECT_EQ(object->transform().localPosition().y, y);
  EXPECT_EQ(pinged->pings, 0);
}

TEST_F(AnimatorFixture, SwitchingOnAgainStartsFromTheDefaultState) {
  Build(kController);
  animator->SetTrigger("play");
  animator->SetFloat("speed", 3);
  Frames(5);
  object->SetActive(false);
  object->SetActive(true);
  EXPECT_EQ(animator->currentState(), "Idle");
  // Parameters go back to their declared defaults along with the state; the default of speed is 0.
  EXPECT_EQ(animator->GetFloat("speed"), 0);
}

struct ErrorCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  const char* text;
  const char* where;
  const char* message;
};

// Takes the fixture for its SetUp: the pop.json that one case names must exist, so that the
// unknown key is what fails.
class ControllerErrors : public AnimatorFixture, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ControllerErrors, NameFilePlaceAndExpectation) {
  dir.Write("bad.json", GetParam().text);
  std::string error;
  EXPECT_FALSE(Assets::TryLoad<const AnimatorController>("bad.json", &error));
  EXPECT_NE(error.find(GetParam().where), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

// Places count from zero, so /states/0/transitions/0/to is the target of the first state's first
// transition.
const ErrorCase kErrors[] = {
    {"UnknownState", R"({"states": [{"name": "A", "transitions": [{"to": "B", "atEnd": true}]}]})",
     "at /states/0/transitions/0/to", "no state \"B\""},
    {"UndeclaredTrigger", R"({"states": [{"name": "A", "transitions": [{"to": "A", "trigger": "go"}]}]})",
     "at /states/0/transitions/0/trigger", "no parameter \"go\""},
    {"UnknownProperty",
     R"({"states": [{"name": "A", "clip": {"curves": [{"property": "colour.a", "curve": [[0, 1]]}]}}]})",
     "at /states/0/clip/curves/0/property", "unknown property \"colour.a\""},
    {"UnknownOperation",
     R"({"states": [{"name": "A", "clip": {"events": [{"time": 0, "op": "Pong", "component": "Pinged"}]}}]})",
     "at /states/0/clip/events/0/op", "Pinged has no operation \"Pong\""},
    {"MissingArgument", R"({"states": [{"name": "A", "clip": {"events": [{"time": 0, "op": "Note"}]}}]})",
     "at /states/0/clip/events/0", "needs an \"arg\" (a float)"},
    {"WrongArgument", R"({"states": [{"name": "A", "clip": {"events": [{"time": 0, "op": "Note", "arg": "x"}]}}]})",
     "at /states/0/clip/events/0/arg", "expected a number"},
    {"MissingClipFile", R"({"states": [{"name": "A", "clip": "none.json"}]})", "at /states/0/clip", "none.json"},
    {"BadKeysInClipFile", R"({"states": [{"name": "A", "clip": "pop.json", "loops": true}]})", "at /states/0/loops",
     "unknown key \"loops\""},
};
INSTANTIATE_TEST_SUITE_P(Animator, ControllerErrors, ::testing::ValuesIn(kErrors),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
