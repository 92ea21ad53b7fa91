/*
 * Builds an engine, sets the global screen size, then adds input and canvas modules and one canvas
 * object, under which tests hang laid-out rectangles and images. The engine lives and dies with
 * the object, but the screen belongs to the whole process, so the destructor has to put it back.
 * The gtest class inherits the scene, so test bodies call the helpers directly.
 */
#pragma once
// A canvas on a screen of a chosen size, with scripted input, and helpers to add elements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/Screen.h"
#include "engine/input/InputModule.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasModule.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/TestSupport.h"

namespace cwtest {

struct Box {
  cw::Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f};
  cw::Vec2 position{0, 0}, size{100, 100};
};

class UiScene {
 public:
  explicit UiScene(int width = 1080, int height = 1920) : engine(TestConfig()) {
    cw::Screen::SetSize(width, height);
    engine.AddModule(std::make_unique<cw::InputModule>());
    cw::CanvasModule::Get(engine);
    canvasObject = engine.scene().CreateObject("Canvas");
    canvas = &canvasObject->AddComponent<cw::Canvas>();
  }
  // The size returns to 540 by 960 and the insets to zero, whatever they were before construction,
  // so that a later test does not start with this one's screen.
  ~UiScene() {
    cw::Screen::SetSize(540, 960);
    cw::Screen::SetSafeInsets(0, 0, 0, 0);
  }
  UiScene(const UiScene&) = delete;
  UiScene& operator=(const UiScene&) = delete;

  // A null parent means the canvas object. Layout comes last so that it works from the whole box
  // and the caller gets a placed rectangle before a frame has run.
  cw::RectTransform& Element(const std::string& name, const Box& b, cw::GameObject* parent = nullptr) {
    cw::GameObject* o = engine.scene().CreateObject(name, &(parent ? parent : canvasObject)->transform());
    auto& r = o->AddComponent<cw::RectTransform>();
    r.anchorMin = b.anchorMin;
    r.anchorMax = b.anchorMax;
    r.pivot = b.pivot;
    r.sizeDelta = b.size;
    r.SetAnchoredPosition(b.position);
    r.Layout();
    return r;
  }
  cw::Image& ImageOn(cw::RectTransform& r, cw::Color c = {1, 1, 1, 1}) {
    auto& im = r.gameObject().AddComponent<cw::Image>();
    im.color = c;
    return im;
  }
  cw::ScriptedInput& script() { return engine.GetModule<cw::InputModule>()->script(); }
  cw::CanvasModule& module() { return cw::CanvasModule::Get(engine); }

  cw::Engine engine;
  cw::GameObject* canvasObject;
  cw::Canvas* canvas;
};

class UiFixture : public ::testing::Test, public UiScene {
 protected:
  explicit UiFixture(int width = 1080, int height = 1920) : UiScene(width, height) {}
};

}  // namespace cwtest
