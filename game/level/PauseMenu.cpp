/*
 * Stops the application-wide clock and later restores the scale it had. Pause and Resume change
 * the state, Update turns a newly counted loss of focus into a pause, and ShowState derives the
 * visibility of button and panel from paused_ and CanPause.
 */
#include "game/level/PauseMenu.h"

#include "engine/data/Describe.h"
#include "engine/platform/AppFocus.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "game/level/MainMenu.h"
#include "game/level/ResultsTab.h"
#include "game/widgets/UIButton.h"

namespace cw {

bool PauseMenu::Paused() {
  PauseMenu* p = instance.Get();
  return p && p->paused_;
}

bool PauseMenu::PointerTaken() { return Paused() || UIButton::PressedThisFrame(); }

bool PauseMenu::CanPause() {
  return MainMenu::instance && MainMenu::PlayStarted() && !MainMenu::Switching() && !ResultsTab::LevelCompleted();
}

void PauseMenu::Awake() {
  instance = this;
  // Takes the present count as the baseline, so focus lost before this scene does not pause it.
  losses_ = AppFocus::losses();
}

void PauseMenu::Start() { ShowState(); }

void PauseMenu::Pause() {
  // A second pause must stop here: it would save the scale 0, and Resume would then leave the
  // clock stopped.
  if (paused_ || !CanPause()) return;
  paused_ = true;
  scaleBefore_ = Time::timeScale();
  Time::SetTimeScale(0);
  ShowState();
}

void PauseMenu::Resume() {
  if (!paused_) return;
  paused_ = false;
  Time::SetTimeScale(scaleBefore_);
  ShowState();
}

void PauseMenu::Update() {
  // A player who leaves finds the game waiting when they come back.
  if (AppFocus::losses() != losses_) {
    // Noted even when Pause refuses, so a loss during a level switch does not cause a pause later.
    losses_ = AppFocus::losses();
    Pause();
  }
  // CanPause depends on other components that send no notice here, so it is asked again on each
  // update.
  ShowState();
}

// The clock is the application's: a scene that ends paused must not leave the next one frozen.
void PauseMenu::OnDestroy() {
  if (paused_) Time::SetTimeScale(scaleBefore_);
  paused_ = false;
}

void PauseMenu::ShowState() {
  if (GameObject* b = pauseButton.Get()) {
    const bool show = !paused_ && CanPause();
    if (b->activeSelf() != show) b->SetActive(show);
  }
  if (GameObject* p = panel.Get())
    if (p->activeSelf() != paused_) p->SetActive(paused_);
}

void PauseMenu::Describe(TypeBuilder<PauseMenu>& d) {
  d.Field("pauseButton", &PauseMenu::pauseButton).Field("panel", &PauseMenu::panel);
  d.Op("Pause", &PauseMenu::Pause).Op("Resume", &PauseMenu::Resume);
}

CW_REGISTER_COMPONENT(PauseMenu);

}  // namespace cw
