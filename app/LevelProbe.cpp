/*
 * Answers the tools' questions about the running level by looking up the game's current objects on
 * each call, and keeps no state of its own. Where an object is missing, the answer is a default,
 * null, false or nullopt, so the calls also work before a level is up.
 */
#include "app/LevelProbe.h"

#include <limits>

#include "engine/scene/Transform.h"
#include "game/hud/Sticker.h"
#include "game/hud/UICounter.h"
#include "game/level/LevelInfo.h"
#include "game/level/LevelManager.h"
#include "game/level/MainMenu.h"
#include "game/level/MaskController.h"
#include "game/level/ResultsTab.h"
#include "game/road/Road.h"
#include "game/terrain/DaySystem.h"
#include "game/vehicle/PlayerController.h"

namespace cw {

LevelProbe::Figures LevelProbe::Read() {
  Figures f;
  if (Road* r = Road::instance.Get()) {
    f.tilesBroken = r->tilesBroken();
    f.humans = r->humansPlaced();
  }
  if (PlayerController* p = PlayerController::instance.Get()) {
    f.vehicleZ = p->transform().position().z;
    f.rescued = p->humansAdded();
  }
  if (UICounter* nuts = Sticker::NutCounter()) f.nutsWon = nuts->added();
  f.isDay = DaySystem::IsDay();
  return f;
}

int LevelProbe::CurrentLevel() { return LevelManager::instance ? LevelManager::CurrentLevelID() : -1; }

nlohmann::json LevelProbe::Nuts() {
  return Sticker::NutCounter() ? nlohmann::json(Sticker::NutCounter()->Count()) : nlohmann::json(nullptr);
}

bool LevelProbe::IsDay() { return DaySystem::IsDay(); }

// Turns the distance to the front into tiles, then into time at the collapse's speed: 2.5 tiles
// ahead at 2 seconds a tile is a lead of 5 seconds. It is negative once the front has passed the
// vehicle.
std::optional<double> LevelProbe::LeadOverCollapse() {
  Road* road = Road::instance.Get();
  PlayerController* p = PlayerController::instance.Get();
  // The lowest float is the front's position while nothing breaks; used as a distance it would
  // give an enormous lead.
  if (!road || !p || road->CollapseFrontZ() == std::numeric_limits<float>::lowest()) return std::nullopt;
  const double ahead = p->transform().position().z - road->CollapseFrontZ();
  return ahead / LevelInfo::roadTileSize * Road::TileBreakTime();
}

bool LevelProbe::LevelCompleted() { return ResultsTab::LevelCompleted(); }

nlohmann::json LevelProbe::Stars() {
  // A panel that exists but shows no completion gives null, not a star value of 0.
  if (ResultsTab* r = ResultsTab::instance.Get(); r && r->completed()) return r->starValue();
  return nullptr;
}

bool LevelProbe::Switching() { return MainMenu::Switching(); }

bool LevelProbe::MaskClosed() {
  const MaskController* mask = MaskController::instance.Get();
  // Without a mask the screen counts as open.
  return mask && mask->scale() <= 0;
}

std::optional<double> LevelProbe::StartScreenSeconds() {
  const MainMenu* m = MainMenu::instance.Get();
  if (!m || !m->gameStarted()) return std::nullopt;
  return m->startScreenSeconds();
}

void LevelProbe::SetForcedMovement(bool on) {
  if (PlayerController* p = PlayerController::instance.Get()) p->SetForcedMovement(on);
}

}  // namespace cw
