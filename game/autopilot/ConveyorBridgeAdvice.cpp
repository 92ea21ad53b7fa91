// The rollers of a conveyor tile drag the vehicle the way each element faces; those of the
// way lead across, the others push it aside or back: over the elements, the safe ground is
// the way's.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/scene/GameObject.h"
#include "game/autopilot/TileKnowledge.h"
#include "game/road/ConveyorBridge.h"

namespace cw {

namespace {

void AdviseConveyor(const TileView& view, TileAdvice& advice) {
  const auto* conveyor = dynamic_cast<const ConveyorBridge*>(view.bridge);
  if (!conveyor || !conveyor->gridValid()) return;
  // The field the elements cover, and each element's cell of it.
  Vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (const Ref<GameObject>& element : conveyor->elements)
    if (const GameObject* e = element.Get()) {
      const Vec3 p = e->transform().position();
      lo = glm::min(lo, Vec2(p.x, p.z));
      hi = glm::max(hi, Vec2(p.x, p.z));
    }
  const Vec2 cell = (hi - lo) / static_cast<float>(ConveyorBridge::n - 1);
  std::vector<Vec2> way;
  for (const Ref<GameObject>& element : conveyor->CurrentWay())
    if (const GameObject* e = element.Get()) way.emplace_back(e->transform().position().x, e->transform().position().z);
  if (way.empty() || cell.x <= 0 || cell.y <= 0) return;
  const float fieldMin = lo.y - cell.y * 0.5f, fieldMax = hi.y + cell.y * 0.5f;
  advice.safe = [way, cell, fieldMin, fieldMax](Vec2 q) {
    if (q.y < fieldMin || q.y > fieldMax) return true;
    for (const Vec2& e : way)
      if (std::abs(q.x - e.x) <= cell.x * 0.5f && std::abs(q.y - e.y) <= cell.y * 0.5f) return true;
    return false;
  };
  advice.margin = 0.4f;
}

}  // namespace

}  // namespace cw

CW_TILE_ADVICE(ConveyorBridge, cw::AdviseConveyor);
