/*
 * Works out the keep-awake condition afresh on each update, so no start, pause or results event
 * has to be tracked; a missing results panel counts as not showing.
 */
#include "game/level/ScreenAwake.h"

#include "engine/data/Describe.h"
#include "engine/core/Screen.h"
#include "game/level/MainMenu.h"
#include "game/level/PauseMenu.h"
#include "game/level/ResultsTab.h"

namespace cw {

void ScreenAwake::Update() {
  const MainMenu* menu = MainMenu::instance.Get();
  const ResultsTab* results = ResultsTab::instance.Get();
  Screen::SetKeepAwake(menu != nullptr && menu->gameStarted() && !PauseMenu::Paused() &&
                       !(results != nullptr && results->showing()));
}

// Update no longer refreshes the request once disabled, so it is withdrawn here.
void ScreenAwake::OnDisable() { Screen::SetKeepAwake(false); }

void ScreenAwake::Describe(TypeBuilder<ScreenAwake>&) {}

CW_REGISTER_COMPONENT(ScreenAwake);

}  // namespace cw
