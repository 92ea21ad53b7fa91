// Bodies under the world step: carrying by kinematic motion, sleeping, stepping by hand, teleports,
// moving static geometry and scene unload.
#include <cmath>

#include "PhysicsFixture.h"

using namespace cw;
using cwtest::Name;

namespace {

using BodyTest = cwtest::PhysicsFixture;

TEST_F(BodyTest, KinematicTurntableCarriesARestingBoxRound) {
  // The top of the table is at 0.25 + 0.25 = 0.5, so a unit box rests on it with its centre at y =
  // 1.
  Rigidbody& table = DynamicBox("table", {0, 0.25f, 0}, {8, 0.5f, 8});
  table.SetIsKinematic(true);
  // Friction is all that carries the box. At 2 units from the axis and 45 degrees a second it
  // needs about 1.2 m/s² towards the centre, well within the grip of this material.
  table.GetComponent<Collider>()->SetSharedMaterial(std::make_shared<PhysicsMaterial>(0.8f, 0.8f, 0.0f));
  Rigidbody& box = DynamicBox("box", {2, 1.0f, 0});
  Steps(20);
  const float degPerSecond = 45;
  for (int i = 1; i <= 100; ++i) {  // two seconds: a quarter turn
    // The angle is worked out from the step number, not added up, so no error builds up: 45 * 0.02
    // * 100 = 90 degrees at the end.
    table.MoveRotation(QuatFromEuler({0, degPerSecond * kDt * float(i), 0}));
    Steps(1);
  }
  Vec3 p = box.transform().position();
  // A positive yaw turns +x towards -z: a quarter turn takes the box from (2, 0) to about (0, -2).
  EXPECT_NEAR(p.x, 0.0f, 0.4f);
  EXPECT_NEAR(p.z, -2.0f, 0.4f);
  EXPECT_NEAR(p.y, 1.0f, 0.05f);
  // The table is driven and must hit its angle closely; the box may slip a little, hence its wide
  // tolerance of 0.4.
  EXPECT_NEAR(EulerFromQuat(table.transform().rotation()).y, 90.0f, 0.01f);
}

TEST_F(BodyTest, DrumTurningAboutZRollsARestingBox) {
  GameObject* drumObject = Object("drum", {0, 1, 0});
  auto& cyl = drumObject->AddComponent<CapsuleCollider>();
  // Direction 2 lays the capsule along z, the axis it turns about. Its outline does not change as
  // it turns, so the box can only be moved by friction.
  cyl.SetDirection(2);
  cyl.SetRadius(1);
  cyl.SetHeight(6);
  Rigidbody& drum = drumObject->AddComponent<Rigidbody>();
  drum.SetIsKinematic(true);
  // The top of the drum is at 1 + 1 = 2, and half the box adds 0.25.
  Rigidbody& box = DynamicBox("box", {0, 2.25f, 0}, {0.5f, 0.5f, 0.5f});
  Steps(10);
  for (int i = 1; i <= 25; ++i) {
    // Reaches 30 * 0.02 * 25 = 15 degrees, which moves the drum's surface by about 0.26 units; the
    // box has to follow for more than 0.1 of it.
    drum.MoveRotation(QuatFromEuler({0, 0, 30.0f * kDt * float(i)}));
    Steps(1);
  }
  // A positive turn about +z moves the top of the drum towards -x.
  EXPECT_LT(box.transform().position().x, -0.1f);
}

TEST_F(BodyTest, RestingBodySleepsAndSettingItsVelocityWakesIt) {
  Ground();
  Rigidbody& box = DynamicBox("box", {0, 1, 0});
  int steps = 0;
  // The limit of 200 steps, or 4 seconds, makes a body that never sleeps a failed check instead of
  // an endless loop.
  while (!box.IsSleeping() && steps < 200) {
    Steps(1);
    ++steps;
  }
  EXPECT_TRUE(box.IsSleeping());
  EXPECT_NEAR(box.transform().position().y, 0.5f, 0.02f);
  box.SetVelocity({0, 3, 0});
  EXPECT_FALSE(box.IsSleeping());
  Steps(5);
  // 3 m/s for 0.1 s, less the pull of gravity, lifts the box by about 0.24, from 0.5 to 0.74.
  EXPECT_GT(box.transform().position().y, 0.7f);
}

TEST_F(BodyTest, StepsByHandOnlyAndExactlyOnePerCall) {
  Rigidbody& ball = Ball("ball", {0, 100, 0});
  ball.SetAngularDrag(0);
  engine.RunFrames(10);  // automatic simulation is off
  EXPECT_EQ(ball.transform().position().y, 100.0f);
  for (int n = 1; n <= 5; ++n) {
    Physics::Simulate(kDt);
    // Each step adds -9.81 * 0.02 = -0.196 m/s, so a call that stepped twice or not at all shows
    // at once.
    EXPECT_NEAR(ball.velocity().y, -9.81f * kDt * float(n), 1e-4f);
  }
  Physics::SetAutoSimulation(true);
  engine.RunFrames(5);  // one fixed step per 0.02 s frame
  // Five steps by hand and five by frames make ten.
  EXPECT_NEAR(ball.velocity().y, -9.81f * kDt * 10.0f, 1e-3f);
}

TEST_F(BodyTest, IdenticalInputsGiveIdenticalResults) {
  auto run = [this] {
    // Both runs start from an empty scene, so nothing of the first can touch the second.
    engine.NewScene();
    Ground();
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 6; ++i) {
      // Each unit box starts 1.1 above the last, so none overlap, and is shifted and tilted so
      // that the pile topples and makes many contacts.
      Rigidbody& b = DynamicBox(Name("b", i), {0.3f * float(i), 1.0f + 1.1f * float(i), 0.2f * float(i)});
      b.transform().SetRotation(QuatFromEuler({10.0f * float(i), 20, 0}));
      bodies.push_back(&b);
    }
    Steps(120);
    // Positions are copied out because the bodies go with their scene. They are then compared
    // exactly, without a tolerance.
    std::vector<Vec3> poses;
    for (Rigidbody* b : bodies) poses.push_back(b->transform().position());
    return poses;
  };
  EXPECT_EQ(run(), run());
}

TEST_F(BodyTest, TransformSetByCodeTeleportsAndWakes) {
  Ground();
  Rigidbody& box = DynamicBox("box", {0, 0.5f, 0});
  Steps(60);
  // The box must be asleep first, or the check for waking would prove nothing.
  ASSERT_TRUE(box.IsSleeping());
  box.transform().SetPosition({5, 3, 0});
  Steps(1);
  EXPECT_FALSE(box.IsSleeping());
  EXPECT_NEAR(box.transform().position().x, 5.0f, 1e-4f);
  EXPECT_LT(box.transform().position().y, 3.0f);
}

TEST_F(BodyTest, ShrinkingStaticGroundDropsWhatRestsOnItsVanishingPart) {
  // A 16-long ground whose rear edge sweeps forward, as a crumbling bridge tile does.
  GameObject* tile = Object("tile", {0, 0, 0});
  BoxCollider& ground = Box("ground", {0, -0.5f, 0}, {4, 1, 16}, &tile->transform());
  Rigidbody& rear = DynamicBox("rear", {0, 0.5f, -6});
  Rigidbody& front = DynamicBox("front", {0, 0.5f, 6});
  Steps(60);
  // The rear box sleeps before the ground moves, so changing a static collider has to wake what
  // rests on it.
  ASSERT_TRUE(rear.IsSleeping());
  for (int i = 1; i <= 50; ++i) {
    float p = 0.5f * float(i) / 50.0f;  // half of the tile disappears
    ground.transform().SetLocalScale({1, 1, 1 - p});
    // The length is 16 * (1 - p) and the centre moves by 8 * p, so the front edge stays at 8 while
    // the rear edge goes to -8 + 16 * p. At p = 0.5 it is at 0, far past the rear box at -6, and
    // the front box at 6 keeps its support.
    ground.transform().SetLocalPosition({0, -0.5f, 8 * p});
    Steps(1);
  }
  Steps(30);
  EXPECT_LT(rear.transform().position().y, -1.0f);
  EXPECT_NEAR(front.transform().position().y, 0.5f, 0.05f);
}

TEST_F(BodyTest, MassFromDensityAndCentreOfMass) {
  Rigidbody& body = DynamicBox("car", {0, 10, 0}, {2, 1, 1});
  body.transform().SetLocalScale({2, 1, 1});  // the box is 4 × 1 × 1
  // The roof's own scale of 0.5 cancels the body's 2, which keeps it 2 × 1 × 1.
  Box("roof", {0, 11, 0}, {2, 1, 1}, &body.transform()).gameObject().transform().SetLocalScale({0.5f, 1, 1});
  body.SetDensity(1.25f);  // volumes 4 and 2
  EXPECT_NEAR(body.mass(), 1.25f * (4 + 2), 1e-4f);
  // The roof's centre is 1 above the body's: (4 * 0 + 2 * 1) / 6 = 1/3.
  EXPECT_NEAR(body.centerOfMass().y, 1.0f / 3.0f, 1e-4f);
  EXPECT_NEAR(body.worldCenterOfMass().y, 10.0f + 1.0f / 3.0f, 1e-4f);
  // With no gravity nothing should move. Writing the centre of mass back as the object's position
  // would show as a jump of 1/3 in y.
  body.SetUseGravity(false);
  Steps(5);
  EXPECT_NEAR(body.transform().position().y, 10.0f, 1e-4f) << "the pose written back keeps the object's frame";
}

TEST_F(BodyTest, SceneUnloadEmptiesTheWorld) {
  Ground();
  DynamicBox("a", {0, 1, 0});
  Box("zone", {0, 1, 0}, {3, 3, 3}).SetIsTrigger(true);
  Steps(3);
  PhysicsModule* m = PhysicsModule::Find();
  // Ground, box and trigger zone each count as a collider, but only the box has a body.
  EXPECT_EQ(m->colliderCount(), 3u);
  EXPECT_EQ(m->bodyCount(), 1u);
  engine.NewScene();
  EXPECT_EQ(m->colliderCount(), 0u);
  EXPECT_EQ(m->bodyCount(), 0u);
  // The emptied world has to take new bodies as well.
  DynamicBox("b", {0, 1, 0});
  Steps(3);
  EXPECT_EQ(m->bodyCount(), 1u);
}

}  // namespace
