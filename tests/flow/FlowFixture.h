#pragma once
// Scenes of the level flow built in code: a deterministic engine (0.02 s frames) with scripted
// input, a canvas at the reference resolution (one screen pixel per canvas pixel), a level
// catalogue, counters, and a probe whose operation notes what event lists raise. The scene list
// holds one empty scene, so a level switch has something to load.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/Engine.h"
#include "engine/data/Describe.h"
#include "engine/input/InputModule.h"
#include "engine/platform/Screen.h"
#include "engine/scene/EventList.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/hud/UICounter.h"
#include "game/level/LevelInfo.h"
#include "game/level/LevelManager.h"

namespace cwtest {

inline std::vector<std::string>& FlowJournal() {
  static std::vector<std::string> j;
  return j;
}

class FlowProbe : public cw::Component {
 public:
  void Note(std::string s) { FlowJournal().push_back(s); }
  static void Describe(cw::TypeBuilder<FlowProbe>& d) { d.Op("Note", &FlowProbe::Note); }
};

struct FlowFixture : ::testing::Test {
  TempDir assets;
  TempDir data;
  std::unique_ptr<cw::Engine> engine;
  cw::GameObject* canvasObject = nullptr;
  cw::GameObject* probe = nullptr;

  void SetUp() override {
    cw::Screen::SetSize(1080, 1920);
    assets.Write("scenes/next.json", R"({"objects": []})");
    Start();
  }
  void TearDown() override {
    engine.reset();
    cw::Screen::SetSize(540, 960);
  }
  // A new run of the application, on fresh saves.
  void Start() {
    engine.reset();
    FlowJournal().clear();
    std::filesystem::remove_all(data.path());
    std::filesystem::create_directories(data.path());
    cw::EngineConfig c = TestConfig(assets.path());
    c.dataDir = data.path();
    engine = std::make_unique<cw::Engine>(c);
    engine->AddModule(std::make_unique<cw::InputModule>());
    engine->SetSceneList({"scenes/next.json"});
    engine->NewScene("Level");
    canvasObject = scene().CreateObject("Canvas");
    canvasObject->AddComponent<cw::Canvas>();
    probe = scene().CreateObject("Probe");
    probe->AddComponent<FlowProbe>();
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
  // An element of the canvas whose pivot sits at `position` (canvas pixels from the bottom-left);
  // it stays off, so what is added to it can be set up before it is created, until switched on.
  cw::RectTransform& Element(const std::string& name, cw::Vec2 position, cw::Vec2 size = {100, 100},
                             cw::GameObject* parent = nullptr) {
    cw::GameObject* o = scene().CreateObject(name, &(parent ? parent : canvasObject)->transform());
    o->SetActive(false);
    auto& r = o->AddComponent<cw::RectTransform>();
    r.anchorMin = r.anchorMax = {0, 0};
    r.sizeDelta = size;
    r.SetAnchoredPosition(position);
    return r;
  }
  static void On(cw::Component& c) { c.gameObject().SetActive(true); }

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
  cw::EventReaction Note(const std::string& what) {
    cw::EventReaction r;
    r.target = probe;
    r.type = cw::Registry::Find("FlowProbe");
    r.op = r.type->FindOp("Note");
    r.arg = what;
    return r;
  }
  int Noted(const std::string& what) const {
    return static_cast<int>(std::count(FlowJournal().begin(), FlowJournal().end(), what));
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
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Frame();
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
