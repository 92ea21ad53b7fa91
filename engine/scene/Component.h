#pragma once
// Base of every behaviour on a scene object. The engine calls the hooks below at the
// points of the frame written down in Engine::Frame; override them as public.
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "engine/scene/Ref.h"
#include "engine/time/Routine.h"

namespace cw {

class GameObject;
class Transform;
class Scene;
class Collider;
struct PointerEventData;
struct TypeDesc;
template <class T>
class TypeBuilder;

enum HookBit : uint8_t { kHookUpdate = 1, kHookFixedUpdate = 2, kHookLateUpdate = 4, kHookDormancy = 8, kHookStart = 16 };

class Component : public Handled {
 public:
  Component() = default;
  ~Component() override = default;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  Scene& scene() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const { return enabledEffective_; }
  // Destruction was asked for: the component goes at the end of the frame.
  bool isDestroying() const { return destroying_; }
  const TypeDesc* type() const { return type_; }
  // The registry's index of its type, or kNoTypeIndex for a type the registry does not know.
  static constexpr uint16_t kNoTypeIndex = UINT16_MAX;
  uint16_t typeIndex() const { return typeIndex_; }
  std::string_view typeName() const;

  template <class T>
  T* GetComponent() const;

  // Lifecycle hooks.
  virtual void Awake() {}      // once, when the object is first active
  virtual void OnEnable() {}   // each time the component becomes active and enabled
  virtual void Start() {}      // once, before the first Update or FixedUpdate
  virtual void Update() {}     // every frame
  virtual void FixedUpdate() {}  // every physics step, before the world step
  virtual void LateUpdate() {}   // every frame after all updates and routines
  virtual void OnDisable() {}
  virtual void OnDestroy() {}  // only for components that were created (Awake ran)
  // Once a template has set its fields, active object or not: for what is best made with the
  // object (at load) rather than when it first shows.
  virtual void OnBuilt() {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnPointerDown(const PointerEventData&) {}
  virtual void OnPointerUp(const PointerEventData&) {}
  virtual void OnPointerExit(const PointerEventData&) {}
  // Its object fell asleep or woke (GameObject::dormant): for parts that cost something outside
  // the per-frame hooks (a trigger volume in the physics world).
  virtual void OnDormancyChanged() {}
  // Whether its per-frame hooks may be left out while its object is dormant: only where that
  // changes nothing a player could see or touch once it wakes (no state that advances by itself).
  virtual bool CanSleep() const { return false; }

  // Routines run across frames; they stop when the object is switched off or destroyed.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

  // Delayed call of one of this component's own no-argument operations by its
  // registered name, after `delay` seconds of scaled game time.
  void Invoke(std::string_view operation, float delay);
  void InvokeRepeating(std::string_view operation, float delay, float interval);
  void CancelInvoke(std::string_view operation);
  void CancelInvoke();
  bool IsInvoking(std::string_view operation) const;

 private:
  friend class GameObject;
  friend class Scene;
  friend class Scheduler;

  GameObject* owner_ = nullptr;
  const TypeDesc* type_ = nullptr;
  uint8_t hooks_ = 0;
  uint16_t typeIndex_ = kNoTypeIndex;
  uint32_t typeSlot_ = 0;  // its place in the scene's list of its type
  int hookSlot_[3] = {-1, -1, -1};
  uint64_t hookSeq_ = 0;  // when it joined the hook lists: their order, kept while it sleeps
  bool parked_ = false;   // out of the hook lists while its object is dormant
  bool enabled_ = true;
  bool enabledEffective_ = false;  // OnEnable ran and OnDisable has not
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool destroying_ = false;
  bool hadRoutines_ = false;  // a routine was started for it: stopping it has routines to look for
};

// Which per-frame hooks a type overrides, so the frame loop only visits those (and which hear
// of sleep, so that putting a stretch of road to sleep only calls those, and which start, so that
// the first frame of a long road does not queue every plank's renderer).
template <class T>
constexpr uint8_t HookMaskOf() {
  uint8_t m = 0;
  if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= kHookUpdate;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) m |= kHookFixedUpdate;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= kHookLateUpdate;
  if constexpr (!std::is_same_v<decltype(&T::OnDormancyChanged), void (Component::*)()>) m |= kHookDormancy;
  if constexpr (!std::is_same_v<decltype(&T::Start), void (Component::*)()>) m |= kHookStart;
  return m;
}

}  // namespace cw
