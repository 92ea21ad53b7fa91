#include "engine/scene/Scene.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <stdexcept>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/Dispatch.h"
#include "engine/scene/Registry.h"
#include "engine/time/Scheduler.h"

namespace cw {

namespace {
Scene* active = nullptr;
constexpr uint8_t kHookBits[3] = {kHookUpdate, kHookFixedUpdate, kHookLateUpdate};
constexpr uint8_t kStepHooks = kHookUpdate | kHookFixedUpdate | kHookLateUpdate;
constexpr int kUpdate = 0, kFixed = 1, kLate = 2;
}  // namespace

void CallSafely(Component& c, void (Component::*hook)(), std::string_view name) {
  // The result is dropped: a hook that throws counts as run, and a failed Awake or Start is not
  // tried again.
  Dispatch(&c, name, [&] { (c.*hook)(); });
}

Scene* Scene::Active() { return active; }
Scene& Scene::RequireActive() {
  if (!active) throw std::logic_error("no running Engine");
  return *active;
}
void Scene::SetActive(Scene* scene) { active = scene; }

Scene::Scene(Engine& engine, std::string name, int buildIndex)
    : engine_(engine), name_(std::move(name)), buildIndex_(buildIndex) {
  // The first objects given up in play take no room of their own.
  destroyObjects_.reserve(16);
  destroyComponents_.reserve(16);
}

// Unload reaches the engine's scheduler for components it destroys, so the engine must outlive the
// scene.
Scene::~Scene() { Unload(); }

GameObject* Scene::CreateObject(std::string name, Transform* parent) {
  auto* o = new GameObject(*this, std::move(name));
  roots_.push_back(o);  // moved under its parent from the back of the roots
  if (parent) {
    o->transform().SetParent(parent, false);
  } else {
    RefreshActivation(*o);
  }
  return o;
}

GameObject* Scene::CreateObjectForBuild(std::string name, Transform* parent) {
  auto* o = new GameObject(*this, std::move(name));
  o->constructing_ = true;
  // A root first, as every new object is: moving it under its parent then finds it at the back.
  roots_.push_back(o);
  if (parent) o->transform().SetParent(parent, false);
  return o;
}

void Scene::FinishBuild(const std::vector<GameObject*>& roots) {
  auto clear = [](GameObject& o) { o.constructing_ = false; };
  // Flags are cleared in all the trees before one joint refresh, so the creation order of types
  // holds across the roots.
  for (GameObject* r : roots) VisitTree(r, clear);
  RefreshActivation(roots);
}

void Scene::RemoveRoot(GameObject& o) {
  // From the back: an object built under a parent was a root for a moment, the newest one.
  auto it = std::find(roots_.rbegin(), roots_.rend(), &o);
  if (it != roots_.rend()) roots_.erase(std::next(it).base());
}

void Scene::IndexComponent(Component& c) {
  if (c.typeIndex_ == Component::kNoTypeIndex) {
    ++unindexed_;
    return;
  }
  if (byType_.size() <= c.typeIndex_) byType_.resize(c.typeIndex_ + 1u);
  std::vector<Component*>& list = byType_[c.typeIndex_];
  c.typeSlot_ = static_cast<uint32_t>(list.size());
  list.push_back(&c);
}

void Scene::UnindexComponent(Component& c) {
  if (c.typeIndex_ == Component::kNoTypeIndex) {
    --unindexed_;
    return;
  }
  std::vector<Component*>& list = byType_[c.typeIndex_];
  if (c.typeSlot_ >= list.size() || list[c.typeSlot_] != &c) return;
  list[c.typeSlot_] = list.back();
  list[c.typeSlot_]->typeSlot_ = c.typeSlot_;
  list.pop_back();
}

int Scene::RootIndex(const GameObject& o) const {
  auto it = std::find(roots_.begin(), roots_.end(), &o);
  return it == roots_.end() ? -1 : static_cast<int>(it - roots_.begin());
}

// An object moved under an inactive parent is switched off here, and one moved out is switched on
// if its own flag allows.
void Scene::OnParentChanged(GameObject& o) { RefreshActivation(o); }

size_t Scene::objectCount() const {
  size_t n = 0;
  auto count = [&](GameObject&) { ++n; };
  for (GameObject* r : roots_) ReadTree(r, count);
  return n;
}

GameObject* Scene::Find(std::string_view path, bool includeInactive) const {
  // For "Canvas/Panel/Title" the root must be named "Canvas" and "Panel/Title" is looked up below
  // it. Roots may share a name, so a miss under one goes on to the next.
  size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (GameObject* r : roots_) {
    if (r->isDestroying() || r->name() != head) continue;
    GameObject* o = r;
    if (slash != std::string_view::npos) {
      Transform* t = r->transform().Find(path.substr(slash + 1));
      o = t ? &t->gameObject() : nullptr;
    }
    if (o && !o->isDestroying() && (includeInactive || o->activeInHierarchy())) return o;
  }
  return nullptr;
}

// --- activation ------------------------------------------------------------

void Scene::RefreshActivation(GameObject* const* roots, size_t count) {
  const auto lease = activationRooms_.Take();
  ActivationRoom& room = *lease;
  std::vector<GameObject*>& on = room.on;
  std::vector<GameObject*>& off = room.off;
  on.clear();
  off.clear();
  auto collect = [&](auto& self, GameObject& o, bool parentActive) -> void {
    bool now = parentActive && o.activeSelf_ && !o.constructing_ && !o.destroying_;
    if (now == o.activeInHierarchy_) return;  // the subtree below keeps its state too
    o.activeInHierarchy_ = now;
    (now ? on : off).push_back(&o);
    for (Transform* c : o.transform().children()) self(self, c->gameObject(), now);
  };
  for (size_t i = 0; i < count; ++i) {
    GameObject* p = roots[i]->parent();
    collect(collect, *roots[i], p ? p->activeInHierarchy_ : true);
  }

  // The components as found: a disable hook may destroy a sibling component.
  const auto stop = [this](Component& c) {
    StopComponent(c);
    if (c.enabledEffective_) DisableNow(c);
  };
  for (GameObject* o : off) o->ForEachComponentAsFound(stop);

  if (on.empty()) return;
  // Creation in a batch follows each type's declared order, then hierarchy order.
  std::vector<Ref<Component>>& batch = room.batch;
  batch.clear();
  for (GameObject* o : on)
    for (auto& c : o->components_) batch.emplace_back(c.get());
  const auto orderOf = [](const Ref<Component>& r) { return r->type() ? r->type()->order : 0; };
  if (batch.size() > 32) {
    std::stable_sort(batch.begin(), batch.end(),
                     [&](const Ref<Component>& a, const Ref<Component>& b) { return orderOf(a) < orderOf(b); });
  } else {
    // Small batches (steady play) sort in place, stably, without the room stable_sort takes.
    for (size_t i = 1; i < batch.size(); ++i)
      for (size_t j = i; j > 0 && orderOf(batch[j]) < orderOf(batch[j - 1]); --j) std::swap(batch[j], batch[j - 1]);
  }
  for (auto& r : batch) {
    Component* c = r.Get();
    if (!c || c->destroying_ || !c->owner_->activeInHierarchy_) continue;
    if (!c->awoken_) {
      c->awoken_ = true;
      CallSafely(*c, &Component::Awake, "Awake");
    }
    if ((c = r.Get()) && c->enabled_ && !c->enabledEffective_ && c->owner_->activeInHierarchy_ && !c->destroying_)
      EnableNow(*c);
  }
}

void Scene::OnComponentAttached(Component& c) {
  // On an inactive object nothing runs yet; RefreshActivation awakes the component once the object
  // becomes active.
  if (!c.owner_->activeInHierarchy_) return;
  Ref<Component> r(&c);
  c.awoken_ = true;
  CallSafely(c, &Component::Awake, "Awake");
  // The Ref is tested first, since c must not be touched if Awake destroyed it.
  if (r && c.enabled_ && !c.enabledEffective_ && c.owner_->activeInHierarchy_ && !c.destroying_) EnableNow(c);
}

void Scene::EnableNow(Component& c) {
  c.enabledEffective_ = true;
  AddHooks(c);
  if (!c.started_ && !c.startQueued_) {
    if (c.hooks_ & (kHookStart | kStepHooks)) {
      c.startQueued_ = true;
      pendingStart_.emplace_back(&c);
    } else {
      c.started_ = true;  // nothing to start and no step for it to gate
    }
  }
  CallSafely(c, &Component::OnEnable, "OnEnable");
}

void Scene::DisableNow(Component& c) {
  c.enabledEffective_ = false;
  RemoveHooks(c);
  CallSafely(c, &Component::OnDisable, "OnDisable");
}

void Scene::StopComponent(Component& c) {
  engine_.scheduler().StopRoutines(&c);
}

// --- hook lists --------------------------------------------------------------

bool Scene::InHookLists(const Component& c) { return c.hookSlot_[0] >= 0 || c.hookSlot_[1] >= 0 || c.hookSlot_[2] >= 0; }

void Scene::AddHooks(Component& c) {
  if (!(c.hooks_ & kStepHooks) || c.parked_) return;
  if (!InHookLists(c)) c.hookSeq_ = nextHookSeq_++;
  // Enabled while asleep: it takes its place in the order now, and its slots when it wakes.
  if (c.owner_->dormant_ && c.CanSleep()) {
    c.parked_ = true;
    return;
  }
  for (int i = 0; i < 3; ++i) {
    if (!(c.hooks_ & kHookBits[i]) || c.hookSlot_[i] >= 0) continue;
    c.hookSlot_[i] = static_cast<int>(hooks_[i].items.size());
    hooks_[i].items.push_back(&c);
  }
}

void Scene::RemoveHooks(Component& c) {
  if (c.parked_ && !woken_.empty()) std::erase(woken_, &c);
  c.parked_ = false;
  for (int i = 0; i < 3; ++i) {
    if (c.hookSlot_[i] < 0) continue;
    hooks_[i].items[static_cast<size_t>(c.hookSlot_[i])] = nullptr;
    ++hooks_[i].holes;
    c.hookSlot_[i] = -1;
  }
}

void Scene::SetDormant(GameObject& root, bool dormant) {
  if (root.destroying_) return;
  auto apply = [&](GameObject& o) {
    if (o.dormant_ == dormant) return;
    o.dormant_ = dormant;
    for (auto& up : o.components_) {
      Component& c = *up;
      if (dormant) {
        if (InHookLists(c) && c.CanSleep()) {
          RemoveHooks(c);
          c.parked_ = true;
        }
      } else if (c.parked_) {
        woken_.push_back(&c);
      }
      if ((c.hooks_ & kHookDormancy) && c.awoken_ && !c.destroying_)
        CallSafely(c, &Component::OnDormancyChanged, "OnDormancyChanged");
    }
  };
  ReadTree(&root, apply);
  WakeParked();
}

void Scene::WakeParked() {
  if (woken_.empty()) return;
  for (const HookList& h : hooks_)
    if (h.iterating) return;
  // A component may have been disabled, destroyed or put to sleep again since it woke.
  std::erase_if(woken_, [](const Component* c) { return !c->parked_ || c->owner_->dormant_; });
  std::sort(woken_.begin(), woken_.end(), [](const Component* a, const Component* b) { return a->hookSeq_ < b->hookSeq_; });
  for (int i = 0; i < 3; ++i) {
    Compact(i);
    std::vector<Component*>& items = hooks_[i].items;
    const size_t before = items.size();
    for (Component* c : woken_)
      if (c->hooks_ & kHookBits[i]) items.push_back(c);
    if (items.size() == before) continue;
    // Both runs are in joining order: one merge puts the woken back where they were. The room for
    // it is kept, so that waking in play takes nothing from the heap once it has grown.
    const auto bySeq = [](const Component* a, const Component* b) { return a->hookSeq_ < b->hookSeq_; };
    mergeRoom_.clear();
    std::merge(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(before),
               items.begin() + static_cast<std::ptrdiff_t>(before), items.end(), std::back_inserter(mergeRoom_), bySeq);
    items.swap(mergeRoom_);
    for (size_t k = 0; k < items.size(); ++k) items[k]->hookSlot_[i] = static_cast<int>(k);
  }
  for (Component* c : woken_) c->parked_ = false;
  woken_.clear();
}

void Scene::Compact(int list) {
  HookList& h = hooks_[list];
  // Passes can nest, so entries are moved only when none is walking this list.
  if (h.holes == 0 || h.iterating) return;
  size_t w = 0;
  for (Component* c : h.items)
    if (c) {
      c->hookSlot_[list] = static_cast<int>(w);
      h.items[w++] = c;
    }
  h.items.resize(w);
  h.holes = 0;
}

void Scene::RunHooks(int list, void (Component::*hook)(), std::string_view name) {
  HookList& h = hooks_[list];
  ++h.iterating;
  // Components enabled during the pass are appended past `n` and wait for the next one. One guard
  // for the whole pass, not one a hook (in WebAssembly each costs): a hook that throws is reported
  // as CallSafely would, and the pass goes on with the next.
  const size_t n = h.items.size();
  for (size_t i = 0; i < n; ++i) {
    try {
      for (; i < n; ++i) {
        Component* c = h.items[i];
        if (c && c->started_) (c->*hook)();
      }
    } catch (const std::exception& e) {
      ReportFailure(h.items[i], name, e.what());
    } catch (...) {
      ReportFailure(h.items[i], name, "unknown exception");
    }
  }
  --h.iterating;
  Compact(list);
}

void Scene::RunPendingStarts() {
  // Far parts fall asleep and near ones wake here, where no hook list is being run.
  bands_.Apply();
  WakeParked();
  // Starts queued by Start hooks (a template instanced in Start) run in this same call.
  // The batch and the queue trade their room, so both keep it.
  const auto lease = startRooms_.Take();
  std::vector<Ref<Component>>& batch = *lease;
  while (!pendingStart_.empty()) {
    batch.swap(pendingStart_);
    for (auto& r : batch) {
      Component* c = r.Get();
      if (!c) continue;
      c->startQueued_ = false;
      if (c->started_ || !c->enabledEffective_) continue;  // queued again when re-enabled
      c->started_ = true;
      CallSafely(*c, &Component::Start, "Start");
    }
    batch.clear();
  }
}

void Scene::RunFixedUpdate() { RunHooks(kFixed, &Component::FixedUpdate, "FixedUpdate"); }
void Scene::RunUpdate() { RunHooks(kUpdate, &Component::Update, "Update"); }
void Scene::RunLateUpdate() { RunHooks(kLate, &Component::LateUpdate, "LateUpdate"); }

// --- destruction -------------------------------------------------------------

void Scene::Destroy(GameObject* object) {
  if (object && !object->destroying_) destroyObjects_.emplace_back(object);
}

void Scene::Destroy(Component* component) {
  if (component && !component->destroying_) destroyComponents_.emplace_back(component);
}

void Scene::ProcessDestroyQueue() {
  // The batches and the queues trade their room, so both keep it.
  const auto lease = destroyBatches_.Take();
  while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
    std::vector<Ref<Component>>& comps = lease->comps;
    comps.swap(destroyComponents_);
    for (auto& r : comps)
      if (Component* c = r.Get()) DestroyImmediate(c);
    comps.clear();
    std::vector<Ref<GameObject>>& objs = lease->objs;
    objs.swap(destroyObjects_);
    for (auto& r : objs)
      if (GameObject* o = r.Get()) DestroyImmediate(o);
    objs.clear();
  }
}

void Scene::DestroyImmediate(Component* c) {
  if (!c || c->destroying_) return;
  GameObject& o = *c->owner_;
  StopComponent(*c);
  if (c->enabledEffective_) DisableNow(*c);
  c->destroying_ = true;
  RemoveHooks(*c);
  engine_.scheduler().CancelInvoke(c, {});
  if (c->awoken_) CallSafely(*c, &Component::OnDestroy, "OnDestroy");
  auto it = std::find_if(o.components_.begin(), o.components_.end(), [&](auto& p) { return p.get() == c; });
  if (it != o.components_.end()) {
    UnindexComponent(*c);
    o.components_.erase(it);
  }
  o.RecountTypes();
}

void Scene::DestroyImmediate(GameObject* object) {
  if (!object || object->destroying_) return;
  // Room kept per depth (an OnDestroy may destroy objects itself), so that a level's unload, one
  // root at a time, does not allocate for every object it takes down.
  {  // the room is free again once the subtree is switched off
    const auto lease = destroyRooms_.Take();
    DestroyRoom& room = *lease;
    std::vector<GameObject*>& tree = room.tree;
    tree.clear();
    auto collect = [&](GameObject& o) { tree.push_back(&o); };
    ReadTree(object, collect);
    // Disable hooks of the whole subtree first, while it still reads as whole.
    for (GameObject* o : tree)
      o->ForEachComponentAsFound([this](Component& c) {
        StopComponent(c);
        if (c.enabledEffective_) DisableNow(c);
      });
    for (GameObject* o : tree) {
      o->destroying_ = true;
      o->activeInHierarchy_ = false;
    }
    std::vector<Component*>& comps = room.comps;
    for (GameObject* o : tree) {
      comps.clear();
      for (auto& c : o->components_) comps.push_back(c.get());
      for (Component* c : comps) {
        c->destroying_ = true;
        RemoveHooks(*c);
        engine_.scheduler().CancelInvoke(c, {});
        if (c->awoken_) CallSafely(*c, &Component::OnDestroy, "OnDestroy");
      }
    }
  }
  if (Transform* p = object->transform_.parent_) {
    auto& sib = p->children_;
    sib.erase(std::find(sib.begin(), sib.end(), &object->transform_));
    object->transform_.parent_ = nullptr;
  } else {
    RemoveRoot(*object);
  }
  delete object;
}

void Scene::Unload() {
  // Keeps a hook that calls Unload from starting a second teardown inside this one. Root objects
  // created by hooks meanwhile are destroyed by the same loop.
  if (unloading_) return;
  unloading_ = true;
  while (!roots_.empty()) DestroyImmediate(roots_.back());
  pendingStart_.clear();
  destroyObjects_.clear();
  destroyComponents_.clear();
  unloading_ = false;
}

}  // namespace cw
