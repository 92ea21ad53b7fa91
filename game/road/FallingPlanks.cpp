/*
 * Drops and tumbles a tile's planks by moving their transforms directly, without rigid bodies.
 * Capture sizes the per-plank lists and must run before the other two, which skip planks beyond
 * those lists. Fall then advances one plank by one frame, and Restore undoes the result for the
 * next use.
 */
#include "game/road/FallingPlanks.h"

#include "engine/core/Random.h"
#include "engine/data/Template.h"
#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "game/core/PoolManager.h"
#include "game/level/LevelInfo.h"

namespace cw {

void FallingPlanks::Capture(const std::vector<Ref<GameObject>>& bodies) {
  size_t n = bodies.size();
  initialPoses.assign(n, Vec3(0));
  initialRotes.assign(n, Vec3(0));
  degreesSpeeds.resize(n);
  dustSpawned.assign(n, false);
  for (size_t i = 0; i < n; ++i) {
    if (GameObject* b = bodies[i].Get()) {
      initialPoses[i] = b->transform().localPosition();
      initialRotes[i] = b->transform().localEulerAngles();
    }
    float x = Random::Range(-1.0f, 1.0f);
    float y = Random::Range(-1.0f, 1.0f);
    float z = Random::Range(-1.0f, 1.0f);
    // Each axis draws up to 1 radian, about 57.3 degrees, either way. Restore doesn't redraw it,
    // so a plank tumbles alike in each fall.
    degreesSpeeds[i] = glm::degrees(Vec3(x, y, z));
  }
}

void FallingPlanks::Restore(const std::vector<Ref<GameObject>>& bodies) {
  for (size_t i = 0; i < bodies.size() && i < initialPoses.size(); ++i) {
    if (GameObject* b = bodies[i].Get()) {
      b->transform().SetLocalPosition(initialPoses[i]);
      b->transform().SetLocalRotation(QuatFromEuler(initialRotes[i]));
    }
    dustSpawned[i] = false;
  }
}

void FallingPlanks::Fall(const std::vector<Ref<GameObject>>& bodies, size_t i, float fallTime,
                         const std::shared_ptr<const Template>& particle) {
  GameObject* plank = i < bodies.size() && i < dustSpawned.size() ? bodies[i].Get() : nullptr;
  if (!plank) return;
  float dt = Time::deltaTime();
  Transform& t = plank->transform();
  // Speed is gravity times fall time: 0.5 s into the fall, a 0.02 s frame moves the plank by 0.01
  // times gravity.
  t.SetLocalPosition(t.localPosition() + fallTime * dt * Physics::gravity());
  t.SetLocalRotation(t.localRotation() * QuatFromEuler(fallTime * dt * degreesSpeeds[i]));
  // The flag limits the effect to one per fall, though the plank keeps sinking below the ground.
  if (!dustSpawned[i] && t.localPosition().y <= LevelInfo::groundOffset.y) {
    dustSpawned[i] = true;
    if (particle) PoolManager::Create(*particle, t.position());
  }
}

}  // namespace cw
