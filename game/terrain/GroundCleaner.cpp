#include "game/terrain/GroundCleaner.h"

#include <algorithm>
#include <string>

#include "engine/core/AppStatic.h"
#include "engine/core/Log.h"
#include "engine/data/Describe.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "game/terrain/Ground.h"

namespace cw {

namespace {
// Said once per run of the application: more colliders in a box than the buffer holds.
AppStatic<bool> overflowReported(false);
}

void GroundCleaner::Awake() {
  std::vector<Collider*> found;
  gameObject().GetComponentsInChildren(found, true);
  myColliders.assign(found.begin(), found.end());
}

void GroundCleaner::OnTakeFromPool() {
  if (pending_) StopRoutine(pending_);
  pending_ = 0;
  owed_ = false;
  if (isActiveAndEnabled()) pending_ = StartRoutine(Clearing());
}

void GroundCleaner::OnDisable() {
  if (pending_) StopRoutine(pending_);
  pending_ = 0;
  owed_ = false;
}

void GroundCleaner::OnDormancyChanged() {
  if (!owed_ || gameObject().dormant() || !isActiveAndEnabled()) return;
  owed_ = false;
  pending_ = StartRoutine(Clearing());
}

bool GroundCleaner::BoxAwake() const {
  const Collider* checking = checkingCollider.Get();
  if (!checking) return true;
  const Bounds b = checking->bounds();
  const ActivityBands& bands = scene().bands();
  return bands.IsAwake(b.min().z - kPropReach) && bands.IsAwake(b.max().z + kPropReach);
}

Routine GroundCleaner::Clearing() {
  const double started = Time::realtimeSinceStartup();
  co_await NextFrame();
  const double waited = (Time::realtimeSinceStartup() - started) * 1000.0;
  if (waited < kWaitMs) co_await WaitRealtime(kWaitMs - waited);
  // Far from play the props under it sleep out of the physics world, where the box would miss
  // them: the clearing waits for them to wake, a tile on the edge of the awake range frame by
  // frame, a sleeping one until it wakes itself.
  while (!BoxAwake()) {
    if (gameObject().dormant()) {
      owed_ = true;
      pending_ = 0;
      co_return;
    }
    co_await NextFrame();
  }
  pending_ = 0;
  Clear();
}

void GroundCleaner::Clear() {
  Collider* checking = checkingCollider.Get();
  if (!checking) {
    Log::Warn("GroundCleaner on \"" + gameObject().name() + "\": its checkingCollider is gone; nothing is cleared");
    return;
  }
  const Bounds b = checking->bounds();
  // Shared by every cleaner: clearings run one at a time on the main thread. One slot more than
  // the capacity tells that the box held more than it can take.
  static std::vector<Collider*> results(kResultCapacity + 1);
  const int n = Physics::OverlapBox(b.center, b.extents, Quat(1, 0, 0, 0), results.data(), kResultCapacity + 1);
  if (n > kResultCapacity && !*overflowReported) {
    *overflowReported = true;
    Log::Warn("GroundCleaner on \"" + gameObject().name() + "\": more than " + std::to_string(kResultCapacity) +
              " colliders in its box; those beyond are not cleared");
  }
  // Safe references: giving a prop back may switch off or destroy what later entries name.
  std::vector<Ref<Collider>> hits(results.begin(), results.begin() + std::min(n, kResultCapacity));
  std::fill(results.begin(), results.end(), nullptr);
  for (const Ref<Collider>& r : hits) {
    Collider* c = r.Get();
    if (!c || c == checking) continue;
    if (std::any_of(myColliders.begin(), myColliders.end(), [&](const Ref<Collider>& m) { return m == r; })) continue;
    Ground::DeleteObstacle(&c->gameObject());
  }
  if (cleanNoise)
    if (Ground* g = Ground::instance.Get()) g->ClearNoise(b);
}

void GroundCleaner::Describe(TypeBuilder<GroundCleaner>& d) {
  d.Field("checkingCollider", &GroundCleaner::checkingCollider).Required();
  d.Field("cleanNoise", &GroundCleaner::cleanNoise);
}

CW_REGISTER_COMPONENT(GroundCleaner);

}  // namespace cw
