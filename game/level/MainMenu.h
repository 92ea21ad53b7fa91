#pragma once
// How a load of the level scene begins, and how it ends. The first load of a run shows the start
// screen (a white flash fading out, the logo gliding in, the tap-to-play text) and waits for a
// tap (one on a button of the start screen is that button's); later loads close the mask, open
// it a little around the vehicle and play at once.
// Starting play sets the vehicle moving and raises `onStartup` `startupTime` seconds later.
// SwitchLevel closes the mask onto the screen centre and loads the level scene again 1750 ms
// of real time later, once per scene however often it is asked.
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

  Ref<RectTransform> logo;
  Ref<RectTransform> logoShowPosition;
  Ref<RectTransform> logoHidePosition;
  Ref<Fader> tapToPlayText;
  Ref<Fader> whiteFlash;
  EventList onStartup;
  float startupTime = 0;

  // False until the first level scene of this run of the application has started.
  static inline AppStatic<bool> secondScenePerLaunch{false};
  static inline Ref<MainMenu> instance;

  static void SwitchLevel();
  // Whether SwitchLevel has acted in the running scene (its reload is on its way).
  static bool Switching();

  bool gameStarted() const { return gameStarted_; }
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
  Vec3 currentLogoPosition_{0};
};

}  // namespace cw
