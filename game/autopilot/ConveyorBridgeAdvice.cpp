// The rollers of a conveyor tile drag the vehicle the way each element faces; those of the
// way lead across, the others push it aside or back: over the elements, the safe ground is
// the way's.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/scene/GameObject.h"
#include "game/autopilot/TileKnowledge.h"
#include "game/road/ConveyorBridge.h"

namespace cw {

namespace {

// The ways' cells, in room that lives on: one of a few in turn, more than the tiles one reading of
// the road advises on at once, each with room for a whole grid taken when the program starts.
// The callable holds only a pointer, small enough to need no room of its own.
struct Field {
  std::vector<Vec2> way;
  Vec2 cell;
  float zMin, zMax;
};
std::array<Field, 8> fields = [] {
  std::array<Field, 8> made;
  for (Field& f : made) f.way.reserve(static_cast<size_t>(ConveyorBridge::n * ConveyorBridge::n));
  return made;
}();
size_t nextField = 0;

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
  Field& field = fields[nextField];
  field.way.clear();
  for (const Ref<GameObject>& element : conveyor->CurrentWay())
    if (const GameObject* e = element.Get()) field.way.emplace_back(e->transform().position().x, e->transform().position().z);
  if (field.way.empty() || cell.x <= 0 || cell.y <= 0) return;
  nextField = (nextField + 1) % fields.size();
  field.cell = cell;
  field.zMin = lo.y - cell.y * 0.5f;
  field.zMax = hi.y + cell.y * 0.5f;
  advice.safe = [f = &field](Vec2 q) {
    const Vec2 c = f->cell;
    if (q.y < f->zMin || q.y > f->zMax) return true;
    for (const Vec2& e : f->way)
      if (std::abs(q.x - e.x) <= c.x * 0.5f && std::abs(q.y - e.y) <= c.y * 0.5f) return true;
    return false;
  };
  advice.margin = 0.4f;
}

}  // namespace

}  // namespace cw

CW_TILE_ADVICE(ConveyorBridge, cw::AdviseConveyor);
