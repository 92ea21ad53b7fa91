#pragma once
// The engine's input step: at the start of every frame it gathers the window's events (when
// there is a window) and then the scripted ones, and applies them all to the input state.
#include <functional>
#include <vector>

#include "engine/Engine.h"
#include "engine/input/InputState.h"
#include "engine/input/ScriptedInput.h"

namespace cw {

class InputModule : public EngineModule {
 public:
  using EventSource = std::function<void(std::vector<InputEvent>&)>;
  using EventObserver = std::function<void(const std::vector<InputEvent>&)>;

  void BeginFrame() override;

  // The platform layer installs the window's event pump here.
  void SetEventSource(EventSource source) { source_ = std::move(source); }
  // Sees every frame's events, from the window and the script, just before they apply
  // (the input recorder).
  void SetEventObserver(EventObserver observer) { observer_ = std::move(observer); }
  ScriptedInput& script() { return script_; }
  const InputState& state() const { return state_; }

 private:
  EventSource source_;
  EventObserver observer_;
  ScriptedInput script_;
  InputState state_;
  std::vector<InputEvent> events_;
};

}  // namespace cw
