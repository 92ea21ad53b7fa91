/*
 * Keeps an object's components, type set, watchers and active flag in step with its scene. Both
 * AddComponent forms go through Attach, which completes the component's fields before the scene
 * hears of it. Switching the object on or off tells the watchers first and then leaves the hooks
 * to the scene.
 */
#include "engine/scene/GameObject.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Scene.h"

namespace cw {

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)), transform_(*this) {}

namespace {
// Made when the program starts, with room for the usual nesting and count.
NestedRoom<std::vector<Ref<Component>>> foundRooms{4, [](auto& v) { v.reserve(16); }};
}  // namespace

NestedRoom<std::vector<Ref<Component>>>& GameObject::FoundRooms() { return foundRooms; }

GameObject::~GameObject() {
  // Children are owned through the hierarchy; components before children so that
  // a component's destructor never sees a half-freed subtree of its own.
  for (auto& c : components_) scene_->UnindexComponent(*c);
  // Cleared by hand, because members are destroyed only after this body, which would be after the
  // children are deleted.
  components_.clear();
  for (Transform* c : transform_.children()) delete &c->gameObject();
}

GameObject* GameObject::parent() const {
  Transform* p = transform_.parent();
  return p ? &p->gameObject() : nullptr;
}

// Layers run from 0 to 31. The comparison uses the clamped value, so asking for 40 on layer 31
// notifies nobody.
void GameObject::SetLayer(int layer) {
  int clamped = layer < 0 ? 0 : layer > 31 ? 31 : layer;
  if (clamped == layer_) return;
  layer_ = clamped;
  NotifyWatchers();
}

// Adding a watcher twice takes one place and still returns true.
bool GameObject::AddWatcher(Watcher* w) {
  if (HasWatcher(w)) return true;
  for (Watcher*& slot : watchers_)
    if (!slot) {
      slot = w;
      return true;
    }
  return false;
}

void GameObject::RemoveWatcher(const Watcher* w) {
  for (Watcher*& slot : watchers_)
    if (slot == w) slot = nullptr;
}

bool GameObject::HasWatcher(const Watcher* w) const {
  return std::find(watchers_.begin(), watchers_.end(), w) != watchers_.end();
}

// Places are set or cleared but never shifted, so a watcher may remove itself during its call
// without another being skipped.
void GameObject::NotifyWatchers() {
  for (Watcher* w : watchers_)
    if (w) w->ObjectChanged(*this);
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active || destroying_) return;
  activeSelf_ = active;
  for (Watcher* w : watchers_)
    if (w) w->ActiveSelfChanged(*this);
  scene_->RefreshActivation(*this);
}

// The type index must be set before the type set and the scene's index use it. The scene is told
// of the attachment last, when look-ups on this object already find the component. The reference
// stays valid because moving the unique_ptr does not move the component.
void GameObject::Attach(std::unique_ptr<Component> c, const TypeDesc* desc, uint8_t hooks) {
  Component& ref = *c;
  ref.owner_ = this;
  ref.type_ = desc;
  ref.typeIndex_ = desc ? desc->index : Component::kNoTypeIndex;
  ref.hooks_ = hooks;
  components_.push_back(std::move(c));
  types_.Add(ref.typeIndex_);
  scene_->IndexComponent(ref);
  scene_->OnComponentAttached(ref);
}

// Rebuilt from nothing because one bit can stand for several components: types 130 and 200 both
// use bit 127, so removing one must not clear it.
void GameObject::RecountTypes() {
  types_ = TypeBits();
  for (auto& c : components_) types_.Add(c->typeIndex_);
}

Component& GameObject::AddComponent(const TypeDesc& type) {
  auto c = type.create();
  Component& ref = *c;
  Attach(std::move(c), &type, type.hooks);
  return ref;
}

// Returns the first match in the order of attachment. Components without a registered type are
// never found this way.
Component* GameObject::GetComponent(const TypeDesc& type) const {
  for (auto& c : components_)
    if (!c->destroying_ && c->type_ && c->type_->IsA(type)) return c.get();
  return nullptr;
}

GameObject* GameObject::Create(std::string name) { return Scene::RequireActive().CreateObject(std::move(name)); }
void GameObject::Destroy(GameObject* object) {
  if (object) object->scene().Destroy(object);
}
void GameObject::Destroy(Component* component) {
  if (component) component->scene().Destroy(component);
}
void GameObject::DestroyImmediate(GameObject* object) {
  if (object) object->scene().DestroyImmediate(object);
}
GameObject* GameObject::Find(std::string_view nameOrPath) { return Scene::RequireActive().Find(nameOrPath); }

}  // namespace cw
