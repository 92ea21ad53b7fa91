#pragma once
// Relays a numbered trigger (from an animation event or an event list) to one of several
// authored event lists and to code listeners, so authored content can react without code.
#include <vector>

#include "engine/scene/CallbackList.h"
#include "engine/scene/Component.h"
#include "engine/scene/EventList.h"

namespace cw {

class SimpleAction : public Component {
 public:
  std::vector<EventList> actions;  // trigger i raises entry i modulo their number
  CallbackList<int> events;        // code listeners, given the trigger number

  void Action(int i);
  static void Describe(TypeBuilder<SimpleAction>& d);
};

}  // namespace cw
