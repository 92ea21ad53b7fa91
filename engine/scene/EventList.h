#pragma once
// A configurable event list: reactions authored in data (target object, component
// type, operation, optional argument), checked when the data loads and raised by
// code, calling each operation through the registry.
//
//   "onLevelEndEvents": [
//     {"target": "Results", "component": "ResultsTab", "op": "CompleteLevel"},
//     {"target": "Hint", "component": "Hint", "op": "ShowHint", "arg": 2}
//   ]
#include <functional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Registry.h"

namespace cw {

class LoadContext;
struct InstanceContext;

struct EventReaction {
  Ref<GameObject> target;
  const TypeDesc* type = nullptr;
  const OpDesc* op = nullptr;
  ArgValue arg;
};

class EventList {
 public:
  void Raise() const;
  void Add(EventReaction r) { reactions_.push_back(std::move(r)); }
  const std::vector<EventReaction>& reactions() const { return reactions_; }
  size_t size() const { return reactions_.size(); }

  static std::function<void(EventList&, const InstanceContext&)> CompileData(const Json& j, LoadContext& c);
  static Json WriteData(const EventList& e);
  // The value of an operation's argument as data gives it (not object references,
  // which need the file's objects); fails for a wrong kind.
  static ArgValue ParseArg(const Json& j, ArgKind kind, LoadContext& c);

 private:
  std::vector<EventReaction> reactions_;
};

}  // namespace cw
