#pragma once
// A loaded scene: owns its root objects (which own their children) and the lists
// the frame loop walks. Only the Engine creates and replaces scenes.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/NestedRoom.h"
#include "engine/scene/ActivityBands.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TreeOrder.h"

namespace cw {

class Engine;

class Scene {
 public:
  Scene(Engine& engine, std::string name, int buildIndex);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  Engine& engine() const { return engine_; }

  // The scene the running Engine plays, null between scenes and without an Engine: what the
  // scene-wide static operations (GameObject::Find, Instantiate, Camera::main, Input, the
  // module look-ups) act on, so that nothing below the Engine has to look the Engine up.
  // Only the Engine sets it.
  static Scene* Active();
  // The active scene; throws std::logic_error when there is none.
  static Scene& RequireActive();
  static void SetActive(Scene* scene);

  GameObject* CreateObject(std::string name, Transform* parent = nullptr);
  // For builders (template instancing): the object stays inactive, and its
  // components uncreated, until FinishBuild.
  GameObject* CreateObjectForBuild(std::string name, Transform* parent);
  // Creates every built root in one batch, so type order holds across them.
  void FinishBuild(const std::vector<GameObject*>& roots);
  // Deferred to the end of the frame; the object still answers until then.
  void Destroy(GameObject* object);
  void Destroy(Component* component);
  // Disable hooks, then destroy hooks, of the whole subtree, then frees it.
  void DestroyImmediate(GameObject* object);
  void DestroyImmediate(Component* component);

  const std::vector<GameObject*>& roots() const { return roots_; }
  // Name of a root object, or a path "Root/Child/Grandchild".
  GameObject* Find(std::string_view nameOrPath, bool includeInactive = false) const;

  template <class F>
  void ForEachObject(F&& f) const {
    for (GameObject* r : std::vector<GameObject*>(roots_)) VisitTree(r, f);
  }
  // The same for a visit that only reads (it creates, destroys and moves nothing): it walks the
  // lists in place, without copying any.
  template <class F>
  void ReadEachObject(F&& f) const {
    for (GameObject* r : roots_) ReadTree(r, f);
  }
  // In tree order (depth first, children in order), each object's components in their order.
  template <class T>
  void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
    const auto wanted = [&](const GameObject& o) { return !o.isDestroying() && (includeInactive || o.activeInHierarchy()); };
    if constexpr (std::is_base_of_v<Component, T> && !std::is_same_v<T, Component>) {
      // A type few components have is found from the lists kept per type: on a long road the
      // walk would visit hundreds of thousands of objects for one joystick.
      if (unindexed_ == 0) {
        found_.clear();
        for (const std::vector<Component*>& list : byType_)
          if (!list.empty() && ComponentAs<T>(list.front()))
            for (Component* c : list)
              if (!c->destroying_ && wanted(*c->owner_)) found_.push_back(c);
        if (found_.size() <= kIndexedFindMost) {
          order_.Sort(found_);
          for (Component* c : found_) out.push_back(static_cast<T*>(c));
          return;
        }
      }
    }
    // Only reads the tree, so it walks the lists in place rather than copies of them.
    auto take = [&](GameObject& o) {
      if (wanted(o)) o.GetComponents(out);
    };
    for (GameObject* r : roots_) ReadTree(r, take);
  }
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    std::vector<T*> all;
    FindObjectsOfType(all, includeInactive);
    return all.empty() ? nullptr : all.front();
  }
  size_t objectCount() const;
  // True while Unload destroys everything (hooks may want to stay quiet).
  bool unloading() const { return unloading_; }

  // Which parts of the scene sleep for lying far from where play happens.
  ActivityBands& bands() { return bands_; }
  const ActivityBands& bands() const { return bands_; }
  // Puts `root` and everything below it to sleep or wakes it: the per-frame hooks of a dormant
  // object's components are left out, and come back in the order they would have had. Takes
  // effect at once when no hook list is being run, else at the next WakeParked.
  void SetDormant(GameObject& root, bool dormant);
  // Components woken since the last call rejoin the hook lists (none may be running).
  void WakeParked();

  // Frame phases, called by Engine::Frame in its documented order.
  void RunPendingStarts();
  void RunFixedUpdate();
  void RunUpdate();
  void RunLateUpdate();
  void ProcessDestroyQueue();
  void Unload();

  // Used by GameObject, Component and Transform.
  void AddRoot(GameObject& o) { roots_.push_back(&o); }
  void RemoveRoot(GameObject& o);
  int RootIndex(const GameObject& o) const;
  void OnParentChanged(GameObject& o);
  void RefreshActivation(GameObject& root) {
    GameObject* r = &root;
    RefreshActivation(&r, 1);
  }
  void RefreshActivation(const std::vector<GameObject*>& roots) { RefreshActivation(roots.data(), roots.size()); }
  void RefreshActivation(GameObject* const* roots, size_t count);
  void EnableNow(Component& c);
  void DisableNow(Component& c);
  void OnComponentAttached(Component& c);

 private:
  struct HookList {
    std::vector<Component*> items;
    size_t holes = 0;
    int iterating = 0;
  };
  template <class F>
  static void VisitTree(GameObject* o, F& f) {
    f(*o);
    for (Transform* c : std::vector<Transform*>(o->transform().children())) VisitTree(&c->gameObject(), f);
  }
  template <class F>
  static void ReadTree(GameObject* o, F& f) {
    f(*o);
    for (Transform* c : o->transform().children()) ReadTree(&c->gameObject(), f);
  }
  // Used by GameObject: the lists of live components per registry index.
  friend class GameObject;
  void IndexComponent(Component& c);
  void UnindexComponent(Component& c);
  static constexpr size_t kIndexedFindMost = 64;  // more found than this: the walk sorts them for free

  void RunHooks(int list, void (Component::*hook)(), std::string_view name);
  static bool InHookLists(const Component& c);
  void AddHooks(Component& c);
  void RemoveHooks(Component& c);
  void Compact(int list);
  void StopComponent(Component& c);

  // Working room of RefreshActivation, one per depth (a hook may switch objects itself), made with
  // the scene and kept, so that switching objects in steady play allocates nothing.
  struct ActivationRoom {
    std::vector<GameObject*> on, off;
    std::vector<Ref<Component>> batch;
  };
  NestedRoom<ActivationRoom> activationRooms_{2, [](ActivationRoom& r) {
    for (auto* list : {&r.on, &r.off}) list->reserve(64);
    r.batch.reserve(64);
  }};
  // The same for DestroyImmediate.
  struct DestroyRoom {
    std::vector<GameObject*> tree;
    std::vector<Component*> comps;
  };
  NestedRoom<DestroyRoom> destroyRooms_{2, [](DestroyRoom& r) {
    r.tree.reserve(64);
    r.comps.reserve(16);
  }};
  // ProcessDestroyQueue's batches.
  struct DestroyBatch {
    std::vector<Ref<Component>> comps;
    std::vector<Ref<GameObject>> objs;
  };
  NestedRoom<DestroyBatch> destroyBatches_{1, [](DestroyBatch& b) {
    b.comps.reserve(16);
    b.objs.reserve(16);
  }};

  Engine& engine_;
  ActivityBands bands_{*this};
  uint64_t nextHookSeq_ = 1;
  std::vector<Component*> woken_;
  std::vector<Component*> mergeRoom_;
  std::string name_;
  int buildIndex_;
  std::vector<GameObject*> roots_;
  HookList hooks_[3];
  std::vector<Ref<Component>> pendingStart_;
  NestedRoom<std::vector<Ref<Component>>> startRooms_;
  std::vector<std::vector<Component*>> byType_;
  size_t unindexed_ = 0;  // live components of unregistered types: no list finds them
  mutable std::vector<Component*> found_;
  mutable TreeOrder order_;
  std::vector<Ref<GameObject>> destroyObjects_;
  std::vector<Ref<Component>> destroyComponents_;
  bool unloading_ = false;
};

// Calls a hook, logging (not propagating) what it throws, so one faulty component
// cannot stop the frame.
void CallSafely(Component& c, void (Component::*hook)(), std::string_view name);

}  // namespace cw
