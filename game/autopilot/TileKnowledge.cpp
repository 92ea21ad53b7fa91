#include "game/autopilot/TileKnowledge.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "game/level/LevelInfo.h"
#include "game/road/BridgeTile.h"

namespace cw {

namespace {
std::map<std::string, TileAdvisor, std::less<>>& Entries() {
  static std::map<std::string, TileAdvisor, std::less<>> entries;
  return entries;
}

// The corridor's rows: room for a few tiles' worth, taken when the program starts.
constexpr size_t kRowsRoom = 256;
struct CorridorRows {
  std::vector<float> lo, hi, safeLo, safeHi;
  CorridorRows() {
    for (auto* v : {&lo, &hi, &safeLo, &safeHi}) v->reserve(kRowsRoom);
  }
} corridorRows;

// One tile's colliders, with room for the busiest tile kind taken when the program starts.
std::vector<Collider*> tileColliders = [] {
  std::vector<Collider*> v;
  v.reserve(256);
  return v;
}();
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

const std::vector<Collider*>& TileKnowledge::CollidersOf(const GameObject& tile) {
  std::vector<Collider*>& room = tileColliders;
  room.clear();
  tile.GetComponentsInChildren(room);
  return room;
}

bool TileKnowledge::DeckBand(const GameObject& tile, float& xMin, float& xMax) {
  const std::vector<Collider*>& colliders = CollidersOf(tile);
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

std::vector<Vec2> TileKnowledge::Corridor(const std::function<bool(Vec2)>& safe,
                                          const std::function<bool(Vec2)>& avoid,
                                          const std::function<float(float)>& margin, float z0, float z1, float xMin,
                                          float xMax, float x) {
  std::vector<Vec2> route;
  Corridor(safe, avoid, margin, z0, z1, xMin, xMax, x, route);
  return route;
}

void TileKnowledge::Corridor(const std::function<bool(Vec2)>& safe, const std::function<bool(Vec2)>& avoid,
                             const std::function<float(float)>& margin, float z0, float z1, float xMin, float xMax,
                             float x, std::vector<Vec2>& route) {
  constexpr float kStepZ = 0.5f, kStepX = 0.1f;
  constexpr float kSlope = 0.5f;  // sideways units per unit forward the vehicle follows well
  route.clear();
  if (z1 <= z0 || xMax < xMin) return;
  const int rows = static_cast<int>(std::ceil((z1 - z0) / kStepZ)) + 1;
  // The rows' room grows by doubling from a few tiles' worth: a way longer than any before costs
  // a rare step, not one each time.
  const auto fit = [](std::vector<float>& v, size_t n) {
    if (v.capacity() < n) v.reserve(std::max({n, v.capacity() * 2, kRowsRoom}));
    v.assign(n, 0.0f);
  };
  // At each z, the safe stretch of x nearest to where the way was (kept `margin` inside), clear
  // of what is best avoided when there is such a stretch.
  std::vector<float>& lo = corridorRows.lo;
  std::vector<float>& hi = corridorRows.hi;
  fit(lo, static_cast<size_t>(rows));
  fit(hi, static_cast<size_t>(rows));
  float near = x;
  auto stretch = [&](float z, float m, bool avoiding, float& bestLo, float& bestHi) {
    float bestDist = std::numeric_limits<float>::max(), runStart = 0;
    bool inRun = false;
    bestLo = 0;
    bestHi = -1;
    for (float px = xMin;; px += kStepX) {
      const bool ok = px <= xMax && safe({px, z}) && !(avoiding && avoid && avoid({px, z}));
      if (ok && !inRun) runStart = px;
      if (!ok && inRun) {
        const float a = runStart + m, b = px - kStepX - m;
        const float d = near < a ? a - near : near > b ? near - b : 0.0f;
        if (a <= b && d < bestDist) {
          bestDist = d;
          bestLo = a;
          bestHi = b;
        }
      }
      inRun = ok;
      if (px > xMax) break;
    }
    return bestLo <= bestHi;
  };
  // The safe stretch bounds the way; the stretch clear of what is best avoided is only where it
  // would rather be. Both are drawn row by row, then narrowed from the far end back to what the
  // rest can be reached from gently: the safe one first, so that keeping clear of a car never
  // leaves the way too far aside to reach a narrow safe stretch ahead in time.
  std::vector<float>& safeLo = corridorRows.safeLo;
  std::vector<float>& safeHi = corridorRows.safeHi;
  fit(safeLo, static_cast<size_t>(rows));
  fit(safeHi, static_cast<size_t>(rows));
  for (int k = 0; k < rows; ++k) {
    const size_t i = static_cast<size_t>(k);
    const float z = std::min(z0 + kStepZ * static_cast<float>(k), z1);
    const float m = margin(z);
    if (stretch(z, m, true, lo[i], hi[i])) {
      // The safe stretch that holds it.
      const float keep = near;
      near = (lo[i] + hi[i]) * 0.5f;
      stretch(z, m, false, safeLo[i], safeHi[i]);
      near = keep;
    } else if (stretch(z, m, false, safeLo[i], safeHi[i])) {
      lo[i] = safeLo[i];
      hi[i] = safeHi[i];
    } else {
      route.clear();
      return;
    }
    near = std::clamp(near, lo[i], hi[i]);
  }
  // Where the soft stretch cannot be kept to, the safe one (narrowed first) takes over.
  auto narrow = [&](std::vector<float>& a, std::vector<float>& b, const std::vector<float>* withinLo,
                    const std::vector<float>* withinHi) {
    for (int k = rows - 2; k >= 0; --k) {
      const size_t i = static_cast<size_t>(k);
      float a2 = std::max(a[i], a[i + 1] - kSlope * kStepZ), b2 = std::min(b[i], b[i + 1] + kSlope * kStepZ);
      if (a2 > b2 && withinLo) {
        a2 = std::max((*withinLo)[i], a[i + 1] - kSlope * kStepZ);
        b2 = std::min((*withinHi)[i], b[i + 1] + kSlope * kStepZ);
        if (a2 > b2) {
          a2 = (*withinLo)[i];
          b2 = (*withinHi)[i];
        }
      }
      if (a2 <= b2) {
        a[i] = a2;
        b[i] = b2;
      }
    }
  };
  narrow(safeLo, safeHi, nullptr, nullptr);
  for (int k = 0; k < rows; ++k) {
    const size_t i = static_cast<size_t>(k);
    lo[i] = std::max(lo[i], safeLo[i]);
    hi[i] = std::min(hi[i], safeHi[i]);
    if (lo[i] > hi[i]) {
      lo[i] = safeLo[i];
      hi[i] = safeHi[i];
    }
  }
  narrow(lo, hi, &safeLo, &safeHi);
  for (int k = 0; k < rows; ++k) {
    const size_t i = static_cast<size_t>(k);
    const float z = std::min(z0 + kStepZ * static_cast<float>(k), z1);
    // Towards the middle of what is safe there, for the most room either side.
    const float middle = (lo[i] + hi[i]) * 0.5f;
    if (k > 0) x = std::clamp(middle, route.back().x - kSlope * kStepZ, route.back().x + kSlope * kStepZ);
    x = std::clamp(x, lo[i], hi[i]);
    route.emplace_back(x, z);
  }
}

TileAdvice TileKnowledge::Advise(const TileView& view) {
  TileAdvice advice;
  if (!DeckBand(view.tile, advice.deckMin, advice.deckMax))
    advice.deckMin = advice.deckMax = view.tile.transform().position().x;
  advice.xMin = advice.deckMin + view.halfWidth;
  advice.xMax = advice.deckMax - view.halfWidth;
  // A vehicle wider than the deck gets the deck's middle as its one allowed x.
  if (advice.xMin > advice.xMax) advice.xMin = advice.xMax = (advice.deckMin + advice.deckMax) * 0.5f;
  advice.holdZ = view.tile.transform().position().z - LevelInfo::roadTileSize * 0.5f - 2;
  // Runs last because advisors read the deck limits set above and may overwrite any default.
  if (TileAdvisor advisor = Find(KindOf(view.tile))) advisor(view, advice);
  return advice;
}

}  // namespace cw
