/*
 * Animates a steering hint in one of two roles chosen by `reminder`. The lesson registers itself
 * in lesson_, plays until steering or the level's end, and then deactivates its object. The
 * reminder stays active, times how long the vehicle has stood still, and toggles its content,
 * giving way while LessonShowing is true. Both move the hand through Animate, which takes its pose
 * from HandPose.
 */
#include "game/level/SteerGuide.h"

#include <algorithm>
#include <cmath>

#include "engine/core/AppStatic.h"
#include "engine/data/Describe.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/SimpleAction.h"
#include "game/core/Vehicle.h"
#include "game/level/LevelManager.h"
#include "game/level/MainMenu.h"
#include "game/level/PauseMenu.h"
#include "game/level/ResultsTab.h"

namespace cw {

namespace {
AppStatic<bool> touchSeen{false};

// Smoothstep for t in 0..1: the slope is zero at both ends, so the hand's movements join without a
// jerk. Ease(0.25) is about 0.16 and Ease(0.5) is 0.5.
float Ease(float t) { return t * t * (3 - 2 * t); }
}  // namespace

bool SteerGuide::TouchSeen() { return *touchSeen; }

void SteerGuide::HandPose(float phase, float drag, float& offsetX, float& scale) {
  // Keeps only the fraction, so 1.3 acts as 0.3 and -0.25 as 0.75.
  const float p = phase - std::floor(phase);
  // press 0..0.12, right to 0.4, left to 0.72, middle to 0.88, lift to 1
  constexpr float kPressed = 0.82f;
  offsetX = 0;
  scale = kPressed;
  if (p < 0.12f) {
    scale = 1 + (kPressed - 1) * Ease(p / 0.12f);
  } else if (p < 0.4f) {
    offsetX = drag * Ease((p - 0.12f) / 0.28f);
  } else if (p < 0.72f) {
    // Runs from +drag to -drag, meeting the neighbouring branches at both ends: at p = 0.56 the
    // eased value is 0.5 and the offset 0.
    offsetX = drag * (1 - 2 * Ease((p - 0.4f) / 0.32f));
  } else if (p < 0.88f) {
    offsetX = -drag * (1 - Ease((p - 0.72f) / 0.16f));
  } else {
    scale = kPressed + (1 - kPressed) * Ease((p - 0.88f) / 0.12f);
  }
}

bool SteerGuide::ReminderWanted(bool playing, float stillFor, float idleSeconds, int completed, int maxCompleted) {
  // The limit is inclusive: with maxCompleted 3, a player with 3 completed levels still gets the
  // reminder and one with 4 does not.
  return playing && completed <= maxCompleted && stillFor >= idleSeconds;
}

bool SteerGuide::LessonShowing() {
  const SteerGuide* g = lesson_.Get();
  return g && g->gameObject().activeInHierarchy();
}

void SteerGuide::Start() {
  // Read once, before any animation. Animate adds its offset to this fixed value, so the offsets
  // never build up.
  if (RectTransform* h = hand.Get()) handRestX_ = h->anchoredPosition().x;
  if (reminder)
    Show(false);
  else
    lesson_ = this;
}

void SteerGuide::Update() {
  // Latched: once a touch is seen, the label keeps the touch wording after the finger lifts.
  if (Input::touchCount() > 0) touchSeen = true;
  if (Text* t = label.Get())
    if (const std::string& want = *touchSeen ? touchText : keysText; t->text != want) t->text = want;
  Vehicle* p = Vehicle::instance.Get();
  const bool steering = p && glm::length(p->input()) > 0;
  if (!reminder) {
    // The first steering input: the lesson is learnt. A level that ends first takes it along.
    if (steering || MainMenu::Switching() || ResultsTab::LevelCompleted()) {
      // Done is reported before the object is switched off, and the return keeps the hand from
      // being animated afterwards.
      if (SimpleAction* a = GetComponent<SimpleAction>()) a->Action(0);
      gameObject().SetActive(false);
      return;
    }
    Animate();
    return;
  }
  MainMenu* menu = MainMenu::instance.Get();
  const bool playing = menu && menu->gameStarted() && menu->startupDone() && !MainMenu::Switching() &&
                       !ResultsTab::LevelCompleted() && !PauseMenu::Paused() && !LessonShowing();
  bool still = false;
  if (p && !steering) {
    const Rigidbody* rb = p->GetComponent<Rigidbody>();
    // A vehicle without a Rigidbody counts as standing still. Only x and z enter the speed below,
    // so vertical movement does not matter.
    const Vec3 v = rb ? rb->velocity() : Vec3(0);
    still = std::hypot(v.x, v.z) < stillSpeed;
  }
  // Any interruption starts the wait over: 1.4 s still, then a moment of steering, counts from 0
  // again.
  stillFor_ = playing && still ? stillFor_ + Time::deltaTime() : 0.0f;
  const int completed = LevelManager::instance ? LevelManager::CurrentLevelID() : 0;
  Show(ReminderWanted(playing, stillFor_, idleSeconds, completed, maxCompletedLevels));
  if (shown_) Animate();
}

void SteerGuide::Animate() {
  RectTransform* h = hand.Get();
  if (!h) return;
  // A cycle of zero or less freezes the phase instead of dividing by it. At 1.8 s per cycle, a
  // frame of 0.09 s advances it by 0.05.
  if (cycleSeconds > 0) phase_ = std::fmod(phase_ + Time::deltaTime() / cycleSeconds, 1.0f);
  float x = 0, s = 1;
  HandPose(phase_, dragDistance, x, s);
  const Vec2 at = h->anchoredPosition();
  h->SetAnchoredPosition({handRestX_ + x, at.y});
  h->transform().SetLocalScale(Vec3(s));
}

void SteerGuide::Show(bool on) {
  // Show runs on each reminder update, so the motion restarts at the press only when going from
  // hidden to shown.
  if (on && !shown_) phase_ = 0;
  shown_ = on;
  if (GameObject* c = content.Get())
    if (c->activeSelf() != on) c->SetActive(on);
}

void SteerGuide::Describe(TypeBuilder<SteerGuide>& d) {
  d.Field("hand", &SteerGuide::hand).Field("label", &SteerGuide::label);
  d.Field("touchText", &SteerGuide::touchText).Field("keysText", &SteerGuide::keysText);
  d.Field("dragDistance", &SteerGuide::dragDistance).Field("cycleSeconds", &SteerGuide::cycleSeconds);
  d.Field("reminder", &SteerGuide::reminder).Field("content", &SteerGuide::content);
  d.Field("idleSeconds", &SteerGuide::idleSeconds).Field("maxCompletedLevels", &SteerGuide::maxCompletedLevels);
  d.Field("stillSpeed", &SteerGuide::stillSpeed);
}

CW_REGISTER_COMPONENT(SteerGuide);

}  // namespace cw
