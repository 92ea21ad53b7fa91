/*
 * Keeps the agent's side of its dealings with the navigation module. Calls here test a point
 * against the active surface and raise flags for the crowd's step rather than steering anything
 * themselves. The module knows the agent from OnEnable until OnDisable.
 */
#include "engine/nav/NavMeshAgent.h"

#include "engine/data/Describe.h"
#include "engine/nav/NavigationModule.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/recast/NavData.h"
#include "engine/scene/GameObject.h"

namespace cw {

bool NavMeshAgent::SetDestination(const Vec3& target) {
  NavMeshSurface* s = NavigationModule::Get().activeSurface();
  if (!s || !s->data()->Nearest(target, nav::NavData::kTargetHalfExtents, nullptr)) return false;
  destination_ = target;
  hasDestination_ = requestDue_ = pending_ = true;
  arrived_ = false;
  status_ = NavPathStatus::Complete;
  return true;
}

void NavMeshAgent::ResetPath() {
  // Without a destination there is nothing to let go of, so no request is raised.
  if (hasDestination_) requestDue_ = true;  // the crowd lets go of the target at its next step
  hasDestination_ = pending_ = false;
  remaining_ = 0;
}

bool NavMeshAgent::Warp(const Vec3& position) {
  NavMeshSurface* s = NavigationModule::Get().activeSurface();
  Vec3 p;
  // Searches 2 units either way in x and z and 4 in y; on failure the transform stays untouched.
  if (!s || !s->data()->Nearest(position, {2, 4, 2}, &p)) return false;
  transform().SetPosition(p);  // the crowd finds it moved and puts it there afresh
  placeDue_ = true;
  return true;
}

void NavMeshAgent::OnEnable() { NavigationModule::Get().AddAgent(this); }

void NavMeshAgent::OnDisable() {
  // Find may give null, so switching off without a module does nothing.
  if (NavigationModule* m = NavigationModule::Find()) m->RemoveAgent(this);
}

void NavMeshAgent::OnDormancyChanged() {
  // OnDisable has already taken a switched-off agent out of the module.
  if (!isActiveAndEnabled()) return;
  if (NavigationModule* m = NavigationModule::Find()) m->SetDormant(this, gameObject().dormant());
}

void NavMeshAgent::Describe(TypeBuilder<NavMeshAgent>& d) {
  d.Field("speed", &NavMeshAgent::speed).Field("acceleration", &NavMeshAgent::acceleration);
  d.Field("angularSpeed", &NavMeshAgent::angularSpeed).Field("stoppingDistance", &NavMeshAgent::stoppingDistance);
  d.Field("radius", &NavMeshAgent::radius).InWorld().Field("height", &NavMeshAgent::height).InWorld();
  d.Op("ResetPath", &NavMeshAgent::ResetPath);
}

CW_REGISTER_COMPONENT(NavMeshAgent);

}  // namespace cw
