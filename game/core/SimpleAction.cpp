#include "game/core/SimpleAction.h"

#include "engine/data/Describe.h"

namespace cw {

void SimpleAction::Action(int i) {
  if (!actions.empty()) {
    const int n = static_cast<int>(actions.size());
    // A negative number counts back from the end rather than indexing before the start.
    actions[static_cast<size_t>(((i % n) + n) % n)].Raise();
  }
  events.Raise(i);
}

void SimpleAction::Describe(TypeBuilder<SimpleAction>& d) {
  d.Field("actions", &SimpleAction::actions).Op("Action", &SimpleAction::Action);
}

CW_REGISTER_COMPONENT(SimpleAction);

}  // namespace cw
