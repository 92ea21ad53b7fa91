// Particle effects: bursts and streams, lifetimes, the finish callback, restarting pooled
// instances, and the camera-facing quads they draw.
#include <gtest/gtest.h>

#include "engine/anim/ParticleEffect.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/Scene.h"
#include "tests/TestSupport.h"

using namespace cw;

namespace {

// Runs particle effects in a deterministic engine and checks particle counts, motion, the finish
// callback and the generated mesh. Effect configures a component on a switched-off object and then
// switches it on, which starts playback; tests advance 0.02 s frames and read the component. The
// finish counter is shared by the effects a test creates.
struct ParticleFixture : ::testing::Test {
  Engine engine{cwtest::TestConfig()};
  int finished = 0;

  // The object stays off until setup has run and the callback is attached, so nothing is emitted
  // with default settings. The 0.5 s lifetime is set first and setup may replace it. The scene
  // owns the returned component.
  ParticleEffect& Effect(const std::function<void(ParticleEffect&)>& setup) {
    GameObject* o = engine.scene().CreateObject("Puff");
    o->SetActive(false);
    auto& e = o->AddComponent<ParticleEffect>();
    e.lifetime = {0.5f, 0.5f};
    setup(e);
    e.Finished.Add(this, [this] { ++finished; });
    o->SetActive(true);
    return e;
  }
};

TEST_F(ParticleFixture, BurstLivesItsLifetimeThenFinishesOnce) {
  ParticleEffect& e = Effect([](ParticleEffect& p) {
    p.burstCount = 12;
    p.duration = 0.1f;
  });
  engine.Frame();
  EXPECT_EQ(e.particleCount(), 12);
  // The 0.1 s duration is long over by now, but the effect finishes with its last particle: alive
  // at 24 frames (0.48 s), gone at 26 (0.52 s).
  engine.RunFrames(23);  // 0.48 s
  EXPECT_EQ(e.particleCount(), 12);
  EXPECT_EQ(finished, 0);
  engine.RunFrames(2);
  EXPECT_EQ(e.particleCount(), 0);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(e.isPlaying());
  engine.RunFrames(10);
  EXPECT_EQ(finished, 1);
}

TEST_F(ParticleFixture, StreamEmitsAtItsRateAndLoopsUntilStopped) {
  ParticleEffect& e = Effect([](ParticleEffect& p) {
    p.burstCount = 0;
    p.rateOverTime = 50;
    p.duration = 0.2f;
    p.loop = true;
    // Longer than the whole test, so no particle dies and the count equals what was emitted: 50
    // per second * 0.2 s = 10 per cycle.
    p.lifetime = {10, 10};
  });
  engine.RunFrames(10);  // 0.2 s: one cycle
  EXPECT_NEAR(e.particleCount(), 10, 1);
  engine.RunFrames(10);
  EXPECT_NEAR(e.particleCount(), 20, 1);
  // Stops emission but not the particles in flight, which keep isPlaying true.
  e.Stop();
  engine.RunFrames(10);
  EXPECT_NEAR(e.particleCount(), 20, 1);
  EXPECT_TRUE(e.isPlaying());
}

TEST_F(ParticleFixture, ParticlesFlyInTheConeFallAndChangeOverLife) {
  ParticleEffect& e = Effect([](ParticleEffect& p) {
    p.burstCount = 50;
    p.coneAngle = 20;
    p.speed = {2, 2};
    p.gravity = 10;
    p.startColor = {1, 0, 0, 1};
    p.endColor = {0, 0, 1, 0};
    p.sizeOverLife = AnimationCurve::Linear(0, 1, 1, 0);
    p.size = {1, 1};
  });
  e.transform().SetPosition({5, 1, 0});
  engine.Frame();
  for (const Particle& p : e.particles()) {
    // The first frame has already taken 10 * 0.02 = 0.2 from the upward velocity; adding it back
    // gives the launch direction. Its y is the cosine of the angle from straight up, so within 20
    // degrees it is at least about 0.94.
    const Vec3 d = glm::normalize(p.velocity + Vec3(0, 10 * 0.02f, 0));
    EXPECT_GE(d.y, std::cos(glm::radians(20.0f)) - 1e-4f);
  }
  engine.RunFrames(12);  // about half of the 0.5 s life
  const Particle& p = e.particles().front();
  // After 13 frames gravity has taken about 2.6 from a launch speed of at most 2, well below this
  // bound of about -0.12.
  EXPECT_LT(p.velocity.y, 2 * std::cos(glm::radians(20.0f)) - 10 * 0.2f);
  // Alpha and size both fall linearly from 1 to 0 over the life: at age 0.25 each is 0.5.
  EXPECT_NEAR(e.ColorOf(p).a, 1 - p.age / 0.5f, 1e-4);
  EXPECT_NEAR(e.SizeOf(p), 1 - p.age / 0.5f, 1e-4);
}

TEST_F(ParticleFixture, PooledInstanceRestartsWhenSwitchedOnAgainAndCanSwitchItselfOff) {
  ParticleEffect& e = Effect([](ParticleEffect& p) {
    p.burstCount = 5;
    p.duration = 0.1f;
    p.stopAction = ParticleStopAction::Disable;
  });
  engine.RunFrames(30);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(e.gameObject().activeSelf());
  e.gameObject().SetActive(true);
  EXPECT_TRUE(e.isPlaying());
  engine.Frame();
  EXPECT_EQ(e.particleCount(), 5);
  // Five particles are flying here, so without clearing the next burst would make ten.
  e.Restart();
  engine.Frame();
  EXPECT_EQ(e.particleCount(), 5) << "Restart clears what was flying";
}

TEST_F(ParticleFixture, DrawsOneCameraFacingQuadPerParticle) {
  GameObject* cam = engine.scene().CreateObject("Camera");
  cam->transform().SetPosition({0, 0, -10});
  cam->AddComponent<Camera>();
  ParticleEffect& e = Effect([](ParticleEffect& p) {
    p.burstCount = 3;
    p.speed = {0, 0};
    p.size = {2, 2};
  });
  engine.Frame();
  const Mesh& mesh = *e.GetComponent<MeshFilter>()->sharedMesh();
  // Four vertices and two triangles per particle. An assertion, because the loop below reads the
  // first four vertices as one quad.
  ASSERT_EQ(mesh.vertexCount(), 12);
  EXPECT_EQ(mesh.triangleCount(), 6);
  // Facing a camera that looks along +z, a quad spans x and y, 2 across.
  Vec3 mn(1e9f), mx(-1e9f);
  for (int i = 0; i < 4; ++i) {
    mn = glm::min(mn, mesh.vertices()[static_cast<size_t>(i)]);
    mx = glm::max(mx, mesh.vertices()[static_cast<size_t>(i)]);
  }
  EXPECT_NEAR(mx.x - mn.x, 2, 1e-4);
  EXPECT_NEAR(mx.y - mn.y, 2, 1e-4);
  EXPECT_NEAR(mx.z - mn.z, 0, 1e-4);
}

}  // namespace
