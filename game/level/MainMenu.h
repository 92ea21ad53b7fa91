#pragma once
// How a load of the level scene begins, and how it ends. The first load of a run shows the start
// screen (a white flash fading out, the logo gliding in, the tap-to-play text) and waits for a
// tap (one on a button of the start screen is that button's); later loads close the mask, open
// it a little around the vehicle and play at once.
// Starting play sets the vehicle moving and raises `onStartup` `startupTime` seconds later.
// SwitchLevel closes the mask onto the screen centre and loads the level scene again 1750 ms
// of real time later, once per scene however often it is asked.
// The level's clock (the collapse, the shake) runs from the start of play, so a start screen
// that waits loses nothing; on later loads play starts with the load.
#include "engine/core/AppStatic.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/EventList.h"
#include "engine/scene/Ref.h"

namespace cw {

class Fader;
class MaskController;
class RectTransform;

class MainMenu : public Component {
 public:
  static constexpr double kSwitchMilliseconds = 1750;
  // The mask closes over this long whatever its opening, so the screen is fully black for
  // well under a second of the switch's wait.
  static constexpr float kCloseSeconds = 0.95f;
  // A failed level's banner shows this long before the mask closes.
  static constexpr double kFailBannerMilliseconds = 1000;

  Ref<RectTransform> logo;
  Ref<RectTransform> logoShowPosition;
  Ref<RectTransform> logoHidePosition;
  Ref<Fader> tapToPlayText;
  Ref<Fader> whiteFlash;
  EventList onStartup;
  float startupTime = 0;
  // Shown over the play field when the level fails (switched on; its own look is authored).
  Ref<GameObject> failBanner;

  // False until the first level scene of this run of the application has started.
  static inline AppStatic<bool> secondScenePerLaunch{false};
  static inline Ref<MainMenu> instance;

  static void SwitchLevel();
  // The level is lost: its banner for a moment, then SwitchLevel. Once per scene.
  static void RestartAfterFailure();
  // Seconds of the level's clock: from the start of play, 0 before it; without a MainMenu in
  // the scene, from the load.
  static double PlaySeconds();
  // Whether play has begun in this scene (always, without a MainMenu).
  static bool PlayStarted();
  // Whether SwitchLevel has acted in the running scene (its reload is on its way).
  static bool Switching();

  bool gameStarted() const { return gameStarted_; }
  // Seconds the start screen waited before play began (0 on later loads), once it has begun.
  double startScreenSeconds() const { return startScreenSeconds_; }
  bool failing() const { return failing_; }
  // The start-up event list has been raised (the start-up drive is over).
  bool startupDone() const { return startupDone_; }
  const Vec3& currentLogoPosition() const { return currentLogoPosition_; }

  void Awake() override;
  void Start() override;
  void Update() override;
  static void Describe(TypeBuilder<MainMenu>& d);

 private:
  void ShowLogo();
  void HideLogo();
  void StartGame();
  void StartupTimerInvoke();
  void SwitchLevelOp() { SwitchLevel(); }

  Ref<MaskController> maskController;
  bool gameStarted_ = false;
  bool failing_ = false;
  bool startScreenShown_ = false;
  bool startupDone_ = false;
  double playStartTime_ = 0;
  double startScreenSeconds_ = 0;
  Vec3 currentLogoPosition_{0};
};

}  // namespace cw
