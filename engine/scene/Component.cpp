/*
 * Forwards a component's calls to the objects that carry them out: its owner for the transform and
 * scene, the scene for enabling, and the engine's scheduler for routines and delayed calls. These
 * paths go through owner_ without a null check, so they cannot be used before an owner is set, for
 * instance in a constructor.
 */
#include "engine/scene/Component.h"

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Scene.h"
#include "engine/time/Scheduler.h"

namespace cw {

Transform& Component::transform() const { return owner_->transform(); }
Scene& Component::scene() const { return owner_->scene(); }

std::string_view Component::typeName() const { return type_ ? std::string_view(type_->name) : "Component"; }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // The flag is kept even when the object is inactive or the component is being destroyed, but the
  // scene is not told then.
  if (destroying_ || !owner_->activeInHierarchy()) return;
  if (enabled)
    scene().EnableNow(*this);
  else
    scene().DisableNow(*this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
  if (!owner_->activeInHierarchy() || destroying_) {
    // It would never be stopped by switching the object off: refuse, as switched-off objects run nothing.
    Log::Error("StartRoutine: '" + owner_->name() + "' is not active; the routine does not start");
    return 0;
  }
  return scene().engine().scheduler().StartRoutine(this, std::move(routine));
}
void Component::StopRoutine(RoutineHandle handle) { scene().engine().scheduler().StopRoutine(handle); }
void Component::StopAllRoutines() { scene().engine().scheduler().StopRoutines(this); }

void Component::Invoke(std::string_view operation, float delay) {
  // The -1 stands where InvokeRepeating passes its interval, so a repeating call given -1 reaches
  // the scheduler exactly like this one.
  scene().engine().scheduler().Invoke(this, operation, delay, -1.0f);
}
void Component::InvokeRepeating(std::string_view operation, float delay, float interval) {
  scene().engine().scheduler().Invoke(this, operation, delay, interval);
}
void Component::CancelInvoke(std::string_view operation) { scene().engine().scheduler().CancelInvoke(this, operation); }
void Component::CancelInvoke() { scene().engine().scheduler().CancelInvoke(this, {}); }
bool Component::IsInvoking(std::string_view operation) const {
  return scene().engine().scheduler().IsInvoking(this, operation);
}

}  // namespace cw
