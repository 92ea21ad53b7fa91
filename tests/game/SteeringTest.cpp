// The vehicle's steering law, one physics step at a time.
#include "GameFixture.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/vehicle/PlayerController.h"

using namespace cw;

namespace {

struct SteeringCase {
  const char* name;
  float yaw;        // the vehicle's heading, degrees
  bool forced;
  Vec2 input;
  float friction;   // set through SetFriction
  Vec3 startVelocity;
  Vec3 velocity;    // expected after one step
  float yawRate;    // expected angular velocity about y, rad/s
  float wheelYaw;   // expected local yaw of the wheel, degrees
};

constexpr float kSpeed = 10, kAngular = 0.01f;

class Steering : public cwtest::GameFixture, public ::testing::WithParamInterface<SteeringCase> {};

TEST_P(Steering, OneStep) {
  const SteeringCase& c = GetParam();
  GameObject* v = scene().CreateObject("Vehicle");
  GameObject* wheel = scene().CreateObject("Wheel", &v->transform());
  v->SetActive(false);
  v->transform().SetRotation(QuatFromEuler({0, c.yaw, 0}));
  Rigidbody& rb = v->AddComponent<Rigidbody>();
  rb.SetUseGravity(false);
  rb.SetDrag(0);
  rb.SetAngularDrag(0);
  v->AddComponent<BoxCollider>();
  PlayerController& p = v->AddComponent<PlayerController>();
  p.speed = kSpeed;
  p.angularSpeed = kAngular;
  p.wheels = {wheel};
  v->SetActive(true);
  p.SetForcedMovement(c.forced);
  p.SetInputOverride(true, c.input);
  p.SetFriction(c.friction);
  rb.SetVelocity(c.startVelocity);

  engine->Frame();  // one 0.02 s frame: one physics step after the input is read... next frame uses it
  rb.SetVelocity(c.startVelocity);
  rb.SetAngularVelocity(Vec3(0));
  v->transform().SetRotation(QuatFromEuler({0, c.yaw, 0}));
  engine->Frame();

  EXPECT_NEAR(rb.velocity().x, c.velocity.x, 1e-3) << c.name;
  EXPECT_NEAR(rb.velocity().z, c.velocity.z, 1e-3) << c.name;
  EXPECT_NEAR(rb.angularVelocity().y, c.yawRate, 1e-3) << c.name;
  if (c.wheelYaw >= 0) {
    EXPECT_NEAR(wheel->transform().localEulerAngles().y, c.wheelYaw, 1e-3) << c.name;
  }
}

const float kCos45 = 0.70710678f;

const SteeringCase kSteering[] = {
    {"ForcedAlongZ", 0, true, {0, 0}, 0, {0, 0, 0}, {0, 0, kSpeed}, 0, 90},
    // Facing +x: the error to +z is +90 degrees: no speed ahead, a turn to the left.
    {"ForcedTurnsBackToZ", 90, true, {1, 0}, 0, {0, 0, 0}, {0, 0, 0}, -kAngular * 90, 120},
    {"ZeroInputNoGripStopsDead", 0, false, {0, 0}, 0, {3, 0, 4}, {0, 0, 0}, 0, 90},
    {"ZeroInputWithGripIsLeftToPhysics", 0, false, {0, 0}, 0.6f, {3, 0, 4}, {3, 0, 4}, 0, -1},
    {"StraightBackIs180AndReverses", 0, false, {0, -1}, 0, {0, 0, 0}, {0, 0, -kSpeed}, -kAngular * 180, 120},
    // (1, 1) is scaled to length 1 and points 45 degrees to the right: the error is -45.
    {"DiagonalIsScaledToOne", 0, false, {1, 1}, 0, {0, 0, 0}, {0, 0, kSpeed * kCos45}, kAngular * 45, 60},
    {"HalfInputSlowsQuadraticallyInTurn", 0, false, {0, 0.5f}, 0, {0, 0, 0}, {0, 0, kSpeed * 0.5f}, 0, 90},
};

INSTANTIATE_TEST_SUITE_P(Law, Steering, ::testing::ValuesIn(kSteering),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(Steering, HeadingErrorSignConvention) {
  EXPECT_FLOAT_EQ(PlayerController::HeadingError({0, 0, 1}, {1, 0, 0}), 90);
  EXPECT_FLOAT_EQ(PlayerController::HeadingError({1, 0, 0}, {0, 0, 1}), -90);
  EXPECT_FLOAT_EQ(PlayerController::HeadingError({0, 0, -1}, {0, 0, 1}), 180);
}

}  // namespace
