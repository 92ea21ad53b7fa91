#pragma once
// Keeps the Bullet world in step with the scene's colliders and bodies: registration, the push of
// changes before a step, the pose write-back after it, and trigger notifications. The work of a step
// follows what changed: objects tell it when they move (GameObject::Watcher), and Bullet tells it
// which bodies its step moved. Internal to engine/physics: includes Bullet.
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/NestedRoom.h"
#include "engine/physics/TriggerPairSet.h"
#include "engine/physics/bullet/BulletWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"

namespace cw {
class Collider;
class Component;
class Rigidbody;
}  // namespace cw

namespace cw::bullet {

class PhysicsSystem : public GameObject::Watcher {
 public:
  PhysicsSystem();
  ~PhysicsSystem();
  PhysicsSystem(const PhysicsSystem&) = delete;
  PhysicsSystem& operator=(const PhysicsSystem&) = delete;

  BulletWorld& world() { return world_; }
  bool autoSimulation = true;

  void Register(Collider& c);
  void Unregister(Collider& c);
  void Register(Rigidbody& rb);
  void Unregister(Rigidbody& rb);
  // A collider's size, shape, trigger flag or material changed.
  void MarkDirty(Collider& c);
  // The collider's object fell asleep or woke (GameObject::dormant).
  void DormancyChanged(Collider& c);
  // A MovePosition/MoveRotation target was set on the body.
  void TargetSet(BodyProxy& body);
  // An object carrying registered colliders or bodies moved or changed layer.
  void ObjectChanged(GameObject& object) override;

  // Pushes everything that changed since the last step into the world (also before queries).
  void Sync();
  // One step: Sync, world step, pose write-back, trigger notifications.
  void Step(float dt);
  void SetLayersIgnore(int a, int b, bool ignore);

  void BeginUnload() { quiet_ = true; }
  void EndUnload() { quiet_ = false; }
  size_t colliderCount() const { return colliders_.size(); }
  size_t bodyCount() const { return bodies_.size(); }

  // Applies a Rigidbody's settings to its Bullet body.
  void ApplySettings(BodyProxy& body);

 private:
  enum class Event { Enter, Exit };
  static BodyProxy* BodyOf(const Collider& c);
  void Queue(ColliderProxy& cp);
  void Queue(BodyProxy& bp);
  void MarkDirty(ColliderProxy& cp);
  void MarkForRebuild(BodyProxy& bp);
  void SetAttachedBody(ColliderProxy& cp, BodyProxy* body);
  void Watch(GameObject& o);
  void Unwatch(GameObject& o);
  void SyncCollider(ColliderProxy& cp);
  void SyncBody(BodyProxy& bp);
  void RebuildBody(BodyProxy& bp);
  void Detach(ColliderProxy& cp);
  void PlaceSingle(ColliderProxy& cp, const ColliderGeometry& g, BodyProxy* attached);
  void RemoveSingle(ColliderProxy& cp);
  void WriteBack();
  void DispatchTriggers();
  void Dispatch(const std::vector<TriggerPairSet::Pair>& pairs, Event e);

  BulletWorld world_;
  std::vector<std::unique_ptr<ColliderProxy>> colliders_;  // unordered; ids give registration order
  std::vector<std::unique_ptr<BodyProxy>> bodies_;          // unordered; `order` gives it
  // What must be looked at before the next step; entries of unregistered ones are null.
  std::vector<ColliderProxy*> queuedColliders_;
  std::vector<BodyProxy*> queuedBodies_;
  std::vector<BodyProxy*> targets_;  // bodies with a MovePosition/MoveRotation pending
  std::vector<BodyProxy*> moved_;    // bodies the last world step moved
  std::unordered_map<uint64_t, Ref<Collider>> byId_;
  // Records of colliders switched off, emptied and kept with their room for the next switch-on,
  // so that plates and props switching on and off in play take nothing from the heap.
  std::vector<std::unique_ptr<ColliderProxy>> spareColliders_;
  std::vector<std::unique_ptr<BodyProxy>> spareSingles_;
  std::vector<std::unordered_map<uint64_t, Ref<Collider>>::node_type> spareIds_;
  // Trigger contacts: their lists start with room for a busy scene's (and grow by doubling past it).
  static constexpr size_t kTriggerPairsRoom = 256;
  TriggerPairSet pairs_{kTriggerPairsRoom};
  std::vector<std::pair<ColliderProxy*, ColliderProxy*>> touching_;
  // Room kept from step to step, one per depth (a hook may step, sync, or switch a collider off
  // itself), so that a steady step allocates nothing.
  struct TriggerLists {
    std::vector<TriggerPairSet::Pair> now, entered, exited;
  };
  NestedRoom<TriggerLists> triggerRooms_{2, [](TriggerLists& l) {
    for (auto* list : {&l.now, &l.entered, &l.exited}) list->reserve(kTriggerPairsRoom);
  }};
  NestedRoom<std::vector<std::pair<Ref<Component>, int>>> receiverRooms_{2, [](auto& v) { v.reserve(kTriggerPairsRoom); }};
  NestedRoom<std::vector<TriggerPairSet::Pair>> exitRooms_{2, [](auto& v) { v.reserve(kTriggerPairsRoom); }};
  struct SyncLists {
    std::vector<ColliderProxy*> colliders;
    std::vector<BodyProxy*> bodies;
  };
  NestedRoom<SyncLists> syncRooms_;
  std::vector<BodyProxy*> written_;
  std::vector<btScalar> massesRoom_;  // RebuildBody's, per collider
  void KeepRoom();
  uint64_t nextId_ = 1;
  uint64_t nextOrder_ = 1;
  bool quiet_ = false;  // no notifications while a scene is being unloaded
};

}  // namespace cw::bullet
