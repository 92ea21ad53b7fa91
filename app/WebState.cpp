// The page's window onto the running game, for its tests and tools: the state the headless
// runner's closing line reports, as JSON, read at any moment (window.crumbleway.state()).
#include <emscripten/emscripten.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/RunStats.h"
#include "engine/Engine.h"
#include "engine/audio/Audio.h"
#include "engine/data/Codec.h"
#include "engine/core/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "game/hud/Sticker.h"
#include "game/hud/UICounter.h"
#include "game/level/LevelManager.h"
#include "game/level/MainMenu.h"
#include "game/level/PauseMenu.h"
#include "game/road/Road.h"
#include "game/vehicle/PlayerController.h"

extern "C" EMSCRIPTEN_KEEPALIVE const char* cw_web_state() {
  using namespace cw;
  static std::string text;
  Json out;
  if (!Engine::HasCurrent()) return "null";
  Engine& engine = Engine::Current();
  out["frames"] = engine.time().frameCount;
  out["seconds"] = engine.time().time;
  out["scene"] = engine.scene().name();
  out["scenesLoaded"] = engine.scenesLoaded();
  out["objects"] = engine.scene().objectCount();
  out["level"] = LevelManager::instance ? LevelManager::CurrentLevelID() : -1;
  out["storedLevel"] = engine.store().GetInt("level", 0);
  const RunStats& run = RunStats::Of(engine);
  out["levelsCompleted"] = run.run().completions;
  out["tilesBroken"] = Road::instance ? Road::instance->tilesBroken() : 0;
  out["carsGrabbed"] = run.run().carsGrabbed;
  out["carsThrown"] = run.run().carsThrown;
  out["nuts"] = Sticker::NutCounter() ? Json(Sticker::NutCounter()->Count()) : Json(nullptr);
  out["humans"] = Road::instance ? Road::instance->humansPlaced() : 0;
  out["muted"] = Audio::muted();
  // Play has begun (the start screen took its tap), and the stick takes a thumb.
  out["started"] = MainMenu::instance ? MainMenu::instance->gameStarted() : false;
  out["paused"] = PauseMenu::Paused();
  const Joystick* stick = engine.scene().FindObjectOfType<Joystick>(true);
  out["joystick"] = stick != nullptr && stick->gameObject().activeInHierarchy();
  if (PlayerController* p = PlayerController::instance.Get()) {
    out["vehicle"] = Codec<Vec3>::Write(p->transform().position());
    out["steer"] = Codec<Vec2>::Write(p->input());
    out["forcedMovement"] = p->forcedMovement();
    out["handsUp"] = p->handsUp();
    out["rescued"] = p->humansAdded();
  } else {
    out["vehicle"] = nullptr;
  }
  text = out.dump();
  return text.c_str();
}

// The interface as laid out now, for the page's tests: the screen, its safe area and, for each
// piece hung from the main canvas, whether it spans the screen on each axis and the rectangles
// of its shown pictures and texts (x0, y0, x1, y1), all in screen pixels with y up.
extern "C" EMSCRIPTEN_KEEPALIVE const char* cw_web_layout() {
  using namespace cw;
  static std::string text;
  const Canvas* canvas = Canvas::main();
  if (!canvas) return "null";
  const ScreenRect safe = Screen::safeArea();
  Json out;
  out["screen"] = {Screen::width(), Screen::height()};
  out["safeArea"] = {safe.x, safe.y, safe.width, safe.height};
  Json pieces = Json::array();
  for (Transform* t : canvas->transform().children()) {
    const RectTransform* piece = t->gameObject().GetComponent<RectTransform>();
    if (!piece || !t->gameObject().activeInHierarchy()) continue;
    std::vector<Graphic*> graphics;
    t->gameObject().GetComponentsInChildren(graphics);
    Json rects = Json::array();
    for (const Graphic* g : graphics) {
      const RectTransform* r = g->GetComponent<RectTransform>();
      if (!r || !g->gameObject().activeInHierarchy() || g->color.a <= 0) continue;
      Vec3 c[4];
      r->GetWorldCorners(c);
      const Vec2 a = canvas->CanvasToScreen(Vec2(c[0].x, c[0].y)), b = canvas->CanvasToScreen(Vec2(c[2].x, c[2].y));
      rects.push_back({{"name", g->gameObject().name()}, {"rect", {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)}}});
    }
    pieces.push_back({{"name", t->gameObject().name()},
                      {"spans", {piece->anchorMin.x <= 0 && piece->anchorMax.x >= 1, piece->anchorMin.y <= 0 && piece->anchorMax.y >= 1}},
                      {"graphics", rects}});
  }
  out["pieces"] = pieces;
  text = out.dump();
  return text.c_str();
}
