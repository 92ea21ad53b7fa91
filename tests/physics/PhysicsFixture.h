/*
 * Builds a fresh engine for each test, adds the physics module to it, and gives the test short
 * helpers for filling the engine's scene. The shape helpers go through one object maker, put a
 * collider on the object, and add a body last where the object should move. Automatic simulation
 * is switched off, so a test places its objects first and then advances time itself in fixed
 * steps. Objects belong to the engine's scene, so the references handed out must not be used after
 * the engine or their object is gone.
 */
#pragma once
// A fresh engine with the physics module, and helpers that build the few objects a case needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace cwtest {

// Records the trigger notifications its object receives, as "enter:<other>" / "exit:<other>".
class TriggerLog : public cw::Component {
 public:
  std::vector<std::string> events;
  void OnTriggerEnter(cw::Collider& other) override { events.push_back("enter:" + other.gameObject().name()); }
  void OnTriggerExit(cw::Collider& other) override { events.push_back("exit:" + other.gameObject().name()); }
  int Count(const std::string& e) const { return int(std::count(events.begin(), events.end(), e)); }
};

// "b" + 3 -> "b3" (spelled out: GCC 12 warns falsely on literal + std::string).
inline std::string Name(const char* prefix, int i) {
  std::string s(prefix);
  s += std::to_string(i);
  return s;
}

struct PhysicsFixture : ::testing::Test {
  cw::Engine engine{TestConfig()};
  static constexpr float kDt = 0.02f;

  PhysicsFixture() {
    engine.AddModule(std::make_unique<cw::PhysicsModule>());
    cw::Physics::SetAutoSimulation(false);
  }

  // The parent is set before the position, and the position is in world space even for a child.
  cw::GameObject* Object(const std::string& name, cw::Vec3 pos, cw::Transform* parent = nullptr) {
    cw::GameObject* o = engine.scene().CreateObject(name, parent);
    o->transform().SetPosition(pos);
    return o;
  }
  cw::BoxCollider& Box(const std::string& name, cw::Vec3 pos, cw::Vec3 size, cw::Transform* parent = nullptr) {
    auto& b = Object(name, pos, parent)->AddComponent<cw::BoxCollider>();
    b.SetSize(size);
    return b;
  }
  // Half of the default height of 1 cancels the -0.5 centre, so the top lies at y = 0. Another
  // height moves it: 2 puts the top at 0.5.
  cw::GameObject* Ground(cw::Vec3 size = {40, 1, 40}) { return &Box("ground", {0, -0.5f, 0}, size).gameObject(); }
  cw::Rigidbody& DynamicBox(const std::string& name, cw::Vec3 pos, cw::Vec3 size = {1, 1, 1}) {
    auto& b = Box(name, pos, size);
    return b.gameObject().AddComponent<cw::Rigidbody>();
  }
  cw::Rigidbody& Ball(const std::string& name, cw::Vec3 pos, float radius = 0.5f) {
    cw::GameObject* o = Object(name, pos);
    o->AddComponent<cw::SphereCollider>().SetRadius(radius);
    return o->AddComponent<cw::Rigidbody>();
  }
  // Fifty steps of 0.02 make one simulated second.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) cw::Physics::Simulate(kDt);
  }
};

}  // namespace cwtest
