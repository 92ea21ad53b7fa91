/*
 * Gathers the frame's events in one reused buffer, window first, then script.
 */
#include "engine/input/InputModule.h"

namespace cw {

void InputModule::BeginFrame() {
  events_.clear();
  if (source_) source_(events_);
  script_.Drain(events_);
  if (observer_) observer_(events_);
  state_.BeginFrame(events_);
}

}  // namespace cw
