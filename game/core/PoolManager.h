#pragma once
// The one pool of the running scene: every object made at run time comes from a
// template through it, and goes back to it instead of being destroyed.
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "game/core/IPool.h"

namespace cw {

class GameObject;
class Template;

class PoolManager : public Component, public GameObject::Watcher {
 public:
  static GameObject* Create(const Template& prefab, const Vec3& position);
  static GameObject* Create(const Template& prefab, const Vec3& position, const Quat& rotation);
  // Makes instances of the template, switched off, until it has at least `count`: effects that
  // play call it when they are set up, so that their first hand-outs in play make nothing.
  static void Reserve(const Template& prefab, size_t count);
  // Gives a pooled instance back (switched off), or destroys any other object.
  static void Erase(GameObject* destroyableObject);
  // The instance the pool made that `object` is, or is part of (its nearest such ancestor);
  // null for an object the pool did not make.
  static GameObject* InstanceOf(GameObject* object);

  // Every instance made from a template, oldest first (keys by template identity).
  const std::vector<Ref<GameObject>>* InstancesOf(const Template& prefab) const;
  static void Describe(TypeBuilder<PoolManager>& d);

  void ObjectChanged(GameObject&) override {}
  void ActiveSelfChanged(GameObject& object) override;
  void OnDestroy() override;

 private:
  static PoolManager& Instance();
  void AddInstance(const Template& prefab);
  // The oldest instance of the template whose own flag is off, or null.
  GameObject* FirstFree(const Template& prefab);

  static inline Ref<PoolManager> _instance;
  std::unordered_map<const Template*, std::vector<Ref<GameObject>>> templateInstances;
  // The IPool components found on each instance when it was made.
  std::unordered_map<uint64_t, std::vector<Ref<Component>>> templateComponents;
  // The free list: per template, a bit per instance (in the order of making) set while its own
  // flag is off, kept by the instances' switching; and each instance's template and place.
  std::unordered_map<const Template*, std::vector<uint64_t>> freeBits_;
  std::unordered_map<uint64_t, std::pair<const Template*, size_t>> places_;
};

}  // namespace cw
