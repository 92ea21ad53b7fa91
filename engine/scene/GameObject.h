#pragma once
// A named node of a scene: a transform, components, children, a layer and an active flag.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/NestedRoom.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"

namespace cw {

const TypeDesc* FindTypeDesc(const std::type_info& type);

// A set of component types by registry index, for a quick "none of these" answer: indices from
// kTypeBitsShared up (and unregistered types) share the last bit, which no look-up rules out.
struct TypeBits {
  static constexpr size_t kTypeBitsShared = 127;
  std::array<uint64_t, 2> words{};
  static size_t BitOf(uint16_t index) { return index < kTypeBitsShared ? index : kTypeBitsShared; }
  void Add(uint16_t index) {
    const size_t b = BitOf(index);
    words[b >> 6] |= uint64_t{1} << (b & 63);
  }
  // True when every type in this set is also in `ruledOut`.
  bool Within(const TypeBits& ruledOut) const {
    return ((words[0] & ~ruledOut.words[0]) | (words[1] & ~ruledOut.words[1])) == 0;
  }
};

// What ComponentAs<T> has learnt: per registry index, whether that type is a T, and the set of
// types known not to be one.
template <class T>
struct CastMemo {
  enum : uint8_t { kUnknown, kIs, kIsNot };
  static inline std::array<uint8_t, 512> byIndex{};
  static inline TypeBits notT;
};

// dynamic_cast<T*>, remembered per concrete type: a failed cast compares type names, and the
// scene's look-ups make a great many. Registered types are remembered by their registry index
// (one table read); the first few dozen unregistered ones met by their type.
template <class T>
T* ComponentAs(Component* c) {
  if constexpr (!std::is_base_of_v<Component, T>) {
    return dynamic_cast<T*>(c);
  } else if constexpr (std::is_same_v<T, Component>) {
    return c;
  } else {
    using Memo = CastMemo<T>;
    if (const uint16_t index = c->typeIndex(); index < Memo::byIndex.size()) {
      uint8_t& known = Memo::byIndex[index];
      if (known != Memo::kUnknown) return known == Memo::kIs ? static_cast<T*>(c) : nullptr;
      T* t = dynamic_cast<T*>(c);
      known = t ? Memo::kIs : Memo::kIsNot;
      if (!t && TypeBits::BitOf(index) != TypeBits::kTypeBitsShared) Memo::notT.Add(index);
      return t;
    }
    struct Seen {
      const std::type_info* type;
      bool is;
    };
    static std::array<Seen, 48> seen{};
    static size_t count = 0;
    const std::type_info* type = &typeid(*c);
    for (size_t i = 0; i < count; ++i)
      if (seen[i].type == type) return seen[i].is ? static_cast<T*>(c) : nullptr;
    T* t = dynamic_cast<T*>(c);
    if (count < seen.size()) seen[count++] = {type, t != nullptr};
    return t;
  }
}

class GameObject : public Handled {
 public:
  GameObject(Scene& scene, std::string name);
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  int layer() const { return layer_; }
  void SetLayer(int layer);
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Runs enable/disable hooks of exactly the components whose effective state changes.
  void SetActive(bool active);
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene& scene() const { return *scene_; }
  GameObject* parent() const;
  bool isDestroying() const { return destroying_; }
  // Asleep because it lies far from where play happens (ActivityBands): its components' per-frame
  // hooks are not run, and nothing else about it changes.
  bool dormant() const { return dormant_; }

  // Told when the object's world pose may have changed (it or a parent moved) or its layer changed,
  // so that a system keeps a list of what changed instead of scanning every object each step.
  class Watcher {
   public:
    virtual void ObjectChanged(GameObject& object) = 0;
    // Its own active flag was switched (before the hooks of what that switches on or off run).
    virtual void ActiveSelfChanged(GameObject&) {}

   protected:
    virtual ~Watcher() = default;
  };
  // A few systems may watch one object (physics, culling); false when all places are taken.
  static constexpr size_t kMaxWatchers = 4;
  bool AddWatcher(Watcher* w);
  void RemoveWatcher(const Watcher* w);
  bool HasWatcher(const Watcher* w) const;
  void NotifyWatchers();

  // Adds a component of type T; its Awake and OnEnable run now if the object is active.
  template <class T>
  T& AddComponent() {
    static_assert(std::is_base_of_v<Component, T>);
    static const TypeDesc* desc = FindTypeDesc(typeid(T));
    auto c = std::make_unique<T>();
    T& ref = *c;
    Attach(std::move(c), desc, HookMaskOf<T>());
    return ref;
  }
  Component& AddComponent(const TypeDesc& type);

  template <class T>
  T* GetComponent() const {
    if (NoneCanBe<T>()) return nullptr;
    for (auto& c : components_)
      if (!c->destroying_)
        if (auto* t = ComponentAs<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    if (NoneCanBe<T>()) return;
    for (auto& c : components_)
      if (!c->destroying_)
        if (auto* t = ComponentAs<T>(c.get())) out.push_back(t);
  }
  // Self first, then descendants depth first in child order.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* c : transform_.children())
      if (T* t = c->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return;
    GetComponents(out);
    for (Transform* c : transform_.children()) c->gameObject().GetComponentsInChildren(out, includeInactive);
  }
  // Self first, then the ancestors.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const {
    for (const GameObject* o = this; o; o = o->parent())
      if (includeInactive || o->activeInHierarchy_)
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  Component* GetComponent(const TypeDesc& type) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // Calls fn(Component&) on the components as they stood when the call began: fn may add some
  // (not called) or remove some (skipped). The list is kept in room per depth of such calls.
  template <class Fn>
  void ForEachComponentAsFound(Fn&& fn) const {
    const auto lease = FoundRooms().Take();
    std::vector<Ref<Component>>& found = *lease;
    found.clear();
    for (const auto& c : components_) found.emplace_back(c.get());
    for (const Ref<Component>& r : found)
      if (Component* c = r.Get()) fn(*c);
    found.clear();
  }

  // Scene-wide helpers reaching the running engine's active scene.
  static GameObject* Create(std::string name);
  static void Destroy(GameObject* object);
  static void Destroy(Component* component);
  static void DestroyImmediate(GameObject* object);
  static GameObject* Find(std::string_view nameOrPath);

 private:
  static NestedRoom<std::vector<Ref<Component>>>& FoundRooms();
  friend class Scene;
  friend class Component;
  friend class ActivityBands;
  void Attach(std::unique_ptr<Component> c, const TypeDesc* desc, uint8_t hooks);
  // None of its components' types is one a look-up for T has found not to be a T, so the
  // look-up need not visit them (most objects asked for a type have none).
  template <class T>
  bool NoneCanBe() const {
    if constexpr (std::is_base_of_v<Component, T> && !std::is_same_v<T, Component>) return types_.Within(CastMemo<T>::notT);
    else return false;
  }
  void RecountTypes();

  Scene* scene_;
  std::string name_;
  Transform transform_;
  // Before the components: a component leaving in its destructor still finds its place here.
  std::array<Watcher*, kMaxWatchers> watchers_{};
  std::vector<std::unique_ptr<Component>> components_;
  TypeBits types_;  // the types of components_, kept with it
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool constructing_ = false;  // built from a template; activated once complete
  bool destroying_ = false;
  bool dormant_ = false;
  int32_t bandKey_ = INT32_MIN;  // the activity band it was given as a root, INT32_MIN for none
};

template <class T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}

}  // namespace cw
