#pragma once
// What the autopilot knows of each kind of road tile, one entry per kind, keyed by the
// name of the tile's component type and kept in a file of its own
// (game/autopilot/<Kind>Advice.cpp): the band of the tile the vehicle may use, the ground on
// it that is safe now, and whether to wait before going onto it. A kind without an entry is
// driven like a plain tile, anywhere on its deck.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace cw {

class BridgeTile;
class Collider;
class GameObject;

// What an entry is asked about: one tile of the road and the vehicle as it is now.
struct TileView {
  GameObject& tile;
  BridgeTile* bridge;  // the tile's own component; none on the end tile
  Vec3 vehicle;        // the vehicle's position
  float halfWidth;     // half the vehicle's width, with the margin it keeps from an edge
  double time;         // game time
};

struct TileAdvice {
  // The solid deck's extent along x, and where on it the vehicle's centre may be (the deck
  // less the vehicle's half width, unless the kind knows better).
  float deckMin = 0, deckMax = 0;
  float xMin = 0, xMax = 0;
  // Where on the tile (x, z) the vehicle's centre may be, when that is less than the band;
  // asked only within the tile's length. The autopilot plans its way across through it,
  // keeping `margin` inside it for the sway of its steering.
  std::function<bool(Vec2)> safe;
  float margin = 0;
  // The lead over the collapse the vehicle needs as it comes onto the tile (a tile that drops
  // whole as soon as the collapse reaches it must be crossed before then).
  float leadToCross = 0;
  // Hold back for now, short of `holdZ` (by default, a little before the tile).
  bool wait = false;
  float holdZ = 0;
};

using TileAdvisor = void (*)(const TileView& view, TileAdvice& advice);

class TileKnowledge {
 public:
  // Registers the entry of one kind (through CW_TILE_ADVICE and RegisterGameTypes).
  static bool Add(std::string_view kind, TileAdvisor advisor);
  static TileAdvisor Find(std::string_view kind);
  // The kind of a road tile: its tile component's type name, "" for the end tile.
  static std::string_view KindOf(const GameObject& tile);
  // The advice for one tile: the deck's band, then what its kind's entry makes of it.
  static TileAdvice Advise(const TileView& view);
  // The x range of the solid (non-trigger) colliders of a tile that are switched on.
  static bool DeckBand(const GameObject& tile, float& xMin, float& xMax);
  // The colliders on the tile and its active children, in room kept from call to call (valid
  // until the next call).
  static const std::vector<Collider*>& CollidersOf(const GameObject& tile);
  // A way from z0 to z1 through the points where `safe` holds, kept `margin(z)` inside them
  // and within [xMin, xMax], clear of the points where `avoid` holds wherever that still leaves
  // the safe points ahead in reach, starting at x (or as near as it can) and keeping gently to
  // the middle of what is safe: points (x, z) every half unit along z. Empty when there is no way.
  static std::vector<Vec2> Corridor(const std::function<bool(Vec2)>& safe, const std::function<bool(Vec2)>& avoid,
                                    const std::function<float(float)>& margin, float z0, float z1, float xMin,
                                    float xMax, float x);
  // The same into `route`, which keeps its room (as does the working room inside).
  static void Corridor(const std::function<bool(Vec2)>& safe, const std::function<bool(Vec2)>& avoid,
                       const std::function<float(float)>& margin, float z0, float z1, float xMin, float xMax, float x,
                       std::vector<Vec2>& route);
};

}  // namespace cw

// Defines the registration of one kind's entry, outside any namespace; RegisterGameTypes calls it.
#define CW_TILE_ADVICE(Kind, advisor) \
  namespace cw {                      \
  void cwAddTileAdvice_##Kind() { ::cw::TileKnowledge::Add(#Kind, advisor); } \
  }
