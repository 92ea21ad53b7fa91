#pragma once
// Relays the contacts of a trigger volume to two callback lists, optionally for the
// player vehicle only.
#include "engine/scene/CallbackList.h"
#include "engine/scene/Component.h"

namespace cw {

class Trigger : public Component {
 public:
  CallbackList<GameObject*> enterEvents;
  CallbackList<GameObject*> exitEvents;
  bool checkPlayerOnly = false;

  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  static void Describe(TypeBuilder<Trigger>& d);

 private:
  bool Counts(Collider& other) const;
};

}  // namespace cw
