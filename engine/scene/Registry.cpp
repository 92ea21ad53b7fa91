/*
 * Keeps one process-wide table of component types and turns a registered name or C++ type into its
 * description. Adding a type only stores its builder. The first lookup or full listing that
 * reaches the entry runs that builder, and later ones return the same stored object. A lookup made
 * before the type is added gives null and is not remembered. Physics layer names live in a
 * separate table, filled and searched on their own.
 */
#include "engine/scene/Registry.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "engine/core/Log.h"

namespace cw {

namespace {
struct Entry {
  std::string name;
  std::type_index type;
  Registry::Builder builder;
  std::unique_ptr<TypeDesc> desc;
  uint16_t index = 0;
  bool building = false;
};

struct Tables {
  // Held by pointer so that an Entry keeps its address when the vector grows; both maps point at
  // these entries.
  std::vector<std::unique_ptr<Entry>> entries;
  std::unordered_map<std::string, Entry*> byName;
  std::unordered_map<std::type_index, Entry*> byType;
};

Tables& T() {
  static Tables t;
  return t;
}

std::map<std::string, int, std::less<>>& LayerTable() {
  static std::map<std::string, int, std::less<>> names;
  return names;
}

const TypeDesc* Build(Entry* e) {
  if (e->desc) return e->desc.get();
  if (e->building) return nullptr;  // a Base<> cycle; reported by the caller
  e->building = true;
  // Filled in a local and stored only once the builder returns, so a lookup made from inside the
  // builder cannot see a half-built description.
  auto d = std::make_unique<TypeDesc>();
  d->name = e->name;
  d->type = e->type;
  d->index = e->index;
  e->builder(*d);
  e->desc = std::move(d);
  e->building = false;
  return e->desc.get();
}
}  // namespace

std::string_view ArgKindName(ArgKind k) {
  switch (k) {
    case ArgKind::None: return "no argument";
    case ArgKind::Bool: return "a bool";
    case ArgKind::Int: return "an int";
    case ArgKind::Float: return "a float";
    case ArgKind::String: return "a string";
    case ArgKind::Object: return "an object reference";
  }
  return "?";
}

const FieldDesc<Component>* TypeDesc::FindField(std::string_view n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const OpDesc* TypeDesc::FindOp(std::string_view n) const {
  for (auto& o : ops)
    if (o.name == n) return &o;
  return nullptr;
}

bool TypeDesc::IsA(std::type_index t) const {
  // Looks through one flat list without recursing, so a more distant ancestor matches only if it
  // is itself in bases.
  return type == t || std::find(bases.begin(), bases.end(), t) != bases.end();
}

bool TypeDesc::IsA(const TypeDesc& other) const { return IsA(other.type); }

Registry& Registry::Global() {
  static Registry registry;
  return registry;
}

bool Registry::Add(std::string name, std::type_index type, Builder builder) {
  auto& t = T();
  if (t.byName.count(name)) {
    Log::Error("component type registered twice: " + name);
    return false;
  }
  auto e = std::make_unique<Entry>(Entry{name, type, std::move(builder), nullptr});
  // Taken before the push, so the first type gets 0 and the third gets 2. The cap keeps the cast
  // from wrapping.
  e->index = static_cast<uint16_t>(std::min<size_t>(t.entries.size(), UINT16_MAX));
  t.byName[name] = e.get();
  t.byType[type] = e.get();
  t.entries.push_back(std::move(e));
  return true;
}

bool Registry::AddLayerName(std::string name, int layer) {
  // Only the name has to be new; two names may share a number.
  if (layer < 0 || layer > 31 || LayerTable().count(name)) {
    Log::Error("physics layer name \"" + name + "\" is taken or its layer is not 0 to 31");
    return false;
  }
  LayerTable()[std::move(name)] = layer;
  return true;
}

std::optional<int> Registry::FindLayer(std::string_view name) {
  auto it = LayerTable().find(name);
  if (it == LayerTable().end()) return std::nullopt;
  return it->second;
}

std::string Registry::LayerNames() {
  std::vector<std::pair<int, std::string>> byLayer;
  for (auto& [n, l] : LayerTable()) byLayer.emplace_back(l, n);
  // The table is ordered by name; sorting the pairs orders them by number, then by name.
  std::sort(byLayer.begin(), byLayer.end());
  std::string out;
  for (auto& [l, n] : byLayer) out += (out.empty() ? "" : ", ") + n + " (" + std::to_string(l) + ")";
  return out.empty() ? "none" : out;
}

const TypeDesc* Registry::Find(std::string_view name) {
  auto& t = T();
  auto it = t.byName.find(std::string(name));
  return it == t.byName.end() ? nullptr : Build(it->second);
}

const TypeDesc* Registry::Find(std::type_index type) {
  auto& t = T();
  auto it = t.byType.find(type);
  return it == t.byType.end() ? nullptr : Build(it->second);
}

std::vector<const TypeDesc*> Registry::All() {
  std::vector<const TypeDesc*> all;
  // Follows registration order and builds whatever no lookup has reached yet. Called from inside a
  // builder, it holds null for the type being built.
  for (auto& e : T().entries) all.push_back(Build(e.get()));
  return all;
}

const TypeDesc* FindTypeDesc(const std::type_info& type) { return Registry::Find(std::type_index(type)); }

}  // namespace cw
