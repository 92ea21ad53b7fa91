#include "game/vehicle/Human.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/data/Describe.h"
#include "engine/data/Template.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "game/core/PoolManager.h"
#include "game/vehicle/GrabObject.h"
#include "game/vehicle/HumanAnchor.h"
#include "game/vehicle/PlayerController.h"
#include "game/widgets/TextPulser.h"

namespace cw {

bool Human::FarFromBox(const Vec3& position, const Vec3& boxMin, const Vec3& boxMax) {
  const Vec3 c = glm::clamp(position, boxMin, boxMax);
  const Vec3 d = position - c;
  return glm::dot(d, d) >= kRescueDistance * kRescueDistance;
}

HumanAnchor* Human::Nearest(const std::vector<Ref<HumanAnchor>>& anchors, const Vec3& position) {
  HumanAnchor* best = nullptr;
  float bestDistance = 0;
  for (const Ref<HumanAnchor>& r : anchors) {
    HumanAnchor* a = r.Get();
    if (!a) continue;
    const float d = glm::distance(a->transform().position(), position);
    if (!best || d < bestDistance) {
      best = a;
      bestDistance = d;
    }
  }
  return best;
}

Vec3 Human::StepTowards(const Vec3& p, const Vec3& goal, float step) {
  const float d = glm::distance(p, goal);
  if (d <= 0) return goal;
  return p + (goal - p) * std::clamp(step / d, 0.0f, 1.0f);
}

GrabObject* Human::Host() const { return host.Get(); }

void Human::Awake() {
  animator = GetComponent<Animator>();
  std::vector<TextPulser*> pulsers;
  gameObject().GetComponentsInChildren(pulsers, true);
  pulsers_.assign(pulsers.begin(), pulsers.end());
}

// Seats are looked up once the whole scene exists, whichever object comes first in its file.
void Human::Start() {
  std::vector<HumanAnchor*> found;
  scene().FindObjectsOfType(found, true);
  anchors.assign(found.begin(), found.end());
  if (particle) PoolManager::Reserve(*particle, 1);
}

void Human::OnTakeFromPool() {
  saved = false;
  waked = false;
  destinationReached = false;
  // A human that sat down last time is still a child of its seat.
  if (transform().parent()) transform().SetParent(nullptr, true);
  // Its last car must not rescue it again; its calls for help start over.
  Unsubscribe();
  std::vector<TextPulser*> pulsers;
  gameObject().GetComponentsInChildren(pulsers, true);
  for (TextPulser* p : pulsers) p->Restart();
  if (Animator* a = animator.Get()) a->SetTrigger("reset");
}

void Human::Unsubscribe() {
  if (GrabObject* old = host.Get()) {
    old->Grabbed.Remove(this, &Human::Wake);
    old->Erased.Remove(this, &Human::Wake);
  }
  host.Reset();
}

void Human::ApplyHost(GrabObject* newHost) {
  Unsubscribe();
  host = newHost;
  if (!newHost) return;
  newHost->Grabbed.Add(this, &Human::Wake);
  newHost->Erased.Add(this, &Human::Wake);
}

void Human::Wake() {
  if (saved) return;
  saved = true;
  if (PlayerController* p = PlayerController::instance.Get()) p->AddHuman(transform().position());
  if (Animator* a = animator.Get()) a->SetTrigger("wake");
  for (const Ref<TextPulser>& r : pulsers_)
    if (TextPulser* p = r.Get(); p && p->gameObject().activeInHierarchy()) p->stop = true;
}

void Human::Climb() { waked = true; }

void Human::Sit() {
  PlayerController* p = PlayerController::instance.Get();
  if (particle && p) PoolManager::Create(*particle, p->transform().position() + Vec3(0, 4, 0));
}

void Human::Destroy() {
  // Back on the road's level of the hierarchy, so that its next hand-out does not ride along.
  if (transform().parent()) transform().SetParent(nullptr, true);
  PoolManager::Erase(&gameObject());
}

void Human::RescueByDistance() {
  GrabObject* car = host.Get();
  if (!car) return;  // never bound, or its car is gone with the scene
  const Bounds box = car->ColliderBounds();
  if (FarFromBox(transform().position(), box.min(), box.max())) Wake();
}

void Human::Update() {
  if (!saved) RescueByDistance();
  if (!waked || destinationReached) return;
  Walk(Time::deltaTime());
}

void Human::Walk(float dt) {
  if (Animator* a = animator.Get()) a->SetFloat("speed", speed);
  HumanAnchor* seat = Nearest(anchors, transform().position());
  if (!seat) return;  // a vehicle without seats: the human stays where it is
  const Vec3 s = seat->transform().position();
  const Vec3 goal(s.x, 0, s.z);
  Vec3 p = transform().position();
  if (glm::distance(p, goal) > kReachDistance) {
    p = StepTowards(p, goal, dt * speed);
    transform().SetPosition(p);
    // Standing on the goal there is no way to look: keep facing as before.
    const Vec3 look = goal - p;
    if (glm::dot(look, look) > 1e-10f)
      transform().SetRotation(
          glm::slerp(transform().rotation(), LookRotation(look, kUp), std::clamp(dt * speed, 0.0f, 1.0f)));
    // Arrived with this step: a seat that moves on by more than the reach distance in a frame
    // (a vehicle at speed) would otherwise stay a step ahead for ever.
    if (glm::distance(p, goal) > kReachDistance) return;
  }
  destinationReached = true;
  if (Animator* a = animator.Get()) a->SetTrigger("reach");
  transform().SetParent(&seat->transform(), false);
  transform().SetLocalPosition(Vec3(0));
  transform().SetLocalRotation(Quat(1, 0, 0, 0));
}

void Human::Describe(TypeBuilder<Human>& d) {
  d.Field("particle", &Human::particle).Field("speed", &Human::speed);
  d.Op("Wake", &Human::Wake).Op("Climb", &Human::Climb).Op("Sit", &Human::Sit).Op("Destroy", &Human::Destroy);
}

CW_REGISTER_COMPONENT(Human);

}  // namespace cw
