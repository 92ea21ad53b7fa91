#pragma once
// A vehicle with hands, a grab point and a scanner, the shared outline pulse and cars
// from a small template, built in code on a deterministic engine (0.02 s frames, one
// physics step each).
#include <string>

#include "GameFixture.h"
#include "app/RunStats.h"
#include "engine/input/Input.h"
#include "engine/input/InputModule.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "game/core/PoolManager.h"
#include "game/vehicle/GrabObject.h"
#include "game/vehicle/OutlineController.h"
#include "game/vehicle/PlayerController.h"
#include "game/vehicle/Scanner.h"

namespace cwtest {

struct GrabFixture : GameFixture {
  cw::PlayerController* vehicle = nullptr;
  cw::Scanner* scanner = nullptr;
  cw::GameObject* joint = nullptr;
  cw::GameObject* grabPoint = nullptr;
  cw::OutlineController* outline = nullptr;
  std::shared_ptr<cw::Material> outlineMaterial;

  // The scanner's volume: 4 wide, 2 high and 4 deep, centred 4 ahead of the vehicle at (0, 0, 0).
  static constexpr cw::Vec3 kScannerCentre{0, 1, 4};
  static constexpr cw::Vec3 kBottom{0, 0.5f, 1.5f}, kTop{0, 1.5f, 1.5f};

  void SetUp() override {
    GameFixture::SetUp();
    engine->AddModule(std::make_unique<cw::InputModule>());
    engine->AddModule(std::make_unique<cw::RunStats>());
    assets.Write("red.json", R"({"shader": "lit", "color": [1, 0, 0, 1]})");
  }

  // Authored as a scene would: some of its settings are private.
  cw::OutlineController& MakeOutline(float swapHalfTime = 0.1f, const std::string& more = "") {
    assets.Write("outline_material.json", R"({"shader": "outline", "transparent": true, "cull": "front"})");
    auto t = Prefab("outline.json", R"({"name": "Outline", "components": [{"type": "OutlineController",
        "pulseMaterial": "outline_material.json", "pulseLength": 1, "_applySpeed": 2, "swapHalfTime": )" +
                                        std::to_string(swapHalfTime) + more + "}]}");
    outline = t->Instantiate(scene())->GetComponent<cw::OutlineController>();
    outlineMaterial = outline->pulseMaterial;
    return *outline;
  }

  // No body of its own: it stays where it is put, and its scanner is a static trigger.
  void MakeVehicle(float minPushMass = 10, float maxPushMass = 30) {
    cw::GameObject* v = scene().CreateObject("Vehicle");
    v->SetActive(false);
    joint = scene().CreateObject("Hands", &v->transform());
    joint->transform().SetLocalPosition(kBottom);
    grabPoint = scene().CreateObject("GrabPoint", &joint->transform());
    cw::GameObject* bottom = scene().CreateObject("Bottom", &v->transform());
    bottom->transform().SetLocalPosition(kBottom);
    cw::GameObject* top = scene().CreateObject("Top", &v->transform());
    top->transform().SetLocalPosition(kTop);
    cw::GameObject* s = scene().CreateObject("Scanner", &v->transform());
    s->transform().SetLocalPosition(kScannerCentre);
    auto& volume = s->AddComponent<cw::BoxCollider>();
    volume.SetSize({4, 2, 4});
    volume.SetIsTrigger(true);
    scanner = &s->AddComponent<cw::Scanner>();
    scanner->point = grabPoint;
    vehicle = &v->AddComponent<cw::PlayerController>();
    vehicle->joint = joint;
    vehicle->bottomPoint = bottom;
    vehicle->topPoint = top;
    vehicle->minPushMass = minPushMass;
    vehicle->maxPushMass = maxPushMass;
    v->SetActive(true);
    engine->Frame();  // the scanner registers itself before its first frame
  }

  // A car template: a body box of `size` standing on its pivot, optionally a second
  // box, a red body renderer and a highlight object.
  std::shared_ptr<const cw::Template> CarTemplate(const std::string& name, cw::Vec3 size = {2, 1, 4},
                                                  cw::Vec3 centre = {0, 0.5f, 0}, bool secondBox = false) {
    auto v = [](cw::Vec3 a) {
      return "[" + std::to_string(a.x) + ", " + std::to_string(a.y) + ", " + std::to_string(a.z) + "]";
    };
    std::string second = secondBox ? R"(, {"name": "Roof", "components": [{"type": "BoxCollider", "size": [1, 0.5, 1], "center": [0, 1.25, 0]}]})" : "";
    return Prefab(name + ".json", R"({"name": ")" + name + R"(", "components": [{"type": "Rigidbody"},
        {"type": "GrabObject", "rendererForHighlightColorization": ")" + name + R"(/Body", "highlight": ")" + name + R"(/Highlight"}],
      "children": [{"name": "Box", "components": [{"type": "BoxCollider", "size": )" + v(size) + R"(, "center": )" + v(centre) + R"(}]},
                   {"name": "Body", "components": [{"type": "MeshFilter", "primitive": "box"}, {"type": "MeshRenderer", "material": "red.json"}]},
                   {"name": "Highlight", "scale": 1.1})" + second + R"(]})");
  }

  // A car from the pool; without gravity it stays where it is put.
  cw::GrabObject& Car(const std::shared_ptr<const cw::Template>& t, cw::Vec3 position, float yaw = 0, bool gravity = false) {
    cw::GameObject* o = cw::PoolManager::Create(*t, position, cw::QuatFromEuler({0, yaw, 0}));
    cw::GrabObject& car = *o->GetComponent<cw::GrabObject>();
    car.myRigidbody()->SetUseGravity(gravity);
    return car;
  }

  cw::GameObject* Ground() {
    cw::GameObject* g = scene().CreateObject("Ground");
    g->transform().SetPosition({0, -0.5f, 0});
    g->AddComponent<cw::BoxCollider>().SetSize({9, 1, 200});
    return g;
  }

  cw::ScriptedInput& input() { return *cw::Input::script(); }
  void Press() { input().Press({100, 100}); }
  void Release() { input().Release({100, 100}); }
};

}  // namespace cwtest
