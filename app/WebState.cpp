// The page's window onto the running game, for its tests and tools: the state the headless
// runner's closing line reports, as JSON, read at any moment (window.crumbleway.state()).
#include <emscripten/emscripten.h>

#include <string>

#include "app/RunStats.h"
#include "engine/Engine.h"
#include "engine/audio/Audio.h"
#include "engine/data/Codec.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "engine/ui/Joystick.h"
#include "game/hud/Sticker.h"
#include "game/hud/UICounter.h"
#include "game/level/LevelManager.h"
#include "game/level/MainMenu.h"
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
