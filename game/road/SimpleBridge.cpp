/*
 * Sorts the planks by z and captures their poses once, puts poses and ground back at every
 * hand-out, and while the tile is broken drives both from the time since the break. The sort must
 * come before the capture, because poses and fall times go by index.
 */
#include "game/road/SimpleBridge.h"

#include <algorithm>

#include "engine/data/Describe.h"
#include "game/level/LevelInfo.h"
#include "game/road/Road.h"

namespace cw {

void SimpleBridge::Awake() {
  std::stable_sort(bodies.begin(), bodies.end(), [](const Ref<GameObject>& a, const Ref<GameObject>& b) {
    return a->transform().localPosition().z < b->transform().localPosition().z;
  });
  planks.Capture(bodies);
}

void SimpleBridge::OnTakeFromPoolExtent() {
  if (GameObject* g = groundCollider.Get()) {
    g->transform().SetLocalPosition({0, 0, 0});
    g->transform().SetLocalScale({1, 1, 1});
    g->SetActive(true);
  }
  planks.Restore(bodies);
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
      // Shrinking by p and shifting by half of that keeps the far edge still: at p = 0.5, a
      // centred ground one tile long covers only its front half.
      g->transform().SetLocalPosition({0, 0, p * LevelInfo::roadTileSize * 0.5f});
    } else {
      g->SetActive(false);
    }
  }
  size_t n = bodies.size();
  for (size_t i = 0; i < n; ++i) {
    // With 4 planks and a break time of 2 seconds, they start falling at 0, 0.5, 1 and 1.5
    // seconds.
    float s = timeSinceBreak - breakTime * static_cast<float>(i) / static_cast<float>(n);
    if (s > 0) planks.Fall(bodies, i, s, particle);
  }
}

void SimpleBridge::Describe(TypeBuilder<SimpleBridge>& d) {
  d.Base<BridgeTile>().Field("groundCollider", &SimpleBridge::groundCollider).Field("bodies", &SimpleBridge::bodies);
}

CW_REGISTER_COMPONENT(SimpleBridge);

}  // namespace cw
