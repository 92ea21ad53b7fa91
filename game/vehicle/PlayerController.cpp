#include "game/vehicle/PlayerController.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "engine/data/Describe.h"
#include "engine/data/Template.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Joystick.h"
#include "game/core/PoolManager.h"
#include "game/core/RunObserver.h"
#include "game/hud/UICounter.h"
#include "game/level/LevelInfo.h"
#include "game/level/LevelManager.h"
#include "game/level/MainMenu.h"
#include "game/level/PauseMenu.h"
#include "game/level/ResultsTab.h"
#include "engine/ui/RectTransform.h"
#include "game/core/SmartInvoke.h"
#include "game/vehicle/GrabObject.h"
#include "game/vehicle/Scanner.h"

namespace cw {

namespace {
// How hard the flight back pulls towards its arc (per second), and at most how fast (units per second).
constexpr float kArcPull = 4.0f;
constexpr float kArcPullMax = 2.0f;
}  // namespace

void PlayerController::Awake() {
  // The renderers that flicker after a fall: the vehicle's own and its active parts'.
  std::vector<MeshRenderer*> found;
  gameObject().GetComponentsInChildren(found);
  renderers.assign(found.begin(), found.end());
  instance = this;
  Vehicle::instance = this;
  myRigidbody = GetComponent<Rigidbody>();
  collider = GetComponent<Collider>();
  mat = std::make_shared<PhysicsMaterial>();
  mat->bounciness = 0;
  mat->frictionCombine = PhysicsMaterialCombine::Minimum;
  if (Collider* c = collider.Get()) c->SetSharedMaterial(mat);
  SetFriction(0);
}

// Scene-wide collaborators are looked up once everything of the scene is enabled,
// so the order of objects in the scene file does not matter.
void PlayerController::Start() {
  cam = Camera::main();
  joystick = scene().FindObjectOfType<Joystick>(true);
  if (damageParticle) PoolManager::Reserve(*damageParticle, 1);
  SmartInvoke::Prepare();  // each rescue waits through it: made with the scene, not at the first
}

Vec3 PlayerController::Velocity() const { return myRigidbody ? myRigidbody->velocity() : Vec3(0); }
Vec3 PlayerController::AngularVelocity() const { return myRigidbody ? myRigidbody->angularVelocity() : Vec3(0); }

void PlayerController::SetFriction(float fric) {
  mat->dynamicFriction = fric;
  mat->staticFriction = fric;  // the collider shares `mat`: contacts see the change next step
}

void PlayerController::RequestGrip(const Component& tile, float friction) {
  grip_.Request(tile, friction);
  SetFriction(grip_.Friction());
}

void PlayerController::ReleaseGrip(const Component& tile) {
  grip_.Release(tile);
  SetFriction(grip_.Friction());
}

float PlayerController::friction() const { return mat->dynamicFriction; }

void PlayerController::SetInputOverride(bool active, Vec2 value) {
  overrideInput_ = active;
  overrideValue_ = value;
}

void PlayerController::Update() {
  if (overrideInput_)
    input_ = overrideValue_;
  else if (Joystick* j = joystick.Get())
    input_ = {j->Horizontal(), j->Vertical()};
  else
    input_ = Vec2(0);
  float len = glm::length(input_);
  if (len > 1) input_ /= len;

  // Quick tap, anywhere on the screen. The margin makes a release exactly kTapTime
  // after the press no tap, whatever the rounding of the clock. A press on a button (pause,
  // resume) or while paused is no tap.
  if (Input::GetMouseButtonDown(0))
    lastTapTime = PauseMenu::PointerTaken() ? -std::numeric_limits<double>::infinity() : Time::timeAsDouble();
  if (Input::GetMouseButtonUp(0) && !PauseMenu::Paused() && Time::timeAsDouble() - lastTapTime < kTapTime - 1e-6)
    SwitchHands(nullptr);
  // The results frame the panel over the vehicle: a car still held up would fill the view's
  // bottom, so it is set down.
  if (ResultsTab::LevelCompleted() && handsUp_) HandsDown(nullptr, true);
  CheckFall();
}

void PlayerController::OnDisable() {
  // Routines end with the object; a hands routine that ended so must not block the next tap.
  handsRoutine = 0;
}

void PlayerController::SwitchHands(GrabObject* test) {
  if (handsUp_)
    HandsDown(test, false);
  else
    HandsUp(test);
}

void PlayerController::HandsUp(GrabObject* test) {
  if (handsUp_ || handsRoutine != 0) return;
  Scanner* scanner = Scanner::instance.Get();
  handsUp_ = scanner && scanner->Grab(test);
  if (!handsUp_) return;
  handsRoutine = StartRoutine(Hands(true, kHandsTime, ++handsToken_));
  onLift.Raise();
}

void PlayerController::HandsDown(GrabObject* test, bool forced) {
  if (!handsUp_) return;
  if (!forced && handsRoutine != 0) return;
  Scanner* scanner = Scanner::instance.Get();
  bool released = scanner && scanner->Release(test);
  handsUp_ = !released;
  if (!released) return;
  // A forced lowering takes over from a raise still under way: one routine moves the hands.
  if (handsRoutine != 0) StopRoutine(handsRoutine);
  handsRoutine = StartRoutine(Hands(false, kHandsTime, ++handsToken_));
  onDrop.Raise();
}

Routine PlayerController::Hands(bool isUp, float time, uint64_t token) {
  auto from = [&] { return (isUp ? bottomPoint : topPoint).Get(); };
  auto to = [&] { return (isUp ? topPoint : bottomPoint).Get(); };
  auto place = [&](float i) {
    GameObject* j = joint.Get();
    GameObject* a = from();
    GameObject* b = to();
    if (!j || !a || !b) return;
    const Vec3& pa = a->transform().localPosition();
    const Vec3& pb = b->transform().localPosition();
    j->transform().SetLocalPosition(pa + (pb - pa) * std::clamp(i, 0.0f, 1.0f));
  };
  float i = 0;
  place(0);
  co_await NextFrame{};
  for (;;) {
    i += time > 0 ? Time::deltaTime() / time : 1.0f;
    if (i >= 1) {
      place(1);
      if (token == handsToken_) handsRoutine = 0;
      co_return;
    }
    place(i);
    co_await NextFrame{};
  }
}

float PlayerController::PushFactor(float m, float minPushMass, float maxPushMass) {
  if (minPushMass == maxPushMass) return 0;
  return std::clamp((m - maxPushMass) / (minPushMass - maxPushMass), 0.0f, 1.0f);
}

float PlayerController::CurrentPushFactor() const {
  if (!handsUp_) return 1;
  Scanner* scanner = Scanner::instance.Get();
  GrabObject* car = scanner ? scanner->Grabbed() : nullptr;
  return car ? PushFactor(car->Mass(), minPushMass, maxPushMass) : 1.0f;
}

void PlayerController::FixedUpdate() {
  // With its collider off (the flicker after a fall) the vehicle stands on no tile.
  if (!grip_.empty() && !(collider && collider->isActiveAndEnabled())) {
    grip_.Clear();
    SetFriction(0);
  }
  SetForces(Time::fixedDeltaTime());
}

float PlayerController::HeadingError(const Vec3& d, const Vec3& f) { return SignedAngle(d, f, kUp); }

void PlayerController::SetForces(float deltaTime) {
  Rigidbody* rb = myRigidbody.Get();
  if (!rb) return;
  if (recovering_) {
    // Flying back over the road: the arc, not the steering, moves the vehicle.
    arcTime_ += deltaTime;
    if (arcTime_ >= arc_.duration()) {
      recovering_ = false;
      rb->SetVelocity(arc_.VelocityAt(arc_.duration()));
    } else {
      // The arc's own speed, mid-step, with a gentle pull back onto it: drift is corrected, but
      // a body put elsewhere (a teleport) is not dragged back in one step.
      Vec3 pull = (arc_.PositionAt(arcTime_) - transform().position()) * kArcPull;
      if (const float n = glm::length(pull); n > kArcPullMax) pull *= kArcPullMax / n;
      rb->SetVelocity(arc_.VelocityAt(arcTime_ - 0.5f * deltaTime) + pull);
    }
    rb->SetAngularVelocity(Vec3(0));
    return;
  }
  // 1. Extra gravity, on every step.
  Vec3 v = rb->velocity() - kUp * (customGravityAcc * deltaTime);
  rb->SetVelocity(v);

  // 2. Desired direction.
  Vec3 d;
  float inputLength = glm::length(input_);
  if (forcedMovement_) {
    d = kForward;
  } else {
    Camera* c = cam.Get();
    Vec3 r = c ? c->transform().right() : kRight;
    Vec3 fw = c ? c->transform().forward() : kForward;
    Vec3 w(r.x * input_.x + fw.x * input_.y, 0, r.z * input_.x + fw.z * input_.y);
    d = SafeNormalize(w) * inputLength;
  }
  // 3. No input and grip: leave the body to the physics engine.
  if (glm::dot(d, d) < 1e-10f && mat->dynamicFriction != 0) return;

  // 4. Heading error.
  Vec3 f = transform().forward();
  float a = HeadingError(d, f);

  // 5. Wheels show the steering angle around their base yaw of 90 degrees.
  for (auto& wheelRef : wheels) {
    GameObject* wheel = wheelRef.Get();
    if (!wheel) continue;
    euler = wheel->transform().localEulerAngles();
    euler.y = std::clamp(a, -30.0f, 30.0f) + 90.0f;
    wheel->transform().SetLocalRotation(QuatFromEuler(euler));
  }

  // 6.-9. A carried car slows the vehicle by its mass.
  float k = CurrentPushFactor();
  float g = k * glm::length(d);
  rb->SetAngularVelocity(-kUp * (angularSpeed * a * g * g));
  rb->SetVelocity(f * (speed * g * std::cos(glm::radians(a))) + Vec3(0, v.y, 0));
}

// --- Falls and nut spending ---------------------------------------------------------------

namespace {
constexpr float kFailLock = 100;  // seconds without fall handling while the level switches
// The flight back lasts this much longer than the flicker, so the collider is on before the deck.
constexpr float kRecoveryMargin = 0.1f;
Vec3 OverTheCentreLine(const Vec3& from, float) { return {0, 1, from.z}; }
PlayerController::RecoverySpotFn recoverySpot = &OverTheCentreLine;
}  // namespace

void PlayerController::SetRecoverySpot(RecoverySpotFn spot) { recoverySpot = spot ? spot : &OverTheCentreLine; }

void PlayerController::CheckFall() {
  if (transform().position().y < LevelInfo::groundOffset.y) OnGroundTouched();
}

void PlayerController::OnGroundTouched() {
  // The results are showing: driving off the far end is no failure and costs nothing.
  if (ResultsTab::LevelCompleted()) return;
  if (Time::time() - lastDamageTime < damageCooldown) return;
  RunObserver* observer = RunObserver::Of(*this);
  if (observer) observer->Fall();
  onFall.Raise();
  UICounter* nuts = nutCounter.Get();
  if (nuts && nuts->Substract()) {
    if (observer) observer->NutSpent();
    onNutSpent.Raise();
    // A flicker still running would switch the collider back on in the middle of this one.
    if (flickering_) StopRoutine(flicker_);
    flickering_ = true;
    flicker_ = StartRoutine(DamageFlickering());
    if (damageParticle) PoolManager::Create(*damageParticle, transform().position());
    lastDamageTime = Time::time();
    if (Rigidbody* rb = myRigidbody.Get()) {
      // Thrown up at `force`, as a bounce in place would be; but where that would only drop it
      // again beside the road, it flies back over the deck ahead of the collapse.
      const Vec3 from = transform().position();
      const Vec3 v = rb->velocity();
      const float gravity = customGravityAcc - Physics::gravity().y;
      const float least = damageCooldown + kRecoveryMargin;
      // Where the drive ahead would have taken it, over the road.
      const auto ahead = [&](float seconds) { return from + Vec3(0, 0, std::max(v.z, 0.0f) * seconds); };
      const Vec3 guess = (*recoverySpot)(ahead(least), least);
      const float flight = std::max(BounceArc::FlightTime(from.y, guess.y, force, gravity), least);
      arc_ = BounceArc::Plan(from, (*recoverySpot)(ahead(flight), flight), force, gravity, least);
      arcTime_ = 0;
      recovering_ = true;
      rb->SetVelocity(arc_.VelocityAt(0));
    }
    return;
  }
  if (observer) observer->LevelFailed();
  lastDamageTime = Time::time() + kFailLock;
  LevelManager::FailLevel();
  MainMenu::RestartAfterFailure();
}

Routine PlayerController::DamageFlickering() {
  float i = 0;
  if (Collider* c = collider.Get()) c->SetEnabled(false);
  int lastFlick = 0;
  for (;;) {
    if (i >= damageCooldown) {
      SetRenderersOn(true, false);
      if (Collider* c = collider.Get()) c->SetEnabled(true);
      flickering_ = false;
      co_return;
    }
    const float moments = i * flickeringFrequency;
    if (moments > static_cast<float>(lastFlick)) {
      lastFlick = moments < static_cast<float>(INT_MAX) ? static_cast<int>(std::ceil(moments)) : INT_MAX;
      SetRenderersOn(false, true);
    }
    co_await NextFrame{};
    i += Time::deltaTime();
  }
}

void PlayerController::SetRenderersOn(bool on, bool toggle) {
  for (auto& r : renderers)
    if (MeshRenderer* m = r.Get()) m->SetEnabled(toggle ? !m->enabled() : on);
}

// ----------------------------------------------------------------------------------------------

void PlayerController::AddHuman(const Vec3& humanPosition) {
  ++humansAdded_;
  onHumanAdded.Raise();
  Ref<RectTransform> icon = soulIcon;
  Ref<PlayerController> self(this);
  // The icon is free while it is switched off: its own animation switches it off at its end.
  SmartInvoke::WhenTrue([icon] { return !icon || !icon->gameObject().activeSelf(); },
                        [icon, self, humanPosition] {
                          RectTransform* rt = icon.Get();
                          if (!rt) return;
                          Camera* c = self ? self->cam.Get() : nullptr;
                          if (!c) c = Camera::main();
                          Vec3 s = c ? c->WorldToScreenPoint(humanPosition) : Vec3(0);
                          Vec2 p(s.x, s.y);
                          if (const Canvas* canvas = rt->canvas()) p = canvas->ScreenToCanvas(p);
                          // Placed once it is on: its first switching on lays it out at its anchors.
                          rt->gameObject().SetActive(true);
                          rt->transform().SetPosition({p.x, p.y, s.z});
                        });
}

void PlayerController::Describe(TypeBuilder<PlayerController>& d) {
  d.Field("customGravityAcc", &PlayerController::customGravityAcc).Field("speed", &PlayerController::speed);
  d.Field("angularSpeed", &PlayerController::angularSpeed).Field("wheels", &PlayerController::wheels);
  d.Field("minPushMass", &PlayerController::minPushMass).Field("maxPushMass", &PlayerController::maxPushMass);
  d.Field("joint", &PlayerController::joint).Field("bottomPoint", &PlayerController::bottomPoint);
  d.Field("topPoint", &PlayerController::topPoint);
  d.Field("damageCooldown", &PlayerController::damageCooldown).Field("force", &PlayerController::force);
  d.Field("flickeringFrequency", &PlayerController::flickeringFrequency);
  d.Field("damageParticle", &PlayerController::damageParticle).Field("nutCounter", &PlayerController::nutCounter);
  d.Field("soulIcon", &PlayerController::soulIcon).Field("onHumanAdded", &PlayerController::onHumanAdded);
  d.Field("onLift", &PlayerController::onLift).Field("onDrop", &PlayerController::onDrop);
  d.Field("onFall", &PlayerController::onFall).Field("onNutSpent", &PlayerController::onNutSpent);
  d.Property("forcedMovement", &PlayerController::forcedMovement, &PlayerController::SetForcedMovement);
  d.Op("SetFriction", &PlayerController::SetFriction).Op("SetForcedMovement", &PlayerController::SetForcedMovement);
}

CW_REGISTER_COMPONENT(PlayerController);

}  // namespace cw
