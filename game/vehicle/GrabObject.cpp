/*
 * Carries a car at the vehicle's grab point and scores it once it is let go and falls. Grab picks
 * the nearest of 16 orientations and switches gravity and colliders off; LateUpdate then places
 * the car every frame and keeps its body's velocity in step, so that it flies on when DestroyJoint
 * lets go. The same LateUpdate handles the landing, the extra gravity after it and the return to
 * the pool. The highlight is switched by one-shot subscriptions to the outline controller, and
 * OnTakeFromPool resets all of this for the next life.
 */
#include "game/vehicle/GrabObject.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Log.h"
#include "engine/data/Describe.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "game/core/ExtensionMethods.h"
#include "game/core/PoolManager.h"
#include "game/core/RunObserver.h"
#include "game/hud/Sticker.h"
#include "game/level/Hint.h"
#include "game/vehicle/OutlineController.h"
#include "game/vehicle/PlayerController.h"

namespace cw {

namespace {

constexpr float kDensity = 1.25f;
constexpr float kTieDegrees = 1e-3f;

}  // namespace

// Entry 4 * i + j turns i quarter turns about y and j about z, so entry 6 is 90 degrees about y
// and 180 about z. OffsetTable lists its rows in the same order, and one index serves both tables;
// change them together.
const std::array<Quat, 16>& GrabObject::AdditionalQuaternions() {
  static const std::array<Quat, 16> table = [] {
    std::array<Quat, 16> t{};
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        t[static_cast<size_t>(4 * i + j)] = QuatFromEuler({0, 90.0f * static_cast<float>(i), 90.0f * static_cast<float>(j)});
    return t;
  }();
  return table;
}

// Compares the car's rotation with the grab point's turned by each table entry. A car yawed 80
// degrees from the point is 80 from entry 0 but 10 from entry 4, so it gets 4; at 45 the two tie
// and 0 stays.
int GrabObject::NearestOrientation(const Quat& carRotation, const Quat& pointRotation) {
  const auto& table = AdditionalQuaternions();
  float best = 10000;
  int index = 0;
  Quat a = glm::normalize(carRotation);
  for (int i = 0; i < 16; ++i) {
    Quat b = glm::normalize(pointRotation * table[static_cast<size_t>(i)]);
    // A quaternion and its negative are the same rotation, hence the absolute value; the min below
    // keeps rounding above 1 from making acos return NaN.
    float dot = std::abs(glm::dot(a, b));
    float angle = glm::degrees(2.0f * std::acos(std::min(dot, 1.0f)));
    // Poses equally close to two orientations differ only by rounding: the lower index wins.
    if (angle < best - kTieDegrees) {
      best = angle;
      index = i;
    }
  }
  return index;
}

// Each row is sideways, up and forward from the grab point, built from the distances between pivot
// `p` and the faces of the box. With the box reaching 0.5 below the pivot, 1.5 above it and 2
// behind it, row 0 (upright) is {0, 0.5, 2} and row 2 (upside down) is {0, 1.5, 2}: the car is
// raised by whatever part of it then points down.
std::array<Vec3, 16> GrabObject::OffsetTable(const Vec3& p, const Vec3& min, const Vec3& max) {
  const float lx = p.x - min.x, rx = max.x - p.x;
  const float ly = p.y - min.y, hy = max.y - p.y;
  const float lz = p.z - min.z, fz = max.z - p.z;
  const float h = hy / 2;
  return {{
      {0, ly, lz}, {h, lx, lz}, {0, hy, lz}, {-h, rx, lz},
      {0, ly, rx}, {0, lx, ly}, {0, hy, lx}, {0, rx, hy},
      {0, ly, fz}, {-h, lx, fz}, {0, hy, fz}, {h, rx, fz},
      {0, ly, lx}, {0, lx, hy}, {0, hy, rx}, {0, rx, ly},
  }};
}

bool GrabObject::IsLive(const GrabObject* car) {
  return car && car->isActiveAndEnabled() && !car->gameObject().isDestroying();
}

Rigidbody* GrabObject::myRigidbody() const { return myRigidbody_.Get(); }

float GrabObject::Mass() const {
  const Rigidbody* rb = myRigidbody_.Get();
  return rb ? rb->mass() : 0.0f;
}


// The list is one buffer, refilled by each call: don't hold on to it across another call,
// ColliderBounds and SetCollidersEnabled included.
const std::vector<Collider*>& GrabObject::Colliders() const {
  colliders_.clear();
  gameObject().GetComponentsInChildren(colliders_, true);
  return colliders_;
}

void GrabObject::Awake() {
  if (GameObject* h = highlight.Get()) {
    initialHighlightScale = h->transform().localScale();
    h->SetActive(false);
  }
  Rigidbody* rb = &ExtensionMethods::AddComponentOrGetIfExists<Rigidbody>(gameObject());
  myRigidbody_ = rb;
  rb->SetDensity(kDensity);
  rb->SetMass(rb->mass());
  if (!fullFric)
    fullFric = std::make_shared<PhysicsMaterial>(1.0f, 1.0f, 0.0f, PhysicsMaterialCombine::Average,
                                                 PhysicsMaterialCombine::Minimum);
  std::vector<Collider*> colliders;
  gameObject().GetComponentsInChildren(colliders, true);
  for (Collider* c : colliders) c->SetSharedMaterial(fullFric);
  if (colliders.empty()) Log::Warn("car '" + gameObject().name() + "' has no collider: it is carried at its pivot");
  // Measured only here, so the offsets keep the size and pose the car has at creation.
  const Bounds box = ColliderBounds();
  additionalVectors = OffsetTable(transform().position(), box.min(), box.max());
}

Bounds GrabObject::ColliderBounds() const {
  const std::vector<Collider*>& colliders = Colliders();
  // An empty box at the pivot makes every offset zero.
  if (colliders.empty()) return Bounds(transform().position(), Vec3(0));
  Bounds box = colliders.front()->bounds();
  for (const Collider* c : colliders) box.Encapsulate(c->bounds());
  return box;
}

void GrabObject::SetCollidersEnabled(bool enabled) {
  for (Collider* c : Colliders()) c->SetEnabled(enabled);
}

void GrabObject::Grab(GameObject* point) {
  if (!point) {
    Log::Warn("car '" + gameObject().name() + "' was handed no grab point");
    return;
  }
  startGrabPosition = placedPosition_ = transform().position();
  startGrabRotation = placedRotation_ = transform().rotation();
  additionalQuaternionIdx = NearestOrientation(startGrabRotation, point->transform().rotation());
  // The share of the pull-in still to go: 1 at the grab, 0 or less once the car sits at the grab
  // point.
  currentFixTimeNormalized = 1;
  moveHighlight = true;
  readyToAddScore = true;
  Unselect(Color(1, 1, 1, 1));
  jointPoint = point;
  _grabbed = true;
  Rigidbody* rb = myRigidbody_.Get();
  if (rb) {
    // Must be read while the colliders are still on; the side limit uses it throughout the carry.
    carriedCentre_ = rb->centerOfMass();
    rb->SetUseGravity(false);
  }
  SetCollidersEnabled(false);
  if (rb) {
    rb->SetVelocity(Vec3(0));
    rb->SetAngularVelocity(Vec3(0));
  }
  // Counted once per hand-out, however often the car is dropped and caught again.
  if (!countedGrab_) {
    countedGrab_ = true;
    if (RunObserver* o = RunObserver::Of(*this)) o->CarGrabbed();
  }
  Grabbed.Raise();
}

// Leaves the velocity alone, so the car departs with what the last carried frame gave it.
// `readyToAddScore` stays set too, which lets the fall that follows count as a landing.
void GrabObject::DestroyJoint() {
  _grabbed = false;
  if (Rigidbody* rb = myRigidbody_.Get()) rb->SetUseGravity(true);
  SetCollidersEnabled(true);
}

Vec3 GrabObject::CarryPosition() const {
  const GameObject* j = jointPoint.Get();
  if (!j) return transform().position();
  const Transform& t = j->transform();
  const Vec3& o = additionalVectors[static_cast<size_t>(additionalQuaternionIdx)];
  return t.position() + t.forward() * o.z + t.up() * o.y + t.right() * o.x;
}

Quat GrabObject::CarryRotation() const {
  const GameObject* j = jointPoint.Get();
  if (!j) return transform().rotation();
  // The same product that NearestOrientation compared, so the car is pulled to the pose that was
  // found nearest.
  return j->transform().rotation() * AdditionalQuaternions()[static_cast<size_t>(additionalQuaternionIdx)];
}

// Needs a deltaTime above 0 and must run before this frame's placing overwrites `placedPosition_`
// and `placedRotation_`. A target 0.5 units on after 0.02 s gives 25 units per second. Only the
// turn about the up axis becomes spin.
void GrabObject::SetKinematicForces(float deltaTime) {
  Rigidbody* rb = myRigidbody_.Get();
  if (!rb) return;
  // Measured from where the car was placed last frame: the physics step in between
  // moved it by last frame's velocity, which would feed back into this one.
  Vec3 targetForward = CarryRotation() * kForward;
  float a = SignedAngle(placedRotation_ * kForward, targetForward, kUp);
  rb->SetAngularVelocity({0, glm::radians(a) / deltaTime, 0});
  rb->SetVelocity((CarryPosition() - placedPosition_) / deltaTime);
}

void GrabObject::LateUpdate() {
  const float dt = Time::deltaTime();
  Rigidbody* rb = myRigidbody_.Get();

  // 1. Carrying.
  if (_grabbed && !jointPoint) DestroyJoint();  // the grab point is gone: let go
  if (_grabbed) {
    // A frame of no time gives no velocity (it would be infinite); the car is still placed.
    if (dt > 0) SetKinematicForces(dt);
    // With a `fixTime` of 0.2 s and frames of 0.05 s this goes 0.75, 0.5, 0.25, 0: the first frame
    // moves the car a quarter of the way from where it was grabbed, the fourth puts it on the
    // target.
    currentFixTimeNormalized -= dt / fixTime;
    const float c = currentFixTimeNormalized;
    const Vec3 target = CarryPosition();
    const Quat targetRotation = CarryRotation();
    if (c > 0) {
      const float k = std::clamp(c, 0.0f, 1.0f);
      placedPosition_ = target + (startGrabPosition - target) * k;
      placedRotation_ = glm::slerp(targetRotation, startGrabRotation, k);
    } else {
      placedPosition_ = target;
      placedRotation_ = targetRotation;
    }
    transform().SetPositionAndRotation(placedPosition_, placedRotation_);
  }

  // 2. Side limit, on the centre of mass in the world.
  // A carried car has no colliders, so its body has no centre of mass of its own then.
  const Vec3 centre = _grabbed ? transform().position() + transform().rotation() * carriedCentre_
                     : rb      ? rb->worldCenterOfMass()
                               : transform().position();
  // Held off during the pull-in, when the car may still be well to the side.
  if (std::abs(centre.x) > kSideLimit && currentFixTimeNormalized <= 0) {
    if (_grabbed)
      if (PlayerController* p = PlayerController::instance.Get()) p->HandsDown(nullptr, true);
    if (rb) {
      Vec3 v = rb->velocity();
      // Pushes outwards, away from the centre line.
      v.x += dt * 0.1f * (transform().position().x >= 0 ? 1.0f : -1.0f);
      rb->SetVelocity(v);
    }
  }

  // 3. Landing: only for a car that was carried and let go; one carried down with a
  // falling vehicle loses its chance.
  const float y = transform().position().y;
  if (y < kLandingHeight) {
    if (readyToAddScore && !_grabbed) Land();
    // Cleared on the way down whether or not it scored, so one grab gives at most one landing.
    readyToAddScore = false;
  }

  // 4. Extra gravity after the landing.
  if (scoreAdded && rb) rb->SetVelocity(rb->velocity() + Physics::gravity() * (3 * dt));

  // 5. Far below the road: back to the pool.
  if (y < kEraseHeight) {
    if (_grabbed)
      if (PlayerController* p = PlayerController::instance.Get()) p->HandsDown(nullptr, true);
    // The vehicle is told to let go before this, while the car is still in play; listeners of
    // `Erased` hear of it only after the pool has been given the car.
    PoolManager::Erase(&gameObject());
    Erased.Raise();
    return;
  }

  // 6. A grabbed car's highlight swells while the outline fades out.
  if (moveHighlight)
    if (GameObject* h = highlight.Get())
      h->transform().SetLocalScale(h->transform().localScale() +
                                   SafeNormalize(initialHighlightScale) * (dt * OutlineController::ApplySpeed()));
}

// Bounces the car up instead of letting it fall on: a velocity of (20, -15, 30) becomes (2, 10,
// 3), and the spin turns round at four times its rate. `scoreAdded` switches on the extra gravity
// that brings it down faster. The score counts even without a body.
void GrabObject::Land() {
  scoreAdded = true;
  if (RunObserver* o = RunObserver::Of(*this)) o->CarThrown();
  Rigidbody* rb = myRigidbody_.Get();
  Sticker::PlaySticker(rb ? rb->worldCenterOfMass() : transform().position());
  if (!rb) return;
  Vec3 v = rb->velocity();
  rb->SetVelocity({0.1f * v.x, 10, 0.1f * v.z});
  rb->SetAngularVelocity(-4.0f * rb->angularVelocity());
}

void GrabObject::Subscribe(void (GrabObject::*op)(), int& pending) {
  OutlineController::Subscribe(this, op);
  // The counters tell OnTakeFromPool how many subscriptions are left to take back; without a
  // controller nothing is counted.
  if (OutlineController::Current()) ++pending;
}

void GrabObject::Select() {
  Hint::ShowHint(1);
  moveHighlight = false;
  // An earlier grab may have left the highlight swollen.
  if (GameObject* h = highlight.Get()) h->transform().SetLocalScale(initialHighlightScale);
  Subscribe(&GrabObject::HighlightOn, pendingOn_);
  MeshRenderer* r = rendererForHighlightColorization.Get();
  OutlineController::SwapColor(r && r->sharedMaterial ? r->sharedMaterial->color() : Color(1, 1, 1, 1));
}

void GrabObject::Unselect() {
  MeshRenderer* r = rendererForHighlightColorization.Get();
  Unselect(r && r->sharedMaterial ? r->sharedMaterial->color() : Color(1, 1, 1, 1));
}

void GrabObject::Unselect(const Color& color) {
  Subscribe(&GrabObject::HighlightOff, pendingOff_);
  // Alpha 0 in the same colour, so the outline fades out without changing hue.
  OutlineController::SwapColor(Color(color.r, color.g, color.b, 0));
}

void GrabObject::HighlightOn() {
  // Runs once per Select: it takes its own subscription back, as HighlightOff does for Unselect.
  OutlineController::Unsibscribe(this, &GrabObject::HighlightOn);
  if (pendingOn_ > 0) --pendingOn_;
  if (GameObject* h = highlight.Get()) h->SetActive(true);
}

void GrabObject::HighlightOff() {
  moveHighlight = false;
  OutlineController::Unsibscribe(this, &GrabObject::HighlightOff);
  if (pendingOff_ > 0) --pendingOff_;
  if (GameObject* h = highlight.Get()) h->SetActive(false);
}

void GrabObject::OnTakeFromPool() {
  // A reused car starts as a fresh one: nothing of its last life carries over.
  readyToAddScore = false;
  scoreAdded = false;
  _grabbed = false;
  jointPoint.Reset();
  // No pull-in is under way, so the side limit applies from the start.
  currentFixTimeNormalized = 0;
  additionalQuaternionIdx = 0;
  moveHighlight = false;
  countedGrab_ = false;
  // A subscription left from the last life would switch this life's highlight.
  for (; pendingOn_ > 0; --pendingOn_) OutlineController::Unsibscribe(this, &GrabObject::HighlightOn);
  for (; pendingOff_ > 0; --pendingOff_) OutlineController::Unsibscribe(this, &GrabObject::HighlightOff);
  if (GameObject* h = highlight.Get()) {
    h->transform().SetLocalScale(initialHighlightScale);
    h->SetActive(false);
  }
  SetCollidersEnabled(true);
  if (Rigidbody* rb = myRigidbody_.Get()) {
    rb->SetUseGravity(true);
    rb->SetVelocity(Vec3(0));
    rb->SetAngularVelocity(Vec3(0));
  }
  // Listeners are dropped at every hand-out, so they have to subscribe again after it.
  Grabbed.Clear();
  Erased.Clear();
}

void GrabObject::Describe(TypeBuilder<GrabObject>& d) {
  d.Field("rendererForHighlightColorization", &GrabObject::rendererForHighlightColorization).Required();
  d.Field("highlight", &GrabObject::highlight).Required();
  // The cast picks the Unselect without a colour; the bare name would fit both overloads.
  d.Op("Select", &GrabObject::Select).Op("Unselect", static_cast<void (GrabObject::*)()>(&GrabObject::Unselect));
  d.Op("DestroyJoint", &GrabObject::DestroyJoint);
}

CW_REGISTER_COMPONENT(GrabObject);

}  // namespace cw
