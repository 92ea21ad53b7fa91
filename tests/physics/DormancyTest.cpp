// Colliders far from play: laid asleep they stay out of the physics world until they wake; once in
// it they stay, and a sleeping trigger volume still meets bodies that are awake.
#include "PhysicsFixture.h"

#include "engine/scene/ActivityBands.h"

using namespace cw;
using cwtest::TriggerLog;

namespace {

// Checks which colliders physics queries can find as the awake range moves along z. Placed() makes
// a collider and assigns it to a band by its z, Range() moves the awake stretch and applies it at
// once, and Found() counts what overlaps a small box. The order of Range() and Steps() decides the
// case: a collider asleep before its first step stays out, one that was stepped while awake stays
// in.
struct DormancyTest : cwtest::PhysicsFixture {
  ActivityBands& bands() { return engine.scene().bands(); }
  void Range(float lo, float hi) {
    bands().SetAwakeRange(lo, hi);
    bands().Apply();
  }
  int Found(const Vec3& at) {
    Collider* found[4] = {};
    return Physics::OverlapBox(at, {0.5f, 0.5f, 0.5f}, Quat(1, 0, 0, 0), found, 4);
  }
  BoxCollider& Placed(const char* name, const Vec3& at, bool trigger) {
    BoxCollider& b = Box(name, at, {2, 2, 2});
    b.SetIsTrigger(trigger);
    bands().Assign(b.gameObject(), at.z);
    return b;
  }
};

TEST_F(DormancyTest, LaidAsleepColliderEntersTheWorldWhenItWakes) {
  for (bool trigger : {false, true}) {
    SCOPED_TRACE(trigger ? "trigger volume" : "static box");
    Range(0, 10);
    // Each pass uses its own z, 500 and then 600, so the box left from the first cannot be counted
    // in the second.
    const Vec3 far{0, 0, 500.0f + (trigger ? 100.0f : 0.0f)};
    Placed(trigger ? "far trigger" : "far box", far, trigger);
    Steps(2);
    EXPECT_EQ(Found(far), 0) << "asleep: not in the world";
    Range(far.z - 10, far.z + 10);
    EXPECT_EQ(Found(far), 1) << "woken: in the world before the next query";
  }
}

TEST_F(DormancyTest, ColliderThatFallsAsleepStaysAndItsTriggerStillMeetsAwakeBodies) {
  BoxCollider& box = Placed("box", {0, 0, 200}, false);
  BoxCollider& volume = Placed("volume", {5, 0, 200}, true);
  TriggerLog& log = volume.gameObject().AddComponent<TriggerLog>();
  // These steps bring both colliders into the world while they are awake; the range moves away
  // afterwards.
  Steps(2);
  Range(0, 10);
  ASSERT_TRUE(box.gameObject().dormant());
  ASSERT_TRUE(volume.gameObject().dormant());
  Steps(2);
  EXPECT_EQ(Found({0, 0, 200}), 1) << "the box stays where it was";
  Ball("ball", {5, 4, 200});
  Steps(60);
  EXPECT_EQ(log.Count("enter:ball"), 1) << "an awake body falling through the sleeping volume";
}

}  // namespace
