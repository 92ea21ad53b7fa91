#include "game/road/SimpleBridge.h"

#include <algorithm>

#include "engine/core/Random.h"
#include "engine/data/Describe.h"
#include "engine/data/Template.h"
#include "engine/physics/Physics.h"
#include "engine/time/Time.h"
#include "game/core/PoolManager.h"
#include "game/level/LevelInfo.h"
#include "game/road/Road.h"

namespace cw {

void SimpleBridge::Awake() {
  std::stable_sort(bodies.begin(), bodies.end(), [](const Ref<GameObject>& a, const Ref<GameObject>& b) {
    return a->transform().localPosition().z < b->transform().localPosition().z;
  });
  size_t n = bodies.size();
  initialPoses.resize(n);
  initialRotes.resize(n);
  degreesSpeeds.resize(n);
  dustSpawned.assign(n, false);
  for (size_t i = 0; i < n; ++i) {
    Transform& t = bodies[i]->transform();
    initialPoses[i] = t.localPosition();
    initialRotes[i] = t.localEulerAngles();
    float x = Random::Range(-1.0f, 1.0f);
    float y = Random::Range(-1.0f, 1.0f);
    float z = Random::Range(-1.0f, 1.0f);
    degreesSpeeds[i] = Vec3(x, y, z) * 57.29578f;
  }
}

void SimpleBridge::OnTakeFromPoolExtent() {
  if (GameObject* g = groundCollider.Get()) {
    g->transform().SetLocalPosition({0, 0, 0});
    g->transform().SetLocalScale({1, 1, 1});
    g->SetActive(true);
  }
  for (size_t i = 0; i < bodies.size(); ++i) {
    if (GameObject* b = bodies[i].Get()) {
      b->transform().SetLocalPosition(initialPoses[i]);
      b->transform().SetLocalRotation(QuatFromEuler(initialRotes[i]));
    }
    dustSpawned[i] = false;
  }
}

void SimpleBridge::UpdateExtent() {
  // An unbroken tile rests as the pool handed it out; touching its poses every frame
  // would make every tile of the road count as moved.
  if (!isBroken) return;
  float breakTime = Road::TileBreakTime();
  float p = timeSinceBreak / breakTime;
  if (GameObject* g = groundCollider.Get()) {
    if (1 - p > 0) {
      Vec3 s = g->transform().localScale();
      g->transform().SetLocalScale({s.x, s.y, 1 - p});
      g->transform().SetLocalPosition({0, 0, p * LevelInfo::roadTileSize * 0.5f});
    } else {
      g->SetActive(false);
    }
  }
  float dt = Time::deltaTime();
  Vec3 gravity = Physics::gravity();
  size_t n = bodies.size();
  for (size_t i = 0; i < n; ++i) {
    float s = timeSinceBreak - breakTime * static_cast<float>(i) / static_cast<float>(n);
    if (s <= 0) continue;
    GameObject* plank = bodies[i].Get();
    if (!plank) continue;
    Transform& t = plank->transform();
    t.SetLocalPosition(t.localPosition() + s * dt * gravity);
    t.SetLocalRotation(t.localRotation() * QuatFromEuler(s * dt * degreesSpeeds[i]));
    if (!dustSpawned[i] && t.localPosition().y <= LevelInfo::groundOffset.y) {
      dustSpawned[i] = true;
      if (particle) PoolManager::Create(*particle, t.position());
    }
  }
}

void SimpleBridge::Describe(TypeBuilder<SimpleBridge>& d) {
  d.Base<BridgeTile>().Field("groundCollider", &SimpleBridge::groundCollider).Field("bodies", &SimpleBridge::bodies);
}

CW_REGISTER_COMPONENT(SimpleBridge);

}  // namespace cw
