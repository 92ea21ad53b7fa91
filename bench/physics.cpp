// One physics step of a road of 20 static 16 × 16 tiles with 50 car-sized boxes settling on it:
// through our components, and the same world built directly on Bullet.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace {

// The same scene is built twice, once from engine components and once from plain Bullet objects,
// so the gap between the two timings is what the engine's layer adds. Both take their starting
// poses from CarStart and CarTilt, and both run through StepWithDrops, which calls the drop and
// step it is given. Tile layout, car size, density and time step match, and a change to one side
// must be made on the other for the comparison to hold.
constexpr int kTiles = 20;
constexpr int kCars = 50;
constexpr float kDt = 0.02f;
constexpr int kStepsPerDrop = 100;  // cars are dropped again every two seconds, so they keep settling
const cw::Vec3 kCarSize{2.0f, 1.5f, 4.0f};

// Three lanes, five heights and 6 units between cars: car 7 starts at x = 0, y = 2.3, z = 45. The
// last, car 49, is at z = 297, still over the road, which ends at 320.
cw::Vec3 CarStart(int i) { return {float(i % 3 - 1) * 4.0f, 1.5f + float(i % 5) * 0.4f, 3.0f + float(i) * 6.0f}; }
// Tilts come from the index, not from random numbers, so both worlds and every drop get the same
// poses. Car 10 gets the angles 12, 10 and 10.
cw::Quat CarTilt(int i) { return cw::QuatFromEuler({float(i % 7) * 4.0f, float(i * 37 % 360), float(i % 4) * 5.0f}); }

// Times single steps; every kStepsPerDrop steps the cars are dropped again, untimed, so
// both worlds keep settling instead of sleeping.
template <class Drop, class Step>
void StepWithDrops(benchmark::State& state, Drop& drop, Step step) {
  drop();
  int n = 0;
  for (auto _ : state) {
    // n is raised before the test, so the first repeat drop comes just before step 100.
    if (++n % kStepsPerDrop == 0) {
      state.PauseTiming();
      drop();
      state.ResumeTiming();
    }
    step();
  }
}

void RoadStepComponents(benchmark::State& state) {
  cw::EngineConfig config;
  config.deterministic = true;
  cw::Engine engine(config);
  engine.AddModule(std::make_unique<cw::PhysicsModule>());
  cw::Physics::SetAutoSimulation(false);
  cw::Scene& scene = engine.scene();
  for (int t = 0; t < kTiles; ++t) {
    cw::GameObject* tile = scene.CreateObject("tile");
    // A centre at -0.5 and a height of 1 put the top at y = 0; tile 0 covers z from 0 to 16 and
    // the next starts where it ends.
    tile->transform().SetPosition({0, -0.5f, 8.0f + 16.0f * float(t)});
    tile->AddComponent<cw::BoxCollider>().SetSize({16, 1, 16});
  }
  std::vector<cw::Rigidbody*> cars;
  for (int i = 0; i < kCars; ++i) {
    cw::GameObject* car = scene.CreateObject("car");
    car->AddComponent<cw::BoxCollider>().SetSize(kCarSize);
    cw::Rigidbody& rb = car->AddComponent<cw::Rigidbody>();
    rb.SetDensity(1.25f);
    cars.push_back(&rb);
  }
  auto drop = [&] {
    for (int i = 0; i < kCars; ++i) {
      cars[size_t(i)]->transform().SetPositionAndRotation(CarStart(i), CarTilt(i));
      // Speed left from the last fall would otherwise carry over into the new drop.
      cars[size_t(i)]->SetVelocity({0, 0, 0});
      cars[size_t(i)]->SetAngularVelocity({0, 0, 0});
    }
  };
  StepWithDrops(state, drop, [] { cw::Physics::Simulate(kDt); });
}

void RoadStepRawBullet(benchmark::State& state) {
  // The world keeps pointers to these four objects, so they are declared before it and destroyed
  // after it.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity(btVector3(0, -9.81f, 0));
  // Solving constraints in a fixed order and, below, sorting the overlapping pairs keep the steps
  // repeatable.
  world.getSolverInfo().m_solverMode &= ~SOLVER_RANDMIZE_ORDER;
  world.getDispatchInfo().m_deterministicOverlappingPairs = true;
  // Bullet takes half extents, so this is the 16 x 1 x 16 tile.
  btBoxShape tileShape(btVector3(8, 0.5f, 8));
  btBoxShape carShape(btVector3(kCarSize.x, kCarSize.y, kCarSize.z) * 0.5f);
  std::vector<std::unique_ptr<btCollisionObject>> tiles;
  for (int t = 0; t < kTiles; ++t) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(&tileShape);
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 8.0f + 16.0f * float(t))));
    world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                             btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    tiles.push_back(std::move(o));
  }
  // The volume is 2 x 1.5 x 4 = 12, which gives a mass of 15.
  const btScalar mass = 1.25f * kCarSize.x * kCarSize.y * kCarSize.z;
  btVector3 inertia;
  carShape.calculateLocalInertia(mass, inertia);
  std::vector<std::unique_ptr<btRigidBody>> cars;
  for (int i = 0; i < kCars; ++i) {
    btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, &carShape, inertia);
    ci.m_friction = 0.6f;
    ci.m_linearSleepingThreshold = 0.1f;
    ci.m_angularSleepingThreshold = 0.15f;
    cars.push_back(std::make_unique<btRigidBody>(ci));
    world.addRigidBody(cars.back().get());
  }
  auto drop = [&] {
    for (int i = 0; i < kCars; ++i) {
      cw::Vec3 p = CarStart(i);
      cw::Quat q = CarTilt(i);
      btTransform pose(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
      btRigidBody& b = *cars[size_t(i)];
      b.setWorldTransform(pose);
      // Bullet keeps this pose apart from the world transform, so it must be moved too or it would
      // still hold the place before the drop.
      b.setInterpolationWorldTransform(pose);
      b.setLinearVelocity(btVector3(0, 0, 0));
      b.setAngularVelocity(btVector3(0, 0, 0));
      // A car that has fallen asleep is not woken by a new pose alone.
      b.activate(true);
    }
  };
  // With zero substeps Bullet advances by exactly the time given, one internal step per call, and
  // carries no remainder over.
  StepWithDrops(state, drop, [&] { world.stepSimulation(kDt, 0, kDt); });
  // The bodies and tiles are freed before the world, as they are declared after it, so they must
  // be taken out first or it would hold dangling pointers.
  for (auto& c : cars) world.removeRigidBody(c.get());
  for (auto& t : tiles) world.removeCollisionObject(t.get());
}

BENCHMARK(RoadStepComponents)->Unit(benchmark::kMicrosecond);
BENCHMARK(RoadStepRawBullet)->Unit(benchmark::kMicrosecond);

}  // namespace
