// Friction and bounce combine modes: the pure rule, and what real contacts do with it.
#include <cmath>
#include <memory>

#include "PhysicsFixture.h"

using namespace cw;
using Mode = PhysicsMaterialCombine;

namespace {

// One pair of materials, each with its own mode for friction and for bounce, followed by the two
// values expected of the pair.
struct CombineCase {
  float frictionA;
  Mode frictionModeA;
  float frictionB;
  Mode frictionModeB;
  float bounceA;
  Mode bounceModeA;
  float bounceB;
  Mode bounceModeB;
  float friction;
  float bounce;
};

TEST(PhysicsMaterialCombine, HigherPriorityModeOfThePairDecides) {
  // Together the rows fix the order Average, Minimum, Multiply, Maximum, the later one deciding.
  // In the fourth, Multiply beats Minimum for friction: 0.5 * 0.4 = 0.2, where the minimum would
  // be 0.4. In the fifth, Maximum beats Multiply and gives 0.5, not 0.2.
  const CombineCase cases[] = {
      {0.6f, Mode::Average, 0.2f, Mode::Average, 0.0f, Mode::Average, 1.0f, Mode::Average, 0.4f, 0.5f},
      {0.0f, Mode::Minimum, 0.6f, Mode::Average, 1.0f, Mode::Maximum, 0.0f, Mode::Average, 0.0f, 1.0f},
      {10.f, Mode::Minimum, 0.6f, Mode::Average, 0.2f, Mode::Average, 0.8f, Mode::Minimum, 0.6f, 0.2f},
      {0.5f, Mode::Multiply, 0.4f, Mode::Minimum, 0.5f, Mode::Multiply, 0.5f, Mode::Average, 0.2f, 0.25f},
      {0.5f, Mode::Multiply, 0.4f, Mode::Maximum, 0.3f, Mode::Maximum, 0.5f, Mode::Multiply, 0.5f, 0.5f},
      {0.9f, Mode::Average, 0.1f, Mode::Maximum, 0.0f, Mode::Minimum, 0.4f, Mode::Maximum, 0.9f, 0.4f},
  };
  for (const auto& c : cases) {
    // Dynamic and static friction get the same number, so one expected value serves for both.
    PhysicsMaterial a(c.frictionA, c.frictionA, c.bounceA, c.frictionModeA, c.bounceModeA);
    PhysicsMaterial b(c.frictionB, c.frictionB, c.bounceB, c.frictionModeB, c.bounceModeB);
    for (auto [x, y] : {std::pair{&a, &b}, std::pair{&b, &a}}) {  // order of the pair does not matter
      CombinedContactMaterial m = PhysicsMaterial::CombinePair(*x, *y);
      EXPECT_FLOAT_EQ(m.dynamicFriction, c.friction);
      EXPECT_FLOAT_EQ(m.staticFriction, c.friction);
      EXPECT_FLOAT_EQ(m.bounciness, c.bounce);
    }
  }
  const PhysicsMaterial& d = PhysicsMaterial::Default();
  EXPECT_FLOAT_EQ(d.dynamicFriction, 0.6f);
  EXPECT_FLOAT_EQ(d.bounciness, 0.0f);
  EXPECT_EQ(d.frictionCombine, Mode::Average);
}

struct PhysicsMaterialContact : cwtest::PhysicsFixture {
  // Drops a ball from 3 m onto the ground and returns its highest upward speed after the impact.
  float Rebound(std::shared_ptr<PhysicsMaterial> ball, std::shared_ptr<PhysicsMaterial> ground) {
    Ground()->GetComponent<Collider>()->SetSharedMaterial(std::move(ground));
    // The ball's centre starts at 3.5 and meets the ground at 0.5, hence the fall of 3.
    Rigidbody& rb = Ball("ball", {0, 3.5f, 0});
    rb.SetAngularDrag(0);
    rb.GetComponent<Collider>()->SetSharedMaterial(std::move(ball));
    float best = 0;
    // 60 steps are 1.2 s. The fall takes about 0.78 s, which leaves time for the bounce.
    for (int i = 0; i < 60; ++i) {
      Steps(1);
      // Starts from 0 and ignores the negative speeds of the fall, so a ball that does not bounce
      // returns about 0.
      best = std::max(best, rb.velocity().y);
    }
    return best;
  }
};

TEST_F(PhysicsMaterialContact, BallReboundFollowsTheBounceCombine) {
  // The speed after a free fall of height h is sqrt(2 * g * h), here about 7.67 m/s.
  const float impact = std::sqrt(2 * 9.81f * 3.0f);
  struct Case {
    float ballBounce;
    Mode mode;
    float expected;  // fraction of the impact speed
  };
  // The ball has bounce 1 and the ground 0, so the modes give 1, 0.5 and 0 of the impact speed.
  for (const Case& c : {Case{1.0f, Mode::Maximum, 1.0f}, Case{1.0f, Mode::Average, 0.5f}, Case{1.0f, Mode::Minimum, 0.0f}}) {
    // Rebound adds its own ground and ball, so each case needs an empty scene.
    engine.NewScene();
    float v = Rebound(std::make_shared<PhysicsMaterial>(0.6f, 0.6f, c.ballBounce, Mode::Average, c.mode),
                      std::make_shared<PhysicsMaterial>(0.6f, 0.6f, 0.0f));
    EXPECT_NEAR(v / impact, c.expected, 0.08f) << "bounce mode " << int(c.mode);
  }
}

TEST_F(PhysicsMaterialContact, MinimumFrictionAtZeroSlidesAndAChangeActsOnTheRunningContact) {
  Ground();
  Rigidbody& box = DynamicBox("box", {0, 0.5f, 0});
  // Minimum makes the ball park of the ground's friction irrelevant: nothing can be lower than 0,
  // so the pair has no grip.
  auto mat = std::make_shared<PhysicsMaterial>(0.0f, 0.0f, 0.0f, Mode::Minimum);
  box.GetComponent<Collider>()->SetSharedMaterial(mat);
  box.SetAngularDrag(0);
  Steps(10);  // settled, contact established
  box.SetVelocity({3, 0, 0});
  Steps(25);
  EXPECT_NEAR(box.velocity().x, 3.0f, 0.05f) << "no friction with a zero minimum";
  // The material is changed in place through the shared pointer, without setting it on the
  // collider again. Under the default friction of 0.6, 3 m/s is used up in about half a second, or
  // 26 steps, so 40 are enough.
  mat->dynamicFriction = mat->staticFriction = 1.0f;  // the contact persists: it must see the change
  Steps(40);
  EXPECT_NEAR(box.velocity().x, 0.0f, 0.05f);
}

}  // namespace
