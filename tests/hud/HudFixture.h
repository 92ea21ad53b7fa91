#pragma once
// A canvas on a deterministic engine with a store, elements placed by their canvas position,
// and a probe whose operation notes what event lists raise.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/Engine.h"
#include "engine/core/Screen.h"
#include "engine/data/Describe.h"
#include "engine/scene/EventList.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace cwtest {

inline std::vector<std::string>& HudJournal() {
  static std::vector<std::string> j;
  return j;
}

class HudProbe : public cw::Component {
 public:
  void Note(std::string s) { HudJournal().push_back(s); }
  static void Describe(cw::TypeBuilder<HudProbe>& d) { d.Op("Note", &HudProbe::Note); }
};

struct HudFixture : ::testing::Test {
  TempDir data;
  std::unique_ptr<cw::Engine> engine;
  cw::GameObject* canvasObject = nullptr;
  cw::GameObject* probe = nullptr;

  explicit HudFixture(float frameTime = 0.02f) : frameTime_(frameTime) {}
  void SetUp() override {
    HudJournal().clear();
    cw::Screen::SetSize(1080, 1920);  // one screen pixel per canvas pixel
    Start();
  }
  void TearDown() override {
    engine.reset();
    cw::Screen::SetSize(540, 960);
  }
  // A new run of the application on the same saves.
  virtual void Start() {
    engine.reset();
    cw::EngineConfig c = TestConfig();
    c.frameTime = frameTime_;
    c.dataDir = data.path();
    engine = std::make_unique<cw::Engine>(c);
    NewScene();
  }
  void NewScene() {
    engine->NewScene("Level");
    canvasObject = engine->scene().CreateObject("Canvas");
    canvasObject->AddComponent<cw::Canvas>();
    probe = engine->scene().CreateObject("Probe");
    probe->AddComponent<HudProbe>();
  }
  // An element whose pivot sits at `position` in canvas pixels (origin bottom-left); it stays
  // switched off, so its components can be set up before they are created, until Activate.
  cw::RectTransform& Element(const std::string& name, cw::Vec2 position, cw::Vec2 size = {100, 100},
                             cw::GameObject* parent = nullptr) {
    cw::GameObject* o = engine->scene().CreateObject(name, &(parent ? parent : canvasObject)->transform());
    o->SetActive(false);
    auto& r = o->AddComponent<cw::RectTransform>();
    r.anchorMin = r.anchorMax = {0, 0};
    r.sizeDelta = size;
    r.SetAnchoredPosition(position);
    return r;
  }
  static void Activate(cw::Component& c) { c.gameObject().SetActive(true); }
  cw::EventReaction Note(const std::string& what) {
    cw::EventReaction r;
    r.target = probe;
    r.type = cw::Registry::Find("HudProbe");
    r.op = r.type->FindOp("Note");
    r.arg = what;
    return r;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Frame();
  }
  static cw::Vec2 At(const cw::Component& c) {
    const cw::Vec3 p = c.transform().position();
    return {p.x, p.y};
  }

 private:
  float frameTime_;
};

}  // namespace cwtest
