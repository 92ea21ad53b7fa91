/*
 * Hands out instances of templates and takes them back by switching them off, so that they can be
 * used again. Create looks through the template's free bits, makes another instance when none is
 * free, then places it, switches it on and tells its IPool components. The bits follow the
 * instances' own active flags through the watcher call ActiveSelfChanged, so an instance switched
 * off without Erase becomes free too. Create and Reserve make the pool when there is none; Erase
 * and InstanceOf do not.
 */
#include "game/core/PoolManager.h"

#include <bit>

#include "engine/data/Describe.h"
#include "engine/data/Template.h"
#include "engine/scene/Scene.h"
#include "engine/Engine.h"

namespace cw {

PoolManager& PoolManager::Instance() {
  if (PoolManager* p = _instance.Get()) return *p;
  GameObject* o = Engine::Current().scene().CreateObject("PoolManager");
  PoolManager& p = o->AddComponent<PoolManager>();
  _instance = &p;
  return p;
}

GameObject* PoolManager::Create(const Template& prefab, const Vec3& position) {
  return Create(prefab, position, Quat(1, 0, 0, 0));
}

// Takes the lowest set bit, so the oldest free instance wins: bit 6 of word 1 is instance 70. The
// object itself is checked as well, and a stale bit is cleared, which lets the loop move on.
GameObject* PoolManager::FirstFree(const Template& prefab) {
  auto bits = freeBits_.find(&prefab);
  auto list = templateInstances.find(&prefab);
  if (bits == freeBits_.end() || list == templateInstances.end()) return nullptr;
  std::vector<uint64_t>& words = bits->second;
  for (size_t w = 0; w < words.size(); ++w)
    while (words[w]) {
      const size_t i = w * 64 + static_cast<size_t>(std::countr_zero(words[w]));
      GameObject* o = i < list->second.size() ? list->second[i].Get() : nullptr;
      if (o && !o->activeSelf()) return o;
      words[w] &= ~(uint64_t{1} << (i % 64));  // gone, or on after all: not free
    }
  return nullptr;
}

GameObject* PoolManager::Create(const Template& prefab, const Vec3& position, const Quat& rotation) {
  PoolManager& pool = Instance();
  for (;;) {
    if (GameObject* o = pool.FirstFree(prefab)) {
      // The hooks below may destroy the instance; the Ref then gives the caller null instead of a
      // dead pointer.
      Ref<GameObject> picked(o);
      // Made once with the instance and never changed: the enable and hand-out hooks may hand out
      // more instances, which adds entries but leaves this one where it is.
      const std::vector<Ref<Component>>* list = nullptr;
      if (auto comps = pool.templateComponents.find(picked.Key()); comps != pool.templateComponents.end())
        list = &comps->second;
      // Placed while still off, so that whatever runs on enabling sees the new position and
      // rotation.
      o->transform().SetPosition(position);
      o->transform().SetRotation(rotation);
      o->SetActive(true);
      if (list)
        for (size_t i = 0; i < list->size(); ++i)
          if (auto* p = dynamic_cast<IPool*>((*list)[i].Get())) p->OnTakeFromPool();
      return picked.Get();
    }
    // The new instance ends up off and marked free, so the next turn finds it.
    pool.AddInstance(prefab);
  }
}

void PoolManager::Reserve(const Template& prefab, size_t count) {
  PoolManager& pool = Instance();
  const auto made = [&] {
    const std::vector<Ref<GameObject>>* list = pool.InstancesOf(prefab);
    return list ? list->size() : 0;
  };
  while (made() < count) pool.AddInstance(prefab);
}

void PoolManager::ActiveSelfChanged(GameObject& object) {
  auto place = places_.find(Ref<GameObject>(&object).Key());
  if (place == places_.end()) return;
  std::vector<uint64_t>& words = freeBits_[place->second.first];
  const size_t i = place->second.second;
  if (words.size() <= i / 64) words.resize(i / 64 + 1, 0);
  if (object.activeSelf()) words[i / 64] &= ~(uint64_t{1} << (i % 64));
  else words[i / 64] |= uint64_t{1} << (i % 64);
}

void PoolManager::OnDestroy() {
  // Instances that outlive the pool (the scene going) must not call back into it.
  for (auto& [prefab, list] : templateInstances)
    for (const Ref<GameObject>& r : list)
      if (GameObject* o = r.Get()) o->RemoveWatcher(this);
}

void PoolManager::AddInstance(const Template& prefab) {
  GameObject* copy = prefab.Instantiate(scene());
  auto& list = templateInstances[&prefab];
  list.emplace_back(copy);
  copy->SetName(copy->name() + std::to_string(list.size()));
  std::vector<IPool*> found;
  copy->GetComponentsInChildren(found);
  // Makes an entry even when no IPool was found: a key here is how Erase and InstanceOf recognise
  // a pooled instance.
  auto& comps = templateComponents[Ref<GameObject>(copy).Key()];
  for (IPool* p : found) comps.emplace_back(dynamic_cast<Component*>(p));
  // Recorded before the instance is switched off, because ActiveSelfChanged ignores objects
  // without a place.
  places_[Ref<GameObject>(copy).Key()] = {&prefab, list.size() - 1};
  copy->AddWatcher(this);
  copy->SetActive(false);
  ActiveSelfChanged(*copy);  // also when the object had no room left for another watcher
}

// Only the object the pool instantiated counts as pooled; a child of it passed here is destroyed.
// Switching off is enough to give an instance back, since the watcher call sets its free bit.
void PoolManager::Erase(GameObject* destroyableObject) {
  if (!destroyableObject) return;
  PoolManager* pool = _instance.Get();
  if (pool && pool->templateComponents.count(Ref<GameObject>(destroyableObject).Key()))
    destroyableObject->SetActive(false);
  else
    GameObject::Destroy(destroyableObject);
}

GameObject* PoolManager::InstanceOf(GameObject* object) {
  PoolManager* pool = _instance.Get();
  if (!pool) return nullptr;
  for (GameObject* o = object; o; o = o->parent())
    if (pool->templateComponents.count(Ref<GameObject>(o).Key())) return o;
  return nullptr;
}

const std::vector<Ref<GameObject>>* PoolManager::InstancesOf(const Template& prefab) const {
  auto it = templateInstances.find(&prefab);
  return it == templateInstances.end() ? nullptr : &it->second;
}

void PoolManager::Describe(TypeBuilder<PoolManager>&) {}

CW_REGISTER_COMPONENT(PoolManager);

}  // namespace cw
