#include "game/autopilot/TileKnowledge.h"

#include <algorithm>
#include <limits>
#include <map>

#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "game/road/BridgeTile.h"

namespace cw {

namespace {
std::map<std::string, TileAdvisor, std::less<>>& Entries() {
  static std::map<std::string, TileAdvisor, std::less<>> entries;
  return entries;
}
}  // namespace

bool TileKnowledge::Add(std::string_view kind, TileAdvisor advisor) {
  Entries()[std::string(kind)] = advisor;
  return true;
}

TileAdvisor TileKnowledge::Find(std::string_view kind) {
  auto it = Entries().find(kind);
  return it == Entries().end() ? nullptr : it->second;
}

std::string_view TileKnowledge::KindOf(const GameObject& tile) {
  const BridgeTile* b = tile.GetComponent<BridgeTile>();
  return b ? b->typeName() : std::string_view();
}

bool TileKnowledge::DeckBand(const GameObject& tile, float& xMin, float& xMax) {
  std::vector<Collider*> colliders;
  tile.GetComponentsInChildren(colliders);
  xMin = std::numeric_limits<float>::max();
  xMax = std::numeric_limits<float>::lowest();
  for (Collider* c : colliders) {
    if (c->isTrigger() || !c->isActiveAndEnabled()) continue;
    const Bounds b = c->bounds();
    xMin = std::min(xMin, b.min().x);
    xMax = std::max(xMax, b.max().x);
  }
  return xMin <= xMax;
}

TileAdvice TileKnowledge::Advise(const TileView& view) {
  TileAdvice advice;
  if (!DeckBand(view.tile, advice.xMin, advice.xMax)) advice.xMin = advice.xMax = view.tile.transform().position().x;
  if (TileAdvisor advisor = Find(KindOf(view.tile))) advisor(view, advice);
  return advice;
}

}  // namespace cw
