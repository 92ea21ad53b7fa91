/*
 * Moves the camera after the frame's updates: senders leave shake requests in a shared list, and
 * LateUpdate merges them into one eased offset, then eases the position towards the target. The
 * first frame that has a target chooses between the start view and the follow view; from the start
 * view, `settled_` runs from 0 to 1 and blends offset and rotation together.
 */
#include "game/vehicle/CameraBehaviour.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/Random.h"
#include "engine/data/Describe.h"
#include "engine/time/Time.h"
#include "game/level/MainMenu.h"
#include "game/vehicle/PlayerController.h"

namespace cw {

void CameraBehaviour::Awake() {
  if (instance) throw std::runtime_error("Second camera behaviour found!");
  instance = this;
}

void CameraBehaviour::Start() {
  if (PlayerController* p = PlayerController::instance.Get()) target = &p->gameObject();
  // Kept before LateUpdate first writes the rotation; the settling ends on it.
  followRotation_ = transform().rotation();
}

// Smooth at both ends: a `settled_` of 0.25 gives 0.156, 0.5 gives 0.5.
float CameraBehaviour::followWeight() const { return settled_ * settled_ * (3.0f - 2.0f * settled_); }

void CameraBehaviour::SetShakeScreen(float radius, float speed, Component* sender) {
  CameraBehaviour* cam = instance.Get();
  if (!cam) return;  // no camera in this scene: nothing to shake
  auto& list = cam->shakeParams;
  list.erase(std::remove_if(list.begin(), list.end(), [&](const Request& r) { return r.sender.Get() == sender; }),
             list.end());
  list.push_back({sender, radius, speed});
}

// The pointer is into the live list, so it holds only until the next SetShakeScreen.
const CameraBehaviour::Request* CameraBehaviour::RequestOf(const Component* sender) {
  CameraBehaviour* cam = instance.Get();
  if (!cam || !sender) return nullptr;
  for (const Request& r : cam->shakeParams)
    if (r.sender.Get() == sender) return &r;
  return nullptr;
}

// A request of radius 0 sets the speed only while no request has a radius. Radius and speed (0,
// 5), (0.5, 2), (0.2, 3) merge to radius 0.5 and speed 3: the 5 is dropped when the first real
// radius arrives.
CameraBehaviour::Shake CameraBehaviour::Merge(const std::vector<Request>& requests) {
  Shake m;
  for (const Request& q : requests) {
    if (m.radius == 0)
      m.speed = q.radius != 0 ? q.speed : std::max(m.speed, q.speed);
    else if (q.radius > 0)
      m.speed = std::max(m.speed, q.speed);
    m.radius = std::max(m.radius, q.radius);
  }
  return m;
}

void CameraBehaviour::LateUpdate() {
  float dt = Time::deltaTime();
  Shake s = Merge(shakeParams);
  // The timer runs at the shake's speed: at speed 4 a new random direction comes about every
  // quarter second. At speed 0 both timer and offset stand still.
  nextShakeTime -= s.speed * dt;
  if (nextShakeTime <= 0) {
    nextShakeTime = 1;
    float x = Random::Range(-1.0f, 1.0f);
    float y = Random::Range(-1.0f, 1.0f);
    float z = Random::Range(-1.0f, 1.0f);
    targetShakeOffset = s.radius * SafeNormalize(Vec3(x, y, z));
  }
  currentShakeOffset += (targetShakeOffset - currentShakeOffset) * std::clamp(s.speed * dt, 0.0f, 1.0f);

  GameObject* t = target.Get();
  if (!t) return;
  // The start screen's view stands until play starts (at once on later loads of the scene).
  const MainMenu* menu = MainMenu::instance.Get();
  const bool waiting = menu != nullptr && !menu->gameStarted() && menuOffset != Vec3(0);
  bool snap = false;  // the start screen's first frame is already in place
  if (!framed_) {
    framed_ = true;
    settled_ = waiting ? 0.0f : 1.0f;
    snap = waiting;
  }
  Vec3 want = offset;
  if (settled_ < 1.0f) {
    if (!waiting) settled_ = std::min(1.0f, settled_ + (settleTime > 0 ? dt / settleTime : 1.0f));
    const float w = followWeight();
    const float phase = Time::time() * 6.2831853f / std::max(driftPeriod, 0.1f);
    const Vec3 drift(std::sin(phase) * driftRadius, 0, 0);
    want = glm::mix(menuOffset + drift, offset, w);
    const Quat menuRotation = QuatFromEuler(Vec3(menuPitch, -std::sin(phase) * driftRadius * 2.0f, 0));
    // Written only while settling; the last write, at weight 1, leaves the follow rotation in
    // place.
    transform().SetRotation(glm::slerp(menuRotation, followRotation_, w));
  }
  Vec3 c = transform().position();
  // The clamp keeps a long frame from overshooting: 0.3 s at speed 5 would be 1.5 times the way.
  float f = snap ? 1.0f : std::clamp(dt * speed, 0.0f, 1.0f);
  Vec3 p = c + (t->transform().position() + want - c) * f;
  Vec3 shake = currentShakeOffset;
  transform().SetPosition({p.x + shake.x, std::max(p.y + shake.y, 0.0f), std::max(p.z + shake.z, 0.0f)});
}

void CameraBehaviour::Describe(TypeBuilder<CameraBehaviour>& d) {
  d.Field("speed", &CameraBehaviour::speed).Field("offset", &CameraBehaviour::offset);
  d.Field("menuOffset", &CameraBehaviour::menuOffset).Field("menuPitch", &CameraBehaviour::menuPitch);
  d.Field("settleTime", &CameraBehaviour::settleTime).Field("driftRadius", &CameraBehaviour::driftRadius);
  d.Field("driftPeriod", &CameraBehaviour::driftPeriod);
}

CW_REGISTER_COMPONENT(CameraBehaviour);

}  // namespace cw
