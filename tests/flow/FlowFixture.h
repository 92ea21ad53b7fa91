#pragma once
// Scenes of the level flow built in code: the HUD's canvas and probe on a deterministic engine
// (0.02 s frames), with scripted input, fresh saves for every run, a level catalogue and
// counters. The scene list holds one empty scene, so a level switch has something to load.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/RunStats.h"
#include "engine/ui/CanvasModule.h"
#include "hud/HudFixture.h"
#include "engine/input/InputModule.h"
#include "game/hud/UICounter.h"
#include "game/level/LevelInfo.h"
#include "game/level/LevelManager.h"

namespace cwtest {

struct FlowFixture : HudFixture {
  TempDir assets;

  void SetUp() override {
    assets.Write("scenes/next.json", R"({"objects": []})");
    HudFixture::SetUp();
  }
  // A new run of the application, on fresh saves.
  void Start() override {
    engine.reset();
    HudJournal().clear();
    std::filesystem::remove_all(data.path());
    std::filesystem::create_directories(data.path());
    cw::EngineConfig c = TestConfig(assets.path());
    c.dataDir = data.path();
    engine = std::make_unique<cw::Engine>(c);
    engine->AddModule(std::make_unique<cw::InputModule>());
    cw::CanvasModule::Get(*engine);
    AddWorldModules(*engine);
    engine->AddModule(std::make_unique<cw::RunStats>());
    engine->SetSceneList({"scenes/next.json"});
    NewScene();
  }
  cw::Scene& scene() { return engine->scene(); }
  cw::ScriptedInput& input() { return engine->GetModule<cw::InputModule>()->script(); }

  // Adds T to a new object (under `parent`) with `setup` applied before it is created.
  template <class T, class F>
  T& Make(const std::string& name, F setup, cw::GameObject* parent = nullptr) {
    cw::GameObject* o = scene().CreateObject(name, parent ? &parent->transform() : nullptr);
    o->SetActive(false);
    T& c = o->AddComponent<T>();
    setup(c);
    o->SetActive(true);
    return c;
  }

  // A catalogue of one level with `humanCount` humans.
  cw::LevelManager& Catalogue(int humanCount) {
    auto level = std::make_shared<cw::LevelInfo>();
    level->humanCount = humanCount;
    return Make<cw::LevelManager>("LevelManager", [&](cw::LevelManager& m) { m.levels = {level}; });
  }
  // A counter without a store key, holding `count`.
  cw::UICounter& Counter(const std::string& name, int count) {
    cw::UICounter& c = Make<cw::UICounter>(name, [](cw::UICounter&) {});
    for (int i = 0; i < count; ++i) c.Add();
    return c;
  }
  int Noted(const std::string& what) const {
    return static_cast<int>(std::count(HudJournal().begin(), HudJournal().end(), what));
  }
  std::vector<nlohmann::json> Analytics(const std::string& event) {
    std::vector<nlohmann::json> out;
    std::ifstream in(engine->dataDir() / "analytics.jsonl");
    for (std::string line; std::getline(in, line);) {
      nlohmann::json j = nlohmann::json::parse(line);
      if (j["event"] == event) out.push_back(j);
    }
    return out;
  }
  // Frames until `done` holds, at most `limit`; how many ran.
  template <class F>
  int FramesUntil(F done, int limit) {
    int n = 0;
    while (!done() && n < limit) {
      engine->Frame();
      ++n;
    }
    return n;
  }
};

}  // namespace cwtest
