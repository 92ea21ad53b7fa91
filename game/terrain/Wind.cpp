#include "game/terrain/Wind.h"

#include <algorithm>

#include "engine/core/AppStatic.h"
#include "engine/core/Noise.h"
#include "engine/data/Describe.h"
#include "engine/render/CullGrid.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "game/terrain/Plane.h"
#include "game/terrain/WindAgent.h"

namespace cw {

namespace {
// Agents handed out while no wind exists (before the scene's wind is created); safe references,
// so a scene unloaded in between leaves nothing behind.
AppStatic<std::vector<Ref<WindAgent>>> waiting;
// Counts the passes of every wind, so an agent's mark from an earlier pass (of any wind) never
// reads as this one's.
uint64_t passes = 0;
}  // namespace

void Wind::Awake() {
  instance = this;
  gusts_.reserve(kGustsRoom);
  for (const Ref<WindAgent>& a : *waiting)
    if (WindAgent* agent = a.Get()) Join(*agent);
  waiting->clear();
}

void Wind::SetAdditionalStrength(float f) {
  if (Wind* w = instance.Get()) w->additionalStrength = f;
}

void Wind::AddAgent(WindAgent* agent) {
  if (!agent) return;
  if (Wind* w = instance.Get()) w->Join(*agent);
  else waiting->emplace_back(agent);
}

// Each agent knows its place in the list, so that joining and leaving cost the same on a road of
// any length; the list's order means nothing.
void Wind::Join(WindAgent& agent) {
  agent.windSlot_ = agents.size();
  agents.emplace_back(&agent);
}

void Wind::RemoveAgent(WindAgent* agent) {
  if (!agent) return;
  if (Wind* w = instance.Get()) {
    const size_t slot = agent->windSlot_;
    if (slot < w->agents.size() && w->agents[slot].Get() == agent) {
      w->agents[slot] = w->agents.back();
      if (WindAgent* moved = w->agents[slot].Get()) moved->windSlot_ = slot;
      w->agents.pop_back();
    }
  }
  auto it = std::find(waiting->begin(), waiting->end(), Ref<WindAgent>(agent));
  if (it != waiting->end()) waiting->erase(it);
}

void Wind::SetGust(Plane* plane, float strength) {
  Wind* w = instance.Get();
  if (!w || !plane) return;
  const Ref<Plane> key(plane);
  // A plane's entry is overwritten in place, so the list does not grow with every frame of flight.
  for (auto& [p, s] : w->gusts_)
    if (p == key) {
      s = strength;
      return;
    }
  w->gusts_.emplace_back(key, strength);
}

void Wind::ClearGust(const Plane* plane) {
  if (Wind* w = instance.Get())
    std::erase_if(w->gusts_, [&](const auto& g) { return !g.first || g.first.Get() == plane; });
}

float Wind::CurrentAdditionalStrength() const {
  // Gusts compete and do not add up: a base of 2 with gusts 5 and 3 gives 5.
  float s = additionalStrength;
  for (const auto& [p, g] : gusts_)
    if (p) s = std::max(s, g);
  return s;
}

Quat Wind::Sway(float t) const {
  const Vec3 axis = SafeNormalize(direction);
  // Without a direction there is no axis to turn about, so the agents stay in their resting pose.
  if (axis == Vec3(0)) return Quat(1, 0, 0, 0);
  const float n = Noise::Perlin(t * speed, t * speed * 0.5f);
  // The noise scales the summed strength: 0.5 with strengths 3 and 10 gives an angle of 6.5.
  return AngleAxis(n * (baseStrength + CurrentAdditionalStrength()), axis);
}

void Wind::Update() {
  const Quat q = Sway(Time::time());
  // Only what the camera sees sways: the agents above the renderers culling found in view, not
  // every agent along the road. An agent met again (another of its renderers) has its pose, and
  // so has everything above it, which the first meeting went on to.
  const uint64_t pass = ++passes;
  for (MeshRenderer* r : CullGrid::Renderers().visible())
    for (GameObject* o = &r->gameObject(); o; o = o->parent())
      if (WindAgent* agent = o->GetComponent<WindAgent>(); agent && agent->inWind()) {
        if (agent->MetBy(pass)) break;
        agent->Sway(q);
      }
}

void Wind::Describe(TypeBuilder<Wind>& d) {
  d.Field("direction", &Wind::direction).Field("speed", &Wind::speed);
  d.Field("baseStrength", &Wind::baseStrength).Field("additionalStrength", &Wind::additionalStrength);
}

CW_REGISTER_COMPONENT(Wind);

}  // namespace cw
