#pragma once
// What the autopilot knows of each kind of road tile, one entry per kind, keyed by the
// name of the tile's component type and kept in a file of its own
// (game/autopilot/<Kind>Advice.cpp): the band of the tile the vehicle may use, the points
// to pass in order while crossing it, and whether to wait before going onto it. A kind
// without an entry is driven like a plain tile, anywhere on its deck.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace cw {

class BridgeTile;
class GameObject;

// What an entry is asked about: one tile of the road and the vehicle as it is now.
struct TileView {
  GameObject& tile;
  BridgeTile* bridge;  // the tile's own component; none on the end tile
  Vec3 vehicle;        // the vehicle's position
  double time;         // game time
};

struct TileAdvice {
  // Where the vehicle's centre may be on the tile, along x (filled in from the deck first).
  float xMin = 0, xMax = 0;
  // Points (x, z) to pass in order while on the tile; empty: any way across the band.
  std::vector<Vec2> route;
  // Hold back before the tile for now.
  bool wait = false;
};

using TileAdvisor = void (*)(const TileView& view, TileAdvice& advice);

class TileKnowledge {
 public:
  // Registers the entry of one kind; called from a static initialiser.
  static bool Add(std::string_view kind, TileAdvisor advisor);
  static TileAdvisor Find(std::string_view kind);
  // The kind of a road tile: its tile component's type name, "" for the end tile.
  static std::string_view KindOf(const GameObject& tile);
  // The advice for one tile: the deck's band, then what its kind's entry adds.
  static TileAdvice Advise(const TileView& view);
  // The x range of the solid (non-trigger) colliders of a tile that are switched on.
  static bool DeckBand(const GameObject& tile, float& xMin, float& xMax);
};

}  // namespace cw

#define CW_TILE_ADVICE(Kind, advisor) \
  static const bool cwTileAdvice_##Kind = ::cw::TileKnowledge::Add(#Kind, advisor)
