/*
 * Waits until the vehicle comes within a set distance along z, then sends the animal once across
 * the road towards the vehicle's side. RunTarget picks the wanted point, OnNavMesh moves it to a
 * reachable place, and the agent does the walking. Taking it from the pool arms it again.
 */
#include "game/terrain/Critter.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/data/Describe.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/scene/GameObject.h"
#include "game/level/LevelInfo.h"
#include "game/terrain/Ground.h"
#include "game/vehicle/PlayerController.h"

namespace cw {

namespace {
// The search for a place on the mesh: points every few units back along the run, each looked for
// within a radius that covers the gaps between them and the ground's flat facets.
constexpr int kSearchSteps = 20;
constexpr float kSearchRadius = 6.0f;
}  // namespace

void Critter::Awake() {
  animator = GetComponent<Animator>();
  navMeshAgent = GetComponent<NavMeshAgent>();
}

void Critter::OnTakeFromPool() {
  active = false;
  // Aiming at its own position replaces a destination left from the last use; if that is refused,
  // the path is cleared instead.
  if (NavMeshAgent* agent = navMeshAgent.Get())
    if (!agent->SetDestination(transform().position())) agent->ResetPath();
}

Vec3 Critter::RunTarget(const Vec3& from, float vehicleX) {
  // With the vehicle at exactly the same x there is no side to run to, and the target stays put
  // apart from the clamp.
  const float e = vehicleX > from.x ? 1.0f : vehicleX < from.x ? -1.0f : 0.0f;
  Vec3 to = from + Vec3(e * kRunLength, 0, 0);
  to.x = std::clamp(to.x, -kRunLimit, kRunLimit);
  return to;
}

std::optional<Vec3> Critter::OnNavMesh(const Vec3& target, const Vec3& from) {
  const Ground* ground = Ground::instance.Get();
  // Goes from the target back to the start in twentieths of the run, so the first hit is the one
  // nearest the target.
  for (int i = 0; i <= kSearchSteps; ++i) {
    Vec3 p = glm::mix(target, from, static_cast<float>(i) / kSearchSteps);
    if (ground && !ground->isWater) p.y = LevelInfo::groundOffset.y + ground->Height(p.x, p.z);
    NavMeshHit hit;
    if (NavMesh::SamplePosition(p, kSearchRadius, hit)) return hit.position;
  }
  return std::nullopt;
}

void Critter::Update() {
  NavMeshAgent* agent = navMeshAgent.Get();
  // Set before the early return, so the animation keeps following the speed during the run.
  if (Animator* a = animator.Get()) a->SetFloat("speed", agent ? glm::length(agent->velocity()) : 0.0f);
  PlayerController* vehicle = PlayerController::instance.Get();
  if (active || !vehicle) return;
  const Vec3 here = transform().position();
  const Vec3 there = vehicle->transform().position();
  // The difference is signed, so an animal already behind the vehicle sets off too.
  if (here.z - there.z > activationDistance) return;
  // Set before the search, so a failed one is not repeated every frame.
  active = true;
  if (!agent) return;
  if (auto goal = OnNavMesh(RunTarget(here, there.x), here)) agent->SetDestination(*goal);
}

void Critter::Describe(TypeBuilder<Critter>& d) {
  d.Field("activationDistance", &Critter::activationDistance);
}

CW_REGISTER_COMPONENT(Critter);

}  // namespace cw
