/*
 * Hands out switched-off copies of a template and makes another only when none is idle, so an
 * instance's active flag is the sole record of whether it is in use. Create searches the
 * template's list; AddInstance grows it and enters the instance's key in a second table with its
 * IPool components. Erase and InstanceOf read that table to tell pooled objects from others.
 */
#include "game/core/PoolManager.h"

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

GameObject* PoolManager::Create(const Template& prefab, const Vec3& position, const Quat& rotation) {
  PoolManager& pool = Instance();
  for (;;) {
    // Looked up afresh on each round, because AddInstance may insert the template's entry. The
    // next round finds the new copy, which was left switched off for this search.
    auto it = pool.templateInstances.find(&prefab);
    if (it != pool.templateInstances.end()) {
      for (const Ref<GameObject>& r : it->second) {
        GameObject* o = r.Get();
        if (!o || o->activeSelf()) continue;
        // Copies: the enable and hand-out hooks may hand out more instances of the
        // same template, which grows the lists under our feet.
        Ref<GameObject> picked = r;
        std::vector<Ref<Component>> list;
        if (auto comps = pool.templateComponents.find(picked.Key()); comps != pool.templateComponents.end())
          list = comps->second;
        // Placed before it is switched on, so that enable hooks already see the new position and
        // rotation.
        o->transform().SetPosition(position);
        o->transform().SetRotation(rotation);
        o->SetActive(true);
        for (const Ref<Component>& c : list)
          if (auto* p = dynamic_cast<IPool*>(c.Get())) p->OnTakeFromPool();
        return picked.Get();
      }
    }
    pool.AddInstance(prefab);
  }
}

void PoolManager::AddInstance(const Template& prefab) {
  GameObject* copy = prefab.Instantiate(scene());
  auto& list = templateInstances[&prefab];
  list.emplace_back(copy);
  copy->SetName(copy->name() + std::to_string(list.size()));
  std::vector<IPool*> found;
  copy->GetComponentsInChildren(found);
  // The entry is made even when no IPool is found: its presence alone marks the object as pooled.
  auto& comps = templateComponents[Ref<GameObject>(copy).Key()];
  for (IPool* p : found) comps.emplace_back(dynamic_cast<Component*>(p));
  copy->SetActive(false);
}

void PoolManager::Erase(GameObject* destroyableObject) {
  if (!destroyableObject) return;
  PoolManager* pool = _instance.Get();
  // Only the instance's own root is in the table; a child of an instance is destroyed like any
  // other object.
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
