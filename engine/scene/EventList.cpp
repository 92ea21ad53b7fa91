/*
 * Turns reactions authored as JSON into calls on components. CompileData checks the JSON against
 * the registry once and returns a function that fills an EventList with the objects of one
 * instance; Raise later finds the component on each target and calls the operation. Types and
 * operations are kept as plain pointers from compiling to raising, so the registry's entries must
 * stay where they are.
 */
#include "engine/scene/EventList.h"

#include "engine/core/Log.h"
#include "engine/data/Codec.h"
#include "engine/scene/Dispatch.h"

namespace cw {

// The second bound in the loop covers a reaction that shortens the list: with three found and one
// left after the first call, the loop ends at i = 1 instead of reading past the end.
void EventList::Raise() const {
  // The reactions the raise found; one added by a reaction waits for the next raise. Each is
  // copied before it runs: an added one may move the list.
  for (size_t i = 0, n = reactions_.size(); i < n && i < reactions_.size(); ++i) {
    const EventReaction r = reactions_[i];
    GameObject* o = r.target.Get();
    if (!o) continue;  // the target is gone; nothing to call
    // Looked up at each raise, so a component added or replaced since loading is the one that gets
    // called.
    Component* c = o->GetComponent(*r.type);
    if (!c) {
      Log::Warn("event list: '" + o->name() + "' has no " + r.type->name + " for " + r.op->name);
      continue;
    }
    Dispatch(c, r.op->name, [&] { r.op->call(*c, r.arg); });
  }
}

std::function<void(EventList&, const InstanceContext&)> EventList::CompileData(const Json& j, LoadContext& c) {
  if (!j.is_array()) c.Expected("an array of reactions", j);
  struct Compiled {
    // Index into InstanceContext::objects, not a reference, since one compiled list serves many
    // instances. The same goes for argObject, where -1 means that arg holds the value.
    int target;
    const TypeDesc* type;
    const OpDesc* op;
    ArgValue arg;
    int argObject = -1;
  };
  std::vector<Compiled> out;
  for (size_t i = 0; i < j.size(); ++i) {
    auto si = c.At(i);
    const Json& r = j[i];
    c.CheckKeys(r, {"target", "component", "op", "arg"}, "a reaction");
    for (auto key : {"target", "component", "op"})
      if (!r.contains(key)) c.Fail(std::string("a reaction needs \"") + key + "\"");
    Compiled e{};
    const TypeDesc* type;
    {
      // The component is read before the target, because resolving the target is given the type it
      // is meant to have.
      auto s = c.At("component");
      std::string name = Codec<std::string>::Parse(r["component"], c);
      type = Registry::Find(name);
      if (!type) c.Fail("unknown component type \"" + name + "\"");
    }
    {
      auto s = c.At("target");
      e.target = CompileObjectRef(r["target"], c, &type->type, type->name);
      if (e.target < 0) c.Expected("the id or path of the target object", r["target"]);
    }
    {
      auto s = c.At("op");
      std::string name = Codec<std::string>::Parse(r["op"], c);
      e.op = type->FindOp(name);
      if (!e.op) {
        std::string ops;
        for (auto& o : type->ops) ops += (ops.empty() ? "" : ", ") + o.name;
        c.Fail(type->name + " has no operation \"" + name + "\" callable from data" +
               (ops.empty() ? "" : " (operations: " + ops + ")"));
      }
    }
    e.type = type;
    if (e.op->arg == ArgKind::None) {
      if (r.contains("arg")) {
        auto s = c.At("arg");
        c.Fail(e.op->name + " takes no argument");
      }
    } else {
      if (!r.contains("arg")) c.Fail(e.op->name + " takes " + std::string(ArgKindName(e.op->arg)) + " \"arg\"");
      auto s = c.At("arg");
      const Json& a = r["arg"];
      // An object argument stays an index until there is an instance. A negative index is accepted
      // here, unlike for the target, and the operation then receives the empty ArgValue.
      if (e.op->arg == ArgKind::Object)
        e.argObject = CompileObjectRef(a, c, nullptr, {});
      else
        e.arg = ParseArg(a, e.op->arg, c);
    }
    out.push_back(std::move(e));
  }
  // The compiled reactions are captured by value, so the function outlives this call and can run
  // once per instance. It replaces what the list held rather than adding to it.
  return [out](EventList& list, const InstanceContext& ic) {
    list.reactions_.clear();
    for (const Compiled& e : out) {
      EventReaction r;
      r.target = ic.objects[static_cast<size_t>(e.target)];
      r.type = e.type;
      r.op = e.op;
      r.arg = e.argObject >= 0 ? ArgValue(Ref<GameObject>(ic.objects[static_cast<size_t>(e.argObject)])) : e.arg;
      list.reactions_.push_back(std::move(r));
    }
  };
}

ArgValue EventList::ParseArg(const Json& j, ArgKind kind, LoadContext& c) {
  switch (kind) {
    case ArgKind::Bool: return Codec<bool>::Parse(j, c);
    case ArgKind::Int: return Codec<int>::Parse(j, c);
    case ArgKind::Float: return Codec<float>::Parse(j, c);
    case ArgKind::String: return Codec<std::string>::Parse(j, c);
    case ArgKind::Object: c.Fail("an object argument is not possible here");
    case ArgKind::None: break;
  }
  return {};
}

Json EventList::WriteData(const EventList& e) {
  Json a = Json::array();
  for (auto& r : e.reactions_)
    a.push_back({{"target", r.target ? Json(r.target->name()) : Json(nullptr)}, {"component", r.type->name}, {"op", r.op->name}});
  return a;
}

}  // namespace cw
