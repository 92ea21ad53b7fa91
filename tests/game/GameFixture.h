/*
 * Gives each test an engine of its own, with temporary directories for assets and for saved data.
 * SetUp calls Start, which replaces the engine but keeps both directories, so a test can call it
 * again to restart on the same files. The helpers build objects and templates, step frames and
 * read back the analytics file.
 */
#pragma once
// Scenes for the game's components, built in code on a deterministic engine.
#include <gtest/gtest.h>

#include <fstream>

#include "TestSupport.h"
#include "engine/data/Assets.h"
#include "engine/data/Template.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"

namespace cwtest {

struct GameFixture : ::testing::Test {
  TempDir assets;
  TempDir data;
  std::unique_ptr<cw::Engine> engine;

  void SetUp() override { Start(); }
  void Start() {
    // The old engine is destroyed before the new one is built, so two never exist at once.
    engine.reset();
    cw::EngineConfig c = TestConfig(assets.path());
    c.dataDir = data.path();
    engine = std::make_unique<cw::Engine>(c);
    AddWorldModules(*engine);
  }
  cw::Scene& scene() { return engine->scene(); }

  // Adds T to a new object with `setup` applied before the component is created.
  template <class T, class F>
  T& Make(const std::string& name, F setup, cw::Transform* parent = nullptr) {
    cw::GameObject* o = scene().CreateObject(name, parent);
    // Activation comes last, so whatever the component does on becoming active already sees the
    // fields written by setup.
    o->SetActive(false);
    T& c = o->AddComponent<T>();
    setup(c);
    o->SetActive(true);
    return c;
  }
  std::shared_ptr<const cw::Template> Prefab(const std::string& path, const std::string& json) {
    assets.Write(path, json);
    return cw::Assets::Load<const cw::Template>(path);
  }
  std::vector<nlohmann::json> AnalyticsLines() {
    std::vector<nlohmann::json> out;
    std::ifstream in(engine->dataDir() / "analytics.jsonl");
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Frame();
  }
};

}  // namespace cwtest
