// The trampoline: which bodies it throws and how, and the wobble of its membrane.
#include <cmath>

#include "GameFixture.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/Rigidbody.h"
#include "engine/time/Time.h"
#include "game/road/TrampolineBridge.h"

using namespace cw;

namespace {

struct TrampolineFixture : cwtest::GameFixture {
  TrampolineBridge* tramp = nullptr;
  GameObject* membrane = nullptr;

  void SetUp() override {
    GameFixture::SetUp();
    assets.Write("tramp.json", R"({"name": "Tramp", "components": [
        {"type": "TrampolineBridge", "force": 12, "plane": "Tramp/Membrane", "maxAmplitude": 2,
         "speed": 3.14159265, "fadeSpeed": 1},
        {"type": "BoxCollider", "isTrigger": true, "size": [6, 2, 6], "center": [0, 1, 0]}],
      "children": [{"name": "Membrane", "scale": [3, 4, 0.5]}]})");
    GameObject* tile = Assets::Load<const Template>("tramp.json")->Instantiate(scene());
    tramp = tile->GetComponent<TrampolineBridge>();
    membrane = tramp->plane.Get();
  }
  // A box of its own, outside the trampoline until moved in.
  GameObject* Body(const char* name, bool rigid, bool kinematic, bool trigger = false) {
    GameObject* o = scene().CreateObject(name);
    o->transform().SetPosition({0, 1, -30});
    if (rigid) {
      auto& rb = o->AddComponent<Rigidbody>();
      rb.SetUseGravity(false);
      rb.SetIsKinematic(kinematic);
    }
    o->AddComponent<BoxCollider>().SetIsTrigger(trigger);
    return o;
  }
};

TEST_F(TrampolineFixture, DynamicBodiesDroppingInGetTheThrowSpeedAndStartTheWobble) {
  struct Case {
    const char* name;
    bool rigid, kinematic, trigger;
    Vec3 velocity;
    bool thrown;
  } cases[] = {
      {"a falling body keeps its sideways speed", true, false, false, {1, -5, 2}, true},
      {"a body already rising gets exactly the throw speed", true, false, false, {0, 3, 0}, true},
      {"a body rising faster is slowed to it", true, false, false, {0, 30, -1}, true},
      {"a kinematic body (a falling tile, a carried car) is left alone", true, true, false, {0, 0, 0}, false},
      {"a collider without a body is ignored", false, false, false, {0, 0, 0}, false},  // told directly:
                                                                                          // static pairs never touch
      {"a body's own trigger reaching in has not landed", true, false, true, {0, -2, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tramp->amplitude = 0;
    tramp->hitTime = -1;
    GameObject* o = Body(c.name, c.rigid, c.kinematic, c.trigger);
    Rigidbody* rb = o->GetComponent<Rigidbody>();
    if (rb && !c.kinematic) rb->SetVelocity(c.velocity);
    Frames(1);
    o->transform().SetPosition({0, 1, 0});
    if (!c.rigid) tramp->OnTriggerEnter(*o->GetComponent<Collider>());
    Frames(1);  // one physics step: in, and the trigger reports it after the step
    if (c.thrown) {
      Vec3 v = rb->velocity();
      EXPECT_FLOAT_EQ(v.x, c.velocity.x);
      EXPECT_FLOAT_EQ(v.y, 12);
      EXPECT_FLOAT_EQ(v.z, c.velocity.z);
      EXPECT_GT(tramp->amplitude, 1.9f) << "full amplitude, less one frame's fade";
      EXPECT_NEAR(tramp->hitTime, Time::timeAsDouble(), 0.021);
    } else {
      if (rb) {
        EXPECT_EQ(rb->velocity(), c.velocity);
      }
      EXPECT_EQ(tramp->amplitude, 0);
      EXPECT_EQ(tramp->hitTime, -1);
    }
    scene().DestroyImmediate(o);
  }
}

TEST_F(TrampolineFixture, TheMembraneWobblesAlongItsZScaleAndFadesToRest) {
  GameObject* body = Body("body", true, false);
  Frames(2);
  tramp->OnTriggerEnter(*body->GetComponent<Collider>());  // a hit now, at a frame's time
  // Quarter-second frames: |sin(pi t)| is 0.7071, 1, 0.7071, 0, ... and the amplitude, 2 at
  // the hit, loses 1 per second after each frame has used it.
  struct Row {
    float scaleZ;     // the membrane's z scale, 0.5 at rest
    float amplitude;  // after the frame
  } rows[] = {
      {0.5f * (1 + 0.70711f * 2.00f), 1.75f}, {0.5f * (1 + 1.00000f * 1.75f), 1.50f},
      {0.5f * (1 + 0.70711f * 1.50f), 1.25f}, {0.5f, 1.00f},
      {0.5f * (1 + 0.70711f * 1.00f), 0.75f}, {0.5f * (1 + 1.00000f * 0.75f), 0.50f},
      {0.5f * (1 + 0.70711f * 0.50f), 0.25f}, {0.5f, 0.00f},
      {0.5f, 0.00f},  // at rest: never below 0
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i + 1) + " after the hit");
    engine->Frame(0.25f);
    EXPECT_NEAR(membrane->transform().localScale().z, rows[i].scaleZ, 1e-4);
    EXPECT_FLOAT_EQ(membrane->transform().localScale().x, 3) << "only z wobbles";
    EXPECT_FLOAT_EQ(membrane->transform().localScale().y, 4);
    EXPECT_NEAR(tramp->amplitude, rows[i].amplitude, 1e-5);
  }
  // Two hits within the fade: the second restarts at full amplitude and phase 0.
  tramp->OnTriggerEnter(*body->GetComponent<Collider>());
  engine->Frame(0.25f);
  engine->Frame(0.25f);
  tramp->OnTriggerEnter(*body->GetComponent<Collider>());
  engine->Frame(0.25f);
  EXPECT_NEAR(membrane->transform().localScale().z, rows[0].scaleZ, 1e-4);
  EXPECT_NEAR(tramp->amplitude, rows[0].amplitude, 1e-5);
}

}  // namespace
