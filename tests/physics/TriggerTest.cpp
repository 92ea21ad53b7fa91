// Trigger enter and exit per collider pair, including leaving by switching off, destroying or layers;
// a scene's own layer exceptions.
#include "PhysicsFixture.h"
#include "engine/physics/LayerCollisions.h"

using namespace cw;
using cwtest::TriggerLog;

namespace {

// Places one static trigger box, spanning y from 1 to 3 and x and z from -2 to 2, and logs what
// enters and leaves it. Tests add their own objects around it.
struct TriggerTest : cwtest::PhysicsFixture {
  TriggerLog* zoneLog = nullptr;
  BoxCollider* zone = nullptr;

  void SetUp() override {
    zone = &Box("zone", {0, 2, 0}, {4, 2, 4});
    zone->SetIsTrigger(true);
    // Added after the collider is a trigger and before any step, so the log misses nothing.
    zoneLog = &zone->gameObject().AddComponent<TriggerLog>();
  }
};

TEST_F(TriggerTest, BodyPassingThroughEntersOnceAndExitsOnce) {
  Rigidbody& ball = Ball("ball", {0, 6, 0});
  TriggerLog& ballLog = ball.gameObject().AddComponent<TriggerLog>();
  Steps(100);  // falls through the zone and on below it: there is no ground
  EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter:ball", "exit:ball"}));
  // Both sides are told, each with the name of the other object.
  EXPECT_EQ(ballLog.events, (std::vector<std::string>{"enter:zone", "exit:zone"}));
}

TEST_F(TriggerTest, TwoCollidersOfOneBodyGiveTwoEntersAlsoToTheBodyObject) {
  Rigidbody& body = DynamicBox("car", {0, 6, 0});
  // Placed in world space: 0.6 below the car's centre, overlapping its lower face. It has no body
  // of its own and falls with the car.
  Box("wheel", {0, 5.4f, 0}, {0.5f, 0.5f, 0.5f}, &body.transform());
  TriggerLog& bodyLog = body.gameObject().AddComponent<TriggerLog>();
  // In these 0.8 seconds the car must fall at least 2.5, from a lower face at 5.5 to the zone's
  // top at 3, for both colliders to be inside.
  Steps(40);
  EXPECT_EQ(zoneLog->Count("enter:car"), 1);
  EXPECT_EQ(zoneLog->Count("enter:wheel"), 1);
  EXPECT_EQ(bodyLog.Count("enter:zone"), 2) << "the body's object hears its child collider too";
}

TEST_F(TriggerTest, SwitchingOffOrDestroyingInsideGivesTheExit) {
  // Each way of leaving is a lambda without captures, which converts to a plain function pointer.
  struct Case {
    const char* what;
    void (*leave)(GameObject&);
  };
  const Case cases[] = {
      {"collider off", [](GameObject& o) { o.GetComponent<Collider>()->SetEnabled(false); }},
      {"object off", [](GameObject& o) { o.SetActive(false); }},
      {"destroyed", [](GameObject& o) { o.scene().DestroyImmediate(&o); }},
  };
  for (const Case& c : cases) {
    // The zone lives through all the cases, so its log starts empty each time. Boxes of earlier
    // cases are switched off or destroyed by then and cannot add events.
    zoneLog->events.clear();
    Rigidbody& rb = DynamicBox("box", {0, 2, 0});
    // Without gravity the box stays inside, so an exit can come only from the call under test.
    rb.SetUseGravity(false);
    Steps(2);
    ASSERT_EQ(zoneLog->events, (std::vector<std::string>{"enter:box"})) << c.what;
    // The last case destroys the object, so rb must not be used after this call.
    c.leave(rb.gameObject());
    // Checked before the next step: the exit has to arrive during the call itself.
    EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter:box", "exit:box"})) << c.what;
    Steps(2);
    // Later steps must not report the same exit again.
    EXPECT_EQ(zoneLog->events.size(), 2u) << c.what;
  }
  zoneLog->events.clear();
  Rigidbody& rb = DynamicBox("box", {0, 2, 0});
  rb.SetUseGravity(false);
  Steps(2);
  zone->SetEnabled(false);  // the trigger itself going away also counts
  EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter:box", "exit:box"}));
}

TEST_F(TriggerTest, SeesKinematicAndStaticCollidersAndLayerChangesEndTheContact) {
  Rigidbody& platform = DynamicBox("platform", {10, 2, 0});
  // A kinematic body ignores gravity and goes where MovePosition sends it.
  platform.SetIsKinematic(true);
  Steps(1);
  for (int i = 1; i <= 10; ++i) {
    // One unit per step from x = 9 to 0. The platform's leading side is at x - 0.5 and the zone
    // ends at 2, so contact begins at x = 2, and the later steps inside must add no second enter.
    platform.MovePosition({10 - float(i), 2, 0});
    Steps(1);
  }
  EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter:platform"}));

  // A trigger carried by a body reports static geometry.
  Box("wall", {0, 10, 0}, {1, 1, 1});
  // Lies wholly inside the wall, and far above the zone, whose log must stay untouched.
  Rigidbody& probe = Ball("probe", {0, 10, 0}, 0.3f);
  probe.SetUseGravity(false);
  probe.GetComponent<Collider>()->SetIsTrigger(true);
  TriggerLog& probeLog = probe.gameObject().AddComponent<TriggerLog>();
  Steps(2);
  EXPECT_EQ(probeLog.Count("enter:wall"), 1);

  Physics::IgnoreLayerCollision(0, 5, true);
  // Set as (0, 5) and read as (5, 0): the pair has no order.
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(5, 0));
  platform.gameObject().SetLayer(5);
  Steps(2);
  // The platform has not moved, so the layer change alone ended the contact.
  EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter:platform", "exit:platform"}));
  Physics::IgnoreLayerCollision(0, 5, false);
  Steps(2);
  // Allowing the pair again counts as a new contact, hence a second enter.
  EXPECT_EQ(zoneLog->Count("enter:platform"), 2);
}

}  // namespace

// A scene's own layer exceptions hold while it is loaded and are undone with it.
TEST(LayerCollisions, SetBySceneDataAndRestoredWhenTheSceneGoes) {
  cwtest::TempDir dir;
  // Scenes are loaded by their place in this list: 0 is a.json, 1 is b.json.
  dir.Write("scenes.json", R"({"scenes": ["a.json", "b.json"]})");
  dir.Write("a.json", R"({"objects": [{"name": "layers", "components": [{"type": "LayerCollisions",
    "ignore": [{"a": 9, "b": 10}, {"a": 3, "b": 4}, {"a": 9, "b": 10}, {"a": 40, "b": 1}]}]}]})");
  dir.Write("b.json", R"({"objects": []})");
  Engine engine(cwtest::TestConfig(dir.path()));
  engine.AddModule(std::make_unique<PhysicsModule>());
  ASSERT_TRUE(engine.LoadSceneList(nullptr));
  Physics::IgnoreLayerCollision(3, 4, true);  // already so before the scene: stays so after it
  cwtest::LogCapture log;
  ASSERT_TRUE(engine.LoadSceneNow(0));
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(10, 9));
  EXPECT_TRUE(log.Contains("layers run from 0 to 31, not 40 and 1")) << "a pair out of range is named, not applied";
  // Loading b.json replaces the first scene, which is when its exceptions are undone.
  ASSERT_TRUE(engine.LoadSceneNow(1));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(9, 10)) << "named twice, still restored to touching";
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(3, 4));
  // 40 modulo 32 is 8, so a layer number that wrapped round instead of being refused would show up
  // here as the pair 1 and 8.
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(1, 8));
}
