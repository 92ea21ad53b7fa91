#include "game/vehicle/Scanner.h"

#include <algorithm>

#include "engine/data/Describe.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "game/vehicle/GrabObject.h"

namespace cw {

namespace {
// The collider may sit on a child of the car, so the search climbs through the parents.
GrabObject* CarOf(Collider& c) { return c.gameObject().GetComponentInParent<GrabObject>(true); }
}  // namespace

void Scanner::Start() {
  instance = this;
  inTrigger_.reserve(16);  // the cars in front at once, room taken before play
}

GrabObject* Scanner::Selected() const { return selected_.Get(); }

GrabObject* Scanner::Grabbed() const { return grabNow_ ? selected_.Get() : nullptr; }

// A null or dead testedObject stands for the selected car. Passing also means that selected_ is
// live, which lets Grab and Release dereference it unchecked.
bool Scanner::Accepts(GrabObject* testedObject) const {
  GrabObject* selected = selected_.Get();
  GrabObject* candidate = GrabObject::IsLive(testedObject) ? testedObject : selected;
  return candidate == selected && GrabObject::IsLive(selected);
}

bool Scanner::Grab(GrabObject* testedObject) {
  if (!Accepts(testedObject)) return false;
  grabNow_ = true;
  selected_->Grab(point.Get());
  inTrigger_.clear();
  return true;
}

bool Scanner::Release(GrabObject* testedObject) {
  if (!Accepts(testedObject)) return false;
  grabNow_ = false;
  selected_->DestroyJoint();
  return true;
}

void Scanner::OnTriggerEnter(Collider& other) {
  GrabObject* car = CarOf(other);
  // A car the pool has switched off is not on the road: it is never selected.
  if (!GrabObject::IsLive(car)) return;
  inTrigger_.emplace_back(car);
  if (GrabObject::IsLive(selected_.Get()) || grabNow_) return;
  selected_ = car;
  car->Select();
}

void Scanner::OnTriggerExit(Collider& other) {
  GrabObject* car = CarOf(other);
  if (!car) return;
  if (car == selected_.Get() && GrabObject::IsLive(car)) car->Unselect();
  // One entry goes per exit, so a car that entered with two colliders stays listed, and can be
  // selected again below, until both have left.
  auto it = std::find(inTrigger_.begin(), inTrigger_.end(), Ref<GrabObject>(car));
  if (it != inTrigger_.end()) inTrigger_.erase(it);
  if (grabNow_) return;
  // Entries whose car has gone (destroyed, or switched off by the pool) are dropped.
  std::erase_if(inTrigger_, [](const Ref<GrabObject>& r) { return !GrabObject::IsLive(r.Get()); });
  if (!inTrigger_.empty()) {
    selected_ = inTrigger_.front();
    selected_->Select();
  } else {
    selected_.Reset();
  }
}

void Scanner::Describe(TypeBuilder<Scanner>& d) { d.Field("point", &Scanner::point).Required(); }

CW_REGISTER_COMPONENT(Scanner);

}  // namespace cw
