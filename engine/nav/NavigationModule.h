#pragma once
// Navigation as an engine module: the switched-on surfaces and agents of the running scene,
// and the crowd that steers the agents over the active surface's mesh once per frame, after
// the LateUpdate hooks (frame step 6). The crowd belongs to the scene: a scene load drops it
// with every surface and agent, and it is made again, from the agents' places, whenever the
// mesh it steers on changes.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/scene/Ref.h"

namespace cw {

class NavMeshAgent;
class NavMeshSurface;
namespace nav {
class NavData;
}

class NavigationModule : public EngineModule {
 public:
  static constexpr int kMaxAgents = 256;
  static constexpr float kMaxAgentRadius = 2.0f;  // larger agents are steered as this size

  NavigationModule();
  ~NavigationModule() override;

  // The running engine's module (AddEngineModules builds it); throws when it has none.
  static NavigationModule& Get();
  // The running engine's module, or nullptr.
  static NavigationModule* Find();

  void AfterUpdates() override;
  void OnSceneUnload(Scene& scene) override;

  void AddSurface(NavMeshSurface* surface);
  void RemoveSurface(NavMeshSurface* surface);
  // A surface is about to free its mesh.
  void ReleaseData(const nav::NavData* data);
  void AddAgent(NavMeshAgent* agent);
  void RemoveAgent(NavMeshAgent* agent);
  // The agent's object fell asleep or woke (GameObject::dormant).
  void SetDormant(NavMeshAgent* agent, bool dormant);

  // The mesh agents and queries use: the first switched-on surface that has one.
  NavMeshSurface* activeSurface() const;
  // What is registered now (diagnostics and tests).
  size_t surfaceCount() const;
  size_t agentCount() const;
  int crowdAgentCount() const;
  bool hasCrowd() const { return crowd_ != nullptr; }

 private:
  struct Crowd;
  struct Slot;
  bool EnsureCrowd(NavMeshSurface& surface);
  void DropCrowd();
  void Place(Slot& slot, NavMeshAgent& agent);
  void Unplace(Slot& slot, NavMeshAgent& agent);
  void Request(Slot& slot, NavMeshAgent& agent);
  void Steer(float dt);

  std::vector<Ref<NavMeshSurface>> surfaces_;
  std::vector<Slot> agents_;  // in the order added
  std::vector<Slot> asleep_;  // agents of dormant objects, out of the crowd
  uint64_t nextSeq_ = 1;
  std::unique_ptr<Crowd> crowd_;
  bool fullReported_ = false;
};

}  // namespace cw
