#pragma once
// The trigger volume in front of the vehicle that decides which car the hands take:
// the cars inside in the order they came in, the first of them selected (lit up), the
// selection moving on when the selected car leaves. A grab hands the grab point to the
// selected car.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace cw {

class GrabObject;

class Scanner : public Component {
 public:
  Ref<GameObject> point;

  static inline Ref<Scanner> instance;

  GrabObject* Selected() const;
  // The selected car while it is carried, otherwise none.
  GrabObject* Grabbed() const;
  // Both act on the selected car only: `testedObject`, when it is a live car, must be it.
  bool Grab(GrabObject* testedObject);
  bool Release(GrabObject* testedObject);

  // Cars inside, oldest first, once per collider of theirs that came in.
  const std::vector<Ref<GrabObject>>& inTrigger() const { return inTrigger_; }
  bool grabNow() const { return grabNow_; }

  void Start() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  static void Describe(TypeBuilder<Scanner>& d);

 private:
  bool Accepts(GrabObject* testedObject) const;

  Ref<GrabObject> selected_;
  std::vector<Ref<GrabObject>> inTrigger_;
  bool grabNow_ = false;
};

}  // namespace cw
