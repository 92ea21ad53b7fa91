#pragma once
// The real level scene and the real tile templates, on a copy of the assets whose first
// level is rewritten to a given tile list, played headless on a fixed frame time.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/Engine.h"
#include "engine/core/Random.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "game/road/Road.h"
#include "game/vehicle/PlayerController.h"

namespace cwtest {

struct KindLevel : ::testing::Test {
  TempDir assets;
  TempDir data;
  std::unique_ptr<cw::Engine> engine;

  // Loads the level scene with level 0 made of `tiles` (template names under templates/).
  void Load(const std::vector<std::string>& tiles, uint32_t seed = 3) {
    namespace fs = std::filesystem;
    fs::copy(CW_DEFAULT_ASSETS_DIR, assets.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::string list;
    for (const std::string& t : tiles) list += (list.empty() ? "\"" : ", \"") + ("templates/" + t + ".json") + "\"";
    assets.Write("levels/level001.json", R"({"humanCount": 1, "cars": [], "tiles": [)" + list +
                                            R"(], "location": "zones/meadow.json"})");
    // Nothing on the road but the vehicle: no cars placed by hand.
    {
      std::ifstream in(assets.path() / "scenes/level.json");
      std::stringstream text;
      text << in.rdbuf();
      nlohmann::json scene = nlohmann::json::parse(text.str(), nullptr, false, true);
      ASSERT_TRUE(scene.is_object());
      auto& objects = scene["objects"];
      for (size_t i = objects.size(); i-- > 0;)
        if (objects[i].value("name", "") == "HandPlacedCars") objects.erase(i);
      assets.Write("scenes/level.json", scene.dump(2));
    }
    cw::EngineConfig c = TestConfig(assets.path());
    c.frameTime = 1.0f / 60.0f;
    c.dataDir = data.path();
    c.seed = seed;
    engine = std::make_unique<cw::Engine>(c);
    std::string error;
    ASSERT_TRUE(cw::InstallPlatform(*engine, cwtest::Headless(), error)) << error;
    engine->store().SetInt("level", 0);
    ASSERT_TRUE(engine->LoadSceneList(&error)) << error;
    ASSERT_TRUE(engine->LoadSceneNow(0, &error)) << error;
    engine->Frame();  // the road is assembled before the first frame
    ASSERT_TRUE(cw::Road::instance);
    ASSERT_TRUE(cw::PlayerController::instance);
  }
  cw::PlayerController& vehicle() { return *cw::PlayerController::instance; }
  // The component of the level tile at road index `index` (2 is the first level tile).
  template <class T>
  T* Tile(int index) {
    cw::GameObject* o = cw::Road::instance->GetTileByIndex(index);
    return o ? o->GetComponent<T>() : nullptr;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Frame();
  }
  // The joystick input that drives the vehicle along world direction (dx, dz): the
  // steering law reads the stick in the camera's right and forward.
  static cw::Vec2 StickFor(float dx, float dz, float throttle = 1.0f) {
    cw::Camera* cam = cw::Camera::main();
    cw::Vec3 r = cam ? cam->transform().right() : cw::kRight;
    cw::Vec3 f = cam ? cam->transform().forward() : cw::kForward;
    float det = r.x * f.z - f.x * r.z;
    if (std::abs(det) < 1e-6f) return {0, 0};
    cw::Vec2 in((dx * f.z - f.x * dz) / det, (r.x * dz - r.z * dx) / det);
    float len = glm::length(in);
    return len > 1e-6f ? in / len * throttle : cw::Vec2(0);
  }
  // One frame of steering towards `target` on the ground plane, through the joystick's path.
  void SteerTowards(const cw::Vec3& target, float throttle = 1.0f) {
    cw::Vec3 d = target - vehicle().transform().position();
    vehicle().SetInputOverride(true, StickFor(d.x, d.z, throttle));
    engine->Frame();
  }
};

}  // namespace cwtest
