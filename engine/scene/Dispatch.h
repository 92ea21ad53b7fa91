#pragma once
// The one guard between the engine and behaviour code. Hooks, trigger contacts,
// pointer events, event-list reactions, callback lists, animation events, routines
// and delayed calls all call through here: a reaction that throws is logged with
// its object, component and operation, and the caller goes on with the frame.
#include <exception>
#include <string_view>

namespace cw {

class Component;

// Logs one failed reaction. `component` may be null (a callback bound to no component).
void ReportFailure(const Component* component, std::string_view operation, std::string_view what) noexcept;

template <class F>
bool Dispatch(const Component* component, std::string_view operation, F&& f) noexcept {
  try {
    f();
    return true;
  } catch (const std::exception& e) {
    ReportFailure(component, operation, e.what());
  } catch (...) {
    ReportFailure(component, operation, "unknown exception");
  }
  return false;
}

}  // namespace cw
