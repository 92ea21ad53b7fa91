/*
 * Keeps the registered surfaces and agents and moves the awake agents over the first usable mesh
 * with a Detour crowd. Each frame AfterUpdates drops dead entries, makes sure the crowd matches
 * the mesh's present version, then calls Steer, which places agents, hands on their requests,
 * updates the crowd and copies the results back. Work is left for Steer through flags on the
 * agent: placeDue_ asks for a place on the mesh, requestDue_ for a change of target. A slot's
 * index holds only for the crowd that gave it, so DropCrowd resets the indices along with the
 * crowd.
 */
#include "engine/nav/NavigationModule.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/recast/NavData.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"

namespace cw {

namespace {

// Within this of the end of its path an agent with no stopping distance has arrived.
constexpr float kArriveSlack = 0.05f;

// Half extents of the box searched for mesh round an agent: radius 0.5 gives 2 units sideways,
// radius 1 gives 4, and the height stays 4.
Vec3 PlacementExtents(float radius) {
  float r = std::max(2.0f, radius * 4.0f);
  return {r, 4.0f, r};
}

float FlatDistance(const float* a, const float* b) {
  float dx = a[0] - b[0], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dz * dz);
}

// The radius is capped at the same maximum the crowd is initialised with. Both query ranges scale
// with it: radius 0.5 gives 6 and 15 units.
dtCrowdAgentParams ParamsOf(const NavMeshAgent& a) {
  dtCrowdAgentParams p{};
  p.radius = std::clamp(a.radius, 0.01f, NavigationModule::kMaxAgentRadius);
  p.height = std::max(a.height, 0.01f);
  p.maxAcceleration = std::max(a.acceleration, 0.0f);
  p.maxSpeed = std::max(a.speed, 0.0f);
  p.collisionQueryRange = p.radius * 12.0f;
  p.pathOptimizationRange = p.radius * 30.0f;
  p.separationWeight = 2.0f;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                  DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
  p.obstacleAvoidanceType = 0;
  p.queryFilterType = 0;
  return p;
}

// Compares only what comes from the agent's fields; the ranges follow from the radius, and Steer
// compares updateFlags itself because it alters them.
bool SameParams(const dtCrowdAgentParams& a, const dtCrowdAgentParams& b) {
  return a.radius == b.radius && a.height == b.height && a.maxAcceleration == b.maxAcceleration &&
         a.maxSpeed == b.maxSpeed;
}

}  // namespace

struct NavigationModule::Crowd {
  dtCrowd* crowd = nullptr;
  // Borrowed from the surface, which is why ReleaseData has to run before the mesh is freed.
  const nav::NavData* data = nullptr;
  uint64_t version = 0;
  ~Crowd() { dtFreeCrowd(crowd); }
};

struct NavigationModule::Slot {
  Ref<NavMeshAgent> agent;
  uint64_t seq = 0;  // when it was added: its place among the others, kept while it sleeps
  int index = -1;  // in the crowd, or -1 while not on the mesh
  // What the crowd was last given, so that Steer sends only changes.
  dtCrowdAgentParams params{};
};

NavigationModule::NavigationModule() = default;
NavigationModule::~NavigationModule() = default;

NavigationModule& NavigationModule::Get() {
  Engine& e = Scene::RequireActive().engine();
  if (auto* m = e.GetModule<NavigationModule>()) return *m;
  // Built with the others (AddEngineModules); a hook that finds none fails, logged by its guard.
  throw std::logic_error("the engine has no navigation module (see AddEngineModules)");
}

// Copes with there being no active scene, which a surface's OnDisable and destructor rely on.
NavigationModule* NavigationModule::Find() {
  const Scene* scene = Scene::Active();
  return scene ? scene->engine().GetModule<NavigationModule>() : nullptr;
}

// A second add changes nothing, so a surface keeps its place; order matters because activeSurface
// takes the first one with a mesh.
void NavigationModule::AddSurface(NavMeshSurface* surface) {
  for (auto& s : surfaces_)
    if (s == surface) return;
  surfaces_.emplace_back(surface);
}

void NavigationModule::RemoveSurface(NavMeshSurface* surface) {
  // The surface may still hold its mesh, but the crowd on it goes at once; the next AfterUpdates
  // looks for another surface.
  if (crowd_ && surface->data() == crowd_->data) DropCrowd();
  std::erase_if(surfaces_, [&](const Ref<NavMeshSurface>& s) { return !s || s == surface; });
}

void NavigationModule::ReleaseData(const nav::NavData* data) {
  if (crowd_ && crowd_->data == data) DropCrowd();
}

void NavigationModule::AddAgent(NavMeshAgent* agent) {
  for (auto& s : agents_)
    if (s.agent == agent) return;
  for (auto& s : asleep_)
    if (s.agent == agent) return;
  Slot s;
  s.agent = agent;
  // Numbers only grow, so appending keeps agents_ sorted by seq, as the search in SetDormant
  // needs.
  s.seq = nextSeq_++;
  (agent->gameObject().dormant() ? asleep_ : agents_).push_back(s);
  agent->placeDue_ = true;
}

void NavigationModule::RemoveAgent(NavMeshAgent* agent) {
  for (size_t i = 0; i < agents_.size(); ++i)
    if (agents_[i].agent == agent) {
      Unplace(agents_[i], *agent);
      // Erased in place rather than swapped with the last, to keep the order by seq.
      agents_.erase(agents_.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  // Sleeping slots hold no crowd index, so there is nothing to unplace.
  std::erase_if(asleep_, [&](const Slot& s) { return s.agent == agent; });
}

// Far from play (dormant) an agent leaves the crowd, which steers all it holds every frame, and the
// list the frame walks; it is put on the mesh again where it stands, in its old place among the
// others, when it wakes.
void NavigationModule::SetDormant(NavMeshAgent* agent, bool dormant) {
  std::vector<Slot>& from = dormant ? agents_ : asleep_;
  auto it = std::find_if(from.begin(), from.end(), [&](const Slot& s) { return s.agent == agent; });
  // Not in the expected list means unknown or already in that state, so a repeated call does
  // nothing.
  if (it == from.end()) return;
  Slot s = *it;
  from.erase(it);
  if (dormant) {
    Unplace(s, *agent);
    asleep_.push_back(s);
    return;
  }
  // Sleep left hasDestination_ alone, so Place will ask for the path again.
  agent->placeDue_ = true;
  // With 1, 2 and 4 awake, a waking 3 goes in before 4.
  auto at = std::upper_bound(agents_.begin(), agents_.end(), s.seq, [](uint64_t q, const Slot& x) { return q < x.seq; });
  agents_.insert(at, s);
}

NavMeshSurface* NavigationModule::activeSurface() const {
  for (auto& s : surfaces_)
    if (NavMeshSurface* p = s.Get(); p && p->hasData()) return p;
  return nullptr;
}

size_t NavigationModule::surfaceCount() const {
  return static_cast<size_t>(std::count_if(surfaces_.begin(), surfaces_.end(), [](auto& s) { return bool(s); }));
}

size_t NavigationModule::agentCount() const {
  const auto live = [](auto& s) { return bool(s.agent); };
  return static_cast<size_t>(std::count_if(agents_.begin(), agents_.end(), live) +
                             std::count_if(asleep_.begin(), asleep_.end(), live));
}

int NavigationModule::crowdAgentCount() const {
  if (!crowd_) return 0;
  int n = 0;
  // getAgentCount is the crowd's capacity, not the number in use, hence the test of active.
  for (int i = 0; i < crowd_->crowd->getAgentCount(); ++i)
    if (const dtCrowdAgent* a = crowd_->crowd->getAgent(i); a && a->active) ++n;
  return n;
}

void NavigationModule::OnSceneUnload(Scene&) {
  // Must come before the lists are cleared, since it walks agents_ to reset each agent's state.
  DropCrowd();
  surfaces_.clear();
  agents_.clear();
  asleep_.clear();
}

// Freeing the crowd frees all its places, so indices are reset rather than removed one by one.
// Agents with a destination are marked to ask for it again, so their journey goes on in the next
// crowd. Sleeping agents already have no index.
void NavigationModule::DropCrowd() {
  crowd_.reset();
  for (Slot& s : agents_) {
    s.index = -1;
    if (NavMeshAgent* a = s.agent.Get()) {
      a->onMesh_ = false;
      a->placeDue_ = true;
      a->velocity_ = Vec3(0);
      if (a->hasDestination_) a->requestDue_ = true;
    }
  }
}

bool NavigationModule::EnsureCrowd(NavMeshSurface& surface) {
  const nav::NavData* data = surface.data();
  if (crowd_ && crowd_->data == data && crowd_->version == data->version()) return true;
  // A changed mesh leaves the crowd's polygon references stale: start it again from the agents' places.
  DropCrowd();
  // Held in a local until it is ready: on failure it is freed, crowd_ stays null and the next
  // frame tries again.
  auto c = std::make_unique<Crowd>();
  c->crowd = dtAllocCrowd();
  if (!c->crowd || !c->crowd->init(kMaxAgents, kMaxAgentRadius, data->mesh())) {
    Log::Error("navigation crowd could not be set up");
    return false;
  }
  c->data = data;
  c->version = data->version();
  crowd_ = std::move(c);
  return true;
}

void NavigationModule::Place(Slot& slot, NavMeshAgent& agent) {
  // Cleared, and the position noted, before the search: an agent with no mesh near is not searched
  // for every frame, only after it moves or the crowd is dropped.
  agent.placeDue_ = false;
  const Vec3 at = agent.transform().position();
  agent.placedAt_ = at;
  Vec3 p;
  if (!crowd_->data->Nearest(at, PlacementExtents(agent.radius), &p)) return;  // tried again once moved
  slot.params = ParamsOf(agent);
  float pos[3] = {p.x, p.y, p.z};
  slot.index = crowd_->crowd->addAgent(pos, &slot.params);
  // No free place in the crowd. The warning is given once, not for each agent turned away.
  if (slot.index < 0) {
    if (!fullReported_) {
      fullReported_ = true;
      Log::Warn("navigation crowd is full (" + std::to_string(kMaxAgents) + " agents); \"" +
                agent.gameObject().name() + "\" and later ones stand still");
    }
    return;
  }
  agent.onMesh_ = true;
  if (agent.hasDestination_) agent.requestDue_ = true;
}

// Also fine for a slot that was never placed. The destination is kept, so a later Place can take
// it up again.
void NavigationModule::Unplace(Slot& slot, NavMeshAgent& agent) {
  if (slot.index >= 0 && crowd_) crowd_->crowd->removeAgent(slot.index);
  slot.index = -1;
  agent.onMesh_ = false;
  agent.velocity_ = Vec3(0);
}

// Needs a slot that is in the crowd. A destination with no polygon within 4 units sideways and 8
// up or down is given up as Invalid.
void NavigationModule::Request(Slot& slot, NavMeshAgent& agent) {
  agent.requestDue_ = false;
  Vec3 p;
  dtPolyRef ref = crowd_->data->Nearest(agent.destination_, nav::NavData::kTargetHalfExtents, &p);
  float pos[3] = {p.x, p.y, p.z};
  if (!ref || !crowd_->crowd->requestMoveTarget(slot.index, ref, pos)) {
    agent.status_ = NavPathStatus::Invalid;
    agent.hasDestination_ = false;
    agent.pending_ = false;
    return;
  }
  // The crowd has only noted the request; the path comes in later updates, and Steer clears this
  // once it has.
  agent.pending_ = true;
  agent.arrived_ = false;
}

void NavigationModule::AfterUpdates() {
  std::erase_if(agents_, [&](Slot& s) {
    if (s.agent) return false;
    // The agent died without RemoveAgent; its place must be given back or it would go on counting
    // towards kMaxAgents.
    if (s.index >= 0 && crowd_) crowd_->crowd->removeAgent(s.index);
    return true;
  });
  std::erase_if(surfaces_, [](const Ref<NavMeshSurface>& s) { return !s; });
  if (agents_.empty()) return;
  NavMeshSurface* surface = activeSurface();
  if (!surface) {
    DropCrowd();
    return;
  }
  if (!EnsureCrowd(*surface)) return;
  Steer(Time::deltaTime());
}

// Works in two passes round the crowd's update: the first brings the crowd in line with the
// agents, the second writes its results back. It dereferences each agent unchecked, relying on
// AfterUpdates having just removed the dead ones.
void NavigationModule::Steer(float dt) {
  dtCrowd& crowd = *crowd_->crowd;
  for (Slot& s : agents_) {
    NavMeshAgent& a = *s.agent;
    // Moved by code (or by the pool) since the crowd last put it: start again from there.
    if (s.index >= 0 && glm::distance(a.transform().position(), a.placedAt_) > 1e-3f) Unplace(s, a);
    // An agent unplaced by the line above still passes the distance test, so it is placed again in
    // this same frame.
    if (s.index < 0 && (a.placeDue_ || glm::distance(a.transform().position(), a.placedAt_) > 1e-3f)) Place(s, a);
    if (s.index < 0) continue;
    // Starts from the full flags each frame, so avoidance comes back as soon as a neighbour
    // appears.
    dtCrowdAgentParams p = ParamsOf(a);
    // With no other agent near at the last update there is nothing to steer round (the corridor
    // keeps an agent off the walls): the sampling of velocities, most of the crowd's cost, is left out.
    if (const dtCrowdAgent* ag = crowd.getAgent(s.index); ag && ag->nneis == 0)
      p.updateFlags &= static_cast<unsigned char>(~DT_CROWD_OBSTACLE_AVOIDANCE);
    if (!SameParams(p, s.params) || p.updateFlags != s.params.updateFlags) {
      s.params = p;
      crowd.updateAgentParameters(s.index, &s.params);
    }
    if (a.requestDue_) {
      if (a.hasDestination_) Request(s, a);
      else {
        // A request due without a destination means stop.
        a.requestDue_ = false;
        crowd.resetMoveTarget(s.index);
      }
    }
  }
  // A zero-length frame moves nothing.
  if (dt > 0) crowd.update(dt, nullptr);

  for (Slot& s : agents_) {
    if (s.index < 0) continue;
    NavMeshAgent& a = *s.agent;
    const dtCrowdAgent* ag = crowd.getAgent(s.index);
    if (!ag || !ag->active) continue;
    a.velocity_ = {ag->vel[0], ag->vel[1], ag->vel[2]};
    bool arrivedNow = false;
    if (a.hasDestination_) {
      // A replan (the crowd tries again now and then to get nearer a goal it cannot reach)
      // keeps the path it has: only the first path is pending.
      a.pending_ = !ag->targetReplan && (ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
                                         ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
                                         ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH);
      if (ag->targetState == DT_CROWDAGENT_TARGET_FAILED) {
        a.status_ = NavPathStatus::Invalid;
        a.hasDestination_ = a.pending_ = false;
        crowd.resetMoveTarget(s.index);
      } else if (ag->targetState == DT_CROWDAGENT_TARGET_VALID || ag->targetReplan) {
        if (ag->targetState == DT_CROWDAGENT_TARGET_VALID)
          a.status_ = ag->partial ? NavPathStatus::Partial : NavPathStatus::Complete;
        // Sums the legs through the corners the crowd sees ahead: 3 units to the first and 4 on to
        // the next give 7.
        float d = 0;
        const float* from = ag->npos;
        for (int i = 0; i < ag->ncorners; ++i) {
          d += dtVdist(from, &ag->cornerVerts[i * 3]);
          from = &ag->cornerVerts[i * 3];
        }
        a.remaining_ = d;
        const float* end = ag->corridor.getTarget();
        // Measured to the corridor's own end, not to destination_. A stopping distance of 0 still
        // arrives within 0.05.
        if (!a.pending_ && FlatDistance(ag->npos, end) <= std::max(a.stoppingDistance, kArriveSlack)) {
          crowd.resetMoveTarget(s.index);
          dtCrowdAgent* e = crowd.getEditableAgent(s.index);
          // Clearing the target leaves the current velocity, so without this the agent would slide
          // on while it slows down.
          dtVset(e->vel, 0, 0, 0);
          dtVset(e->dvel, 0, 0, 0);
          dtVset(e->nvel, 0, 0, 0);
          a.velocity_ = Vec3(0);
          a.remaining_ = 0;
          a.hasDestination_ = false;
          // arrivedNow lets the final position be written below, although velocity and destination
          // are already cleared.
          a.arrived_ = arrivedNow = true;
        }
      }
    }
    // Standing agents keep the place they were given; moving ones follow the crowd.
    const bool moving = glm::length(a.velocity_) > 1e-4f;
    if (!moving && !a.hasDestination_ && !arrivedNow) continue;
    Vec3 pos{ag->npos[0], ag->npos[1], ag->npos[2]};
    if (glm::distance(pos, a.placedAt_) > 1e-6f) a.transform().SetPosition(pos);
    // Read back rather than set to pos, so that rounding in the transform is not taken for a move
    // by code next frame.
    a.placedAt_ = a.transform().position();
    Vec2 flat{a.velocity_.x, a.velocity_.z};
    // Slower than 0.1 units a second, the direction is too unsteady to face, so the heading stays.
    if (glm::length(flat) > 0.1f && dt > 0) {
      Vec3 f = a.transform().forward();
      float yaw = glm::degrees(std::atan2(f.x, f.z));
      float want = glm::degrees(std::atan2(flat.x, flat.y));
      // At 120 degrees a second and a frame of 0.02 s, a turn from 0 towards 90 goes to 2.4.
      float step = std::max(a.angularSpeed, 0.0f) * dt;
      float next = yaw + std::clamp(DeltaAngle(yaw, want), -step, step);
      // Built from yaw alone, so any pitch or roll the object had is lost.
      a.transform().SetRotation(AngleAxis(next, kUp));
    }
  }
}

}  // namespace cw
