/*
 * Turns a JSON object tree into a flat list of nodes once, then builds live objects from that list
 * as often as asked. Compiling walks the JSON twice: the first pass fills a table of names, ids
 * and component types, the second compiles the values, whose references may name objects that come
 * later in the file. Both passes and the building code share one index per object, with parents
 * stored before their children. Building creates the objects, runs the field setters, then the
 * OnBuilt hooks; the Instantiate methods then hand the roots to FinishBuild.
 */
#include "engine/data/Template.h"

#include <set>

#include "engine/Engine.h"
#include "engine/data/Codec.h"
#include "engine/scene/Scene.h"

namespace cw {

namespace {

// Objects nested deeper are rejected: the compiler and the transform hierarchy recurse.
constexpr int kMaxObjectDepth = 64;

// Pass 1 rejects an object with a key outside this list, so a key read in either pass must be
// named here too.
const std::initializer_list<std::string_view> kObjectKeys = {"name", "id", "layer", "active", "position",
                                                              "rotation", "scale", "components", "children",
                                                              "template"};

// Holds the state of one compile. ctx_ keeps the address of table_, so a copied Compiler would
// still resolve references in the table of the first one.
class Compiler {
 public:
  Compiler(const DataFile& file, std::vector<Template::Node>& nodes) : nodes_(nodes), ctx_(file, &table_) {}

  // The whole list goes through pass 1 before pass 2 starts, so a field in the first root can
  // refer to an object in the last. n runs on across the roots: when the first has 3 objects in
  // all, the second starts at index 3.
  void CompileRoots(const Json& list) {
    for (size_t i = 0; i < list.size(); ++i) {
      auto s = ctx_.At(i);
      Collect(list[i], -1, "", 1);
    }
    size_t n = 0;
    for (size_t i = 0; i < list.size(); ++i) {
      auto s = ctx_.At(i);
      CompileNode(list[i], n);
    }
    // Done for scenes only: a template on its own may need components that the scene it is placed
    // in supplies.
    CheckNeeds();
  }
  void CompileRoot(const Json& obj) {
    Collect(obj, -1, "", 1);
    size_t n = 0;
    CompileNode(obj, n);
  }
  LoadContext& ctx() { return ctx_; }

 private:
  // Pass 1: the object table (names, ids, component types) that references resolve in.
  void Collect(const Json& j, int parent, const std::string& parentPath, int depth) {
    // Roots have depth 1, so a chain of 64 objects passes and a 65th level fails. The objects
    // inside a nested template are not counted.
    if (depth > kMaxObjectDepth)
      ctx_.Fail("expected objects nested at most " + std::to_string(kMaxObjectDepth) + " levels deep");
    ctx_.CheckKeys(j, kObjectKeys, "an object");
    // nodes_, table_.nodes and places_ grow together, so this index means the same object in all
    // three.
    int index = static_cast<int>(nodes_.size());
    nodes_.emplace_back();
    table_.nodes.emplace_back();
    places_.push_back(ctx_.pointer());
    // This reference and `entry` hold only until the recursion into the children, which grows both
    // vectors and may move their contents.
    Template::Node& node = nodes_.back();
    node.parent = parent;
    ObjectTable::Node& entry = table_.nodes.back();

    if (j.contains("template")) {
      auto s = ctx_.At("template");
      for (auto bad : {"components", "children"})
        if (j.contains(bad)) ctx_.Fail(std::string("a template instance cannot also have \"") + bad + "\"");
      std::string path = CompileAssetPath(j["template"], ctx_);
      if (path.empty()) ctx_.Expected("the path of a template", j["template"]);
      try {
        node.nested = Assets::Load<const Template>(path);
      } catch (const DataError& e) {
        FailAsset(ctx_, path, e);
      }
      // Build takes the first root of an instance as the object, while a scene may have several
      // roots or none.
      if (node.nested->isScene()) ctx_.Fail("\"" + path + "\" is a scene, not an object template");
      node.name = node.nested->rootName();
      // The instance's inner objects get no table entries of their own, so references in this file
      // can reach only its root.
      for (auto& c : node.nested->nodes().front().components) entry.types.push_back(c.type);
    }
    if (j.contains("name")) {
      auto s = ctx_.At("name");
      node.name = Codec<std::string>::Parse(j["name"], ctx_);
      node.hasName = true;
    } else if (!node.nested) {
      node.name = "GameObject";
    }
    // A child "Wheel1" of the root "Vehicle" gets "Vehicle/Wheel1"; a root's path is its bare
    // name. Siblings may share a name and then a path; an id tells them apart.
    entry.path = parentPath.empty() ? node.name : parentPath + "/" + node.name;
    if (j.contains("id")) {
      auto s = ctx_.At("id");
      entry.id = Codec<std::string>::Parse(j["id"], ctx_);
      // insert yields false for an id already taken. ids_ covers all roots of the file but not the
      // ids inside nested templates.
      if (entry.id.empty() || !ids_.insert(entry.id).second) ctx_.Expected("an id used by no other object", j["id"]);
    }
    if (j.contains("components")) {
      auto s = ctx_.At("components");
      const Json& comps = j["components"];
      if (!comps.is_array()) ctx_.Expected("an array of components", comps);
      for (size_t i = 0; i < comps.size(); ++i) {
        auto si = ctx_.At(i);
        const Json& c = comps[i];
        if (!c.is_object() || !c.contains("type")) ctx_.Expected("an object with a \"type\"", c);
        auto st = ctx_.At("type");
        std::string typeName = Codec<std::string>::Parse(c["type"], ctx_);
        const TypeDesc* t = Registry::Find(typeName);
        if (!t) ctx_.Fail("unknown component type \"" + typeName + "\"");
        if (!t->create) ctx_.Fail("component type \"" + typeName + "\" is abstract");
        entry.types.push_back(t);
      }
    }
    if (j.contains("children")) {
      auto s = ctx_.At("children");
      const Json& kids = j["children"];
      if (!kids.is_array()) ctx_.Expected("an array of objects", kids);
      // A copy, since entry may dangle once the first child has been added.
      std::string myPath = entry.path;
      for (size_t i = 0; i < kids.size(); ++i) {
        auto si = ctx_.At(i);
        Collect(kids[i], index, myPath, depth + 1);
      }
    }
  }

  // Pass 2: values, in the same order as pass 1.
  void CompileNode(const Json& j, size_t& next) {
    // Both passes visit an object before its children and the children in array order, so counting
    // the calls gives the index from pass 1. Changing the order in one pass alone would put values
    // on the wrong objects.
    size_t index = next++;
    Template::Node& node = nodes_[index];
    // The has flags let Build tell a value written in the file from a default: an instance that
    // gives only "position" keeps its template's own rotation and scale.
    if (j.contains("layer")) {
      auto s = ctx_.At("layer");
      node.layer = ParseLayer(j["layer"], ctx_);
      node.hasLayer = true;
    }
    if (j.contains("active")) {
      auto s = ctx_.At("active");
      node.active = Codec<bool>::Parse(j["active"], ctx_);
      node.hasActive = true;
    }
    if (j.contains("position")) {
      auto s = ctx_.At("position");
      node.position = Codec<Vec3>::Parse(j["position"], ctx_);
      CheckNumbersWithin(j["position"], ctx_, -kWorldLimit, kWorldLimit);
      node.hasPosition = true;
    }
    if (j.contains("rotation")) {
      auto s = ctx_.At("rotation");
      node.rotation = Codec<Quat>::Parse(j["rotation"], ctx_);
      node.hasRotation = true;
    }
    if (j.contains("scale")) {
      auto s = ctx_.At("scale");
      const Json& sc = j["scale"];
      // A single number scales all axes alike: 2 gives (2, 2, 2).
      node.scale = sc.is_number() ? Vec3(Codec<float>::Parse(sc, ctx_)) : Codec<Vec3>::Parse(sc, ctx_);
      CheckNumbersWithin(sc, ctx_, -kWorldLimit, kWorldLimit);
      node.hasScale = true;
    }
    if (j.contains("components")) {
      auto s = ctx_.At("components");
      const Json& comps = j["components"];
      for (size_t i = 0; i < comps.size(); ++i) {
        auto si = ctx_.At(i);
        // Pass 1 pushed one type per array entry in the same order, so i finds it without another
        // lookup by name.
        const TypeDesc* t = table_.nodes[index].types[node.nested ? 0 : i];
        Template::ComponentEntry e;
        e.type = t;
        if (comps[i].contains("enabled")) {
          auto se = ctx_.At("enabled");
          e.enabled = Codec<bool>::Parse(comps[i]["enabled"], ctx_);
        }
        // Values are compiled once here, and Build only runs the setters. "type" and "enabled" are
        // named because they belong to the entry, not to the component's fields.
        e.setters = CompileFields(comps[i], ctx_, t->fields, t->name, {"type", "enabled"});
        node.components.push_back(std::move(e));
      }
    }
    if (j.contains("children")) {
      auto s = ctx_.At("children");
      const Json& kids = j["children"];
      for (size_t i = 0; i < kids.size(); ++i) {
        auto si = ctx_.At(i);
        CompileNode(kids[i], next);
      }
    }
  }

  // Every type's Needs must be met by some object of the scene, the objects of the
  // templates it places included.
  void CheckNeeds() {
    // All types are gathered before any is checked, so a need can be met by an object later in the
    // list.
    std::vector<const TypeDesc*> present;
    for (size_t i = 0; i < nodes_.size(); ++i) {
      if (nodes_[i].nested) {
        TypesOf(*nodes_[i].nested, present);
      } else {
        present.insert(present.end(), table_.nodes[i].types.begin(), table_.nodes[i].types.end());
      }
    }
    auto check = [&](const TypeDesc& t, std::vector<std::string> place, const std::string& in) {
      for (std::type_index need : t.needs) {
        bool met = false;
        // Tests with IsA, not for equality; `present` includes the type being checked.
        for (const TypeDesc* p : present) met |= p->IsA(need);
        if (met) continue;
        const TypeDesc* n = Registry::Find(need);
        std::string name = n ? n->name : "component";
        ctx_.FailAt(place, t.name + in + " needs a " + name + " in its scene: expected an object with a " + name +
                               " component, found none");
      }
    };
    for (size_t i = 0; i < nodes_.size(); ++i) {
      // The context has left the objects by now, so the place saved in pass 1 lets the error point
      // at, say, objects, 2, components, 0, type.
      std::vector<std::string> place = places_[i];
      if (nodes_[i].nested) {
        std::vector<const TypeDesc*> inner;
        TypesOf(*nodes_[i].nested, inner);
        // A component inside a nested template has no place in this file, so the error points at
        // the "template" key and names the template's path.
        place.push_back("template");
        for (const TypeDesc* t : inner) check(*t, place, " (in " + nodes_[i].nested->path() + ")");
      } else {
        const auto& types = table_.nodes[i].types;
        for (size_t k = 0; k < types.size(); ++k) {
          std::vector<std::string> at = place;
          at.insert(at.end(), {"components", std::to_string(k), "type"});
          check(*types[k], at, "");
        }
      }
    }
  }
  // Descends through templates placed in templates. A node is either an instance or has components
  // of its own, so none is added twice.
  static void TypesOf(const Template& t, std::vector<const TypeDesc*>& out) {
    for (const Template::Node& n : t.nodes()) {
      if (n.nested) TypesOf(*n.nested, out);
      for (const Template::ComponentEntry& c : n.components) out.push_back(c.type);
    }
  }

  std::vector<Template::Node>& nodes_;
  std::vector<std::vector<std::string>> places_;  // the JSON place of each node
  ObjectTable table_;
  LoadContext ctx_;
  std::set<std::string> ids_;
};

}  // namespace

// A root with an "objects" key is a scene; anything else is compiled as a single template object.
// An empty "objects" list is accepted and gives a scene without nodes.
std::shared_ptr<Template> Template::LoadAsset(AssetSource& source) {
  const DataFile& f = source.data();
  auto t = std::make_shared<Template>();
  t->path_ = source.path();
  Compiler c(f, t->nodes_);
  const Json& root = f.root();
  if (root.is_object() && root.contains("objects")) {
    c.ctx().CheckKeys(root, {"objects"}, "a scene");
    auto s = c.ctx().At("objects");
    if (!root["objects"].is_array()) c.ctx().Expected("an array of objects", root["objects"]);
    t->isScene_ = true;
    c.CompileRoots(root["objects"]);
  } else {
    c.CompileRoot(root);
  }
  if (t->nodes_.empty() && !t->isScene_) c.ctx().Fail("a template needs a root object");
  return t;
}

// Works in three sweeps, because a setter may point at any object of `ic`: all must exist before
// the first setter runs, and all setters have run before the first OnBuilt of this file's
// components.
std::vector<GameObject*> Template::Build(Scene& scene, Transform* parent) const {
  InstanceContext ic;
  ic.objects.resize(nodes_.size());
  std::vector<GameObject*> roots;
  for (size_t i = 0; i < nodes_.size(); ++i) {
    const Node& n = nodes_[i];
    // Parents precede their children in nodes_, so the parent's entry is already filled.
    Transform* p = n.parent < 0 ? parent : &ic.objects[static_cast<size_t>(n.parent)]->transform();
    GameObject* o;
    if (n.nested) {
      // The inner Build has already set the template's own values, so only what this file writes
      // is laid over them.
      o = n.nested->Build(scene, p).front();
      if (n.hasName) o->SetName(n.name);
      if (n.hasLayer) o->SetLayer(n.layer);
      if (n.hasActive) o->SetActive(n.active);
      if (n.hasPosition) o->transform().SetLocalPosition(n.position);
      if (n.hasRotation) o->transform().SetLocalRotation(n.rotation);
      if (n.hasScale) o->transform().SetLocalScale(n.scale);
    } else {
      o = scene.CreateObjectForBuild(n.name, p);
      o->SetLayer(n.layer);
      o->SetActive(n.active);  // the object is still being built: no hooks run
      o->transform().SetLocalPosition(n.position);
      o->transform().SetLocalRotation(n.rotation);
      o->transform().SetLocalScale(n.scale);
      // The later sweeps pair components()[k] with n.components[k], so nothing else may be added
      // to the object ahead of these.
      for (auto& c : n.components) o->AddComponent(*c.type).SetEnabled(c.enabled);
    }
    ic.objects[i] = o;
    if (n.parent < 0) roots.push_back(o);
  }
  for (size_t i = 0; i < nodes_.size(); ++i) {
    const Node& n = nodes_[i];
    if (n.nested) continue;
    const auto& comps = ic.objects[i]->components();
    for (size_t k = 0; k < n.components.size(); ++k)
      for (auto& s : n.components[k].setters) s(*comps[k], ic);
  }
  // Components inside a nested template had their OnBuilt during the inner Build, before this
  // file's setters ran.
  for (size_t i = 0; i < nodes_.size(); ++i)
    if (!nodes_[i].nested)
      for (size_t k = 0; k < nodes_[i].components.size(); ++k) ic.objects[i]->components()[k]->OnBuilt();
  return roots;
}

GameObject* Template::Instantiate(Scene& scene) const {
  auto roots = Build(scene, nullptr);
  scene.FinishBuild(roots);
  return roots.front();
}

GameObject* Template::Instantiate(Scene& scene, const Vec3& position, const Quat& rotation, Transform* parent) const {
  auto roots = Build(scene, parent);
  // Set before FinishBuild, so that Awake finds the object at the requested pose; the scale stays
  // the template's.
  roots.front()->transform().SetPositionAndRotation(position, rotation);
  scene.FinishBuild(roots);
  return roots.front();
}

void Template::InstantiateScene(Scene& scene) const {
  auto roots = Build(scene, nullptr);
  scene.FinishBuild(roots);
}

GameObject* Instantiate(const Template& t) { return t.Instantiate(Scene::RequireActive()); }
GameObject* Instantiate(const Template& t, const Vec3& position, const Quat& rotation, Transform* parent) {
  return t.Instantiate(Scene::RequireActive(), position, rotation, parent);
}

}  // namespace cw
