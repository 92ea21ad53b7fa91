/*
 * Swings two sets of plates between closed and open, and switches their colliders to match. The
 * phase comes from game time and the tile's world z alone, so tiles stay in step without
 * exchanging state. Awake measures the three poses on one reference plate, and UpdateExtent,
 * called from the base Update, eases the plates of both sets towards them.
 */
#include "game/road/ChessBridge.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/data/Describe.h"
#include "engine/time/Time.h"
#include "game/level/LevelInfo.h"

namespace cw {

// With 16-unit tiles, time 3.4 at z 16 gives trunc(3.4 + 1) = 4, so the even set is solid; the
// tile at z 32 gets 5, so its odd set is.
long long ChessBridge::Phase(double time, float z) {
  double k = std::trunc(time * swapFrequency + static_cast<double>(z) / LevelInfo::roadTileSize);
  return static_cast<long long>(k);
}

bool ChessBridge::OddSolidNow() const { return OddSolid(Phase(Time::timeAsDouble(), transform().position().z)); }

Quat ChessBridge::Ease(const Quat& current, const Quat& target, float deltaTime) {
  // Covers a share of the remaining turn: a 0.02 s frame gives a fifth, and 0.1 s or more lands on
  // the target.
  float t = std::clamp(speed * deltaTime, 0.0f, 1.0f);
  return glm::slerp(current, target, t);
}

void ChessBridge::Awake() {
  GameObject* reference = oddBackwardLeafs.empty() ? nullptr : oddBackwardLeafs.front().Get();
  if (!reference) {
    Log::Error(gameObject().name() + ": ChessBridge \"oddBackwardLeafs\" has no reference plate; the plates keep "
               "their authored pose");
    return;
  }
  Transform& t = reference->transform();
  closed = t.localRotation();
  Quat world = t.rotation();
  // The turn is made about the world x axis, then read back as a local rotation that can be given
  // to the other plates. Both turns start from the saved world rotation, and closed is restored
  // after each.
  t.SetRotation(QuatFromEuler({-degreesDelta, 0, 0}) * world);
  openedForward = t.localRotation();
  t.SetLocalRotation(closed);
  t.SetRotation(QuatFromEuler({degreesDelta, 0, 0}) * world);
  openedBackward = t.localRotation();
  t.SetLocalRotation(closed);
}

void ChessBridge::UpdateExtent() {
  bool oddSolid = OddSolidNow();
  float dt = Time::deltaTime();
  auto swing = [&](const std::vector<Ref<GameObject>>& plates, const Quat& target) {
    for (const Ref<GameObject>& r : plates)
      if (GameObject* plate = r.Get()) plate->transform().SetLocalRotation(Ease(plate->transform().localRotation(), target, dt));
  };
  swing(oddForwardLeafs, oddSolid ? closed : openedForward);
  swing(oddBackwardLeafs, oddSolid ? closed : openedBackward);
  swing(evenForwardLeafs, oddSolid ? openedForward : closed);
  swing(evenBackwardLeafs, oddSolid ? openedBackward : closed);
  // Colliders switch in the very frame the phase changes, while the plates are still swinging.
  for (const Ref<GameObject>& r : oddColliders)
    if (GameObject* c = r.Get()) c->SetActive(oddSolid);
  for (const Ref<GameObject>& r : evenColliders)
    if (GameObject* c = r.Get()) c->SetActive(!oddSolid);
}

void ChessBridge::Describe(TypeBuilder<ChessBridge>& d) {
  d.Base<BridgeTile>();
  d.Field("oddForwardLeafs", &ChessBridge::oddForwardLeafs);
  d.Field("oddBackwardLeafs", &ChessBridge::oddBackwardLeafs).NonEmpty();  // its first is the reference plate
  d.Field("evenForwardLeafs", &ChessBridge::evenForwardLeafs).Field("evenBackwardLeafs", &ChessBridge::evenBackwardLeafs);
  d.Field("oddColliders", &ChessBridge::oddColliders).Field("evenColliders", &ChessBridge::evenColliders);
}

CW_REGISTER_COMPONENT(ChessBridge);

}  // namespace cw
