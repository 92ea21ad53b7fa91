#include "game/level/MainMenu.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "engine/data/Describe.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Time.h"
#include "engine/ui/RectTransform.h"
#include "game/core/Vehicle.h"
#include "game/level/Hint.h"
#include "game/level/MaskController.h"
#include "game/widgets/Fader.h"
#include "game/widgets/UIButton.h"

namespace cw {

namespace {

constexpr Color kWhite{1, 1, 1, 1};
constexpr float kLogoSpeed = 10;    // share of the remaining way per second
constexpr float kLaterOpening = 0.05f;  // of fully open, around the vehicle on later loads

// An object of the scene that asked for a switch: it goes with that scene, so the guard never
// outlives the reload it stands for (nor a scene replaced some other way).
AppStatic<Ref<GameObject>> switchPending;

}  // namespace

void MainMenu::SwitchLevel() {
  if (!Engine::HasCurrent()) return;
  Engine& engine = Engine::Current();
  Scene& scene = engine.scene();
  // Once per scene: the end trigger firing again, a second tap or a fall during the wait
  // would each start another reload, and a reload of the next scene inside its own first second.
  if (scene.unloading() || *switchPending) return;
  switchPending = scene.CreateObject("LevelSwitch");
  // A start-up list still to come would open the mask again in the middle of the switch.
  if (MainMenu* m = instance.Get()) m->CancelInvoke("StartupTimerInvoke");
  if (MaskController* mask = MaskController::instance.Get()) {
    mask->shiftLock = true;
    mask->shift = {0, 0};
    // At its own speed a mask barely open would close at once and leave the whole wait black.
    if (mask->scale() > 0) mask->SetSpeed(mask->scale() / kCloseSeconds);
    mask->SetScale(0);
  }
  engine.scheduler().AfterRealtime(kSwitchMilliseconds, [&engine] { engine.LoadScene(0); });
}

bool MainMenu::Switching() {
  MainMenu* m = instance.Get();
  return static_cast<bool>(*switchPending) || (m && m->failing_);
}

void MainMenu::RestartAfterFailure() {
  MainMenu* m = instance.Get();
  if (!m || !Engine::HasCurrent()) {
    SwitchLevel();
    return;
  }
  if (Switching()) return;
  m->failing_ = true;
  if (GameObject* b = m->failBanner.Get()) b->SetActive(true);
  // Real time, as the switch's own wait: the banner's second passes whatever the time scale.
  Engine::Current().scheduler().AfterRealtime(kFailBannerMilliseconds, [] { SwitchLevel(); }, m);
}

double MainMenu::PlaySeconds() {
  MainMenu* m = instance.Get();
  if (!m) return Time::timeSinceLevelLoad();
  return m->gameStarted_ ? Time::timeAsDouble() - m->playStartTime_ : 0.0;
}

bool MainMenu::PlayStarted() {
  MainMenu* m = instance.Get();
  return !m || m->gameStarted_;
}

void MainMenu::Awake() { instance = this; }

void MainMenu::Start() {
  // The one the scene made (it names itself when created), without a walk over a long road.
  if (MaskController* m = MaskController::instance.Get(); m && &m->scene() == &scene() && m->gameObject().activeInHierarchy())
    maskController = m;
  else
    maskController = scene().FindObjectOfType<MaskController>();
  if (GameObject* b = failBanner.Get()) b->SetActive(false);
  if (*secondScenePerLaunch) {
    Hint::ShowHint(2);
    if (Fader* f = whiteFlash.Get()) f->FadeOff(0);
    HideLogo();
    if (Fader* f = tapToPlayText.Get()) f->FadeOff(0);
    if (MaskController* m = maskController.Get()) {
      m->ResetMaterial();
      m->SetScale(kLaterOpening);
    }
    StartGame();
    return;
  }
  Hint::ClearAllHints();  // every hint may show again in this run
  secondScenePerLaunch = true;
  startScreenShown_ = true;
  if (Fader* f = whiteFlash.Get()) {
    f->FadeOn(kWhite, 0);
    f->FadeOff(1);
  }
  ShowLogo();
  if (Fader* f = tapToPlayText.Get()) f->FadeOn(kWhite, 0);
}

void MainMenu::Update() {
  if (RectTransform* l = logo.Get()) {
    const Vec3 p = l->transform().position();
    const float t = std::clamp(Time::deltaTime() * kLogoSpeed, 0.0f, 1.0f);
    l->transform().SetPosition(p + (currentLogoPosition_ - p) * t);
  }
  // A press on one of the start screen's buttons (the sound's) is that button's alone.
  if (Input::GetMouseButtonDown(0) && !UIButton::PressedThisFrame()) StartGame();
}

void MainMenu::ShowLogo() {
  if (RectTransform* m = logoShowPosition.Get()) currentLogoPosition_ = m->transform().position();
}

void MainMenu::HideLogo() {
  if (RectTransform* m = logoHidePosition.Get()) currentLogoPosition_ = m->transform().position();
}

void MainMenu::StartGame() {
  if (gameStarted_) return;
  HideLogo();
  if (Fader* f = tapToPlayText.Get()) {
    // Switched off first so it writes nothing more this frame; removed at the end of it.
    if (Animator* a = f->GetComponent<Animator>()) {
      a->SetEnabled(false);
      scene().Destroy(a);
    }
    f->FadeOff(1);
  }
  gameStarted_ = true;
  playStartTime_ = Time::timeAsDouble();
  startScreenSeconds_ = Time::timeSinceLevelLoad();
  // The first attempt of a run is guided too (later loads asked for the hint as they began).
  if (startScreenShown_) Hint::ShowHint(2);
  if (Vehicle* v = Vehicle::instance.Get()) v->SetForcedMovement(true);
  Invoke("StartupTimerInvoke", startupTime);
}

void MainMenu::StartupTimerInvoke() {
  startupDone_ = true;
  onStartup.Raise();
}

void MainMenu::Describe(TypeBuilder<MainMenu>& d) {
  d.Field("logo", &MainMenu::logo)
      .Field("logoShowPosition", &MainMenu::logoShowPosition)
      .Field("logoHidePosition", &MainMenu::logoHidePosition)
      .Field("tapToPlayText", &MainMenu::tapToPlayText)
      .Field("whiteFlash", &MainMenu::whiteFlash)
      .Field("onStartup", &MainMenu::onStartup)
      .Field("startupTime", &MainMenu::startupTime)
      .Field("failBanner", &MainMenu::failBanner);
  d.Op("SwitchLevel", &MainMenu::SwitchLevelOp);
  d.Op("StartupTimerInvoke", &MainMenu::StartupTimerInvoke);  // reached by the delayed call by name
}

CW_REGISTER_COMPONENT(MainMenu);

}  // namespace cw
