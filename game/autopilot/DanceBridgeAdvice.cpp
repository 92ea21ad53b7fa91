// A dance tile drops under a vehicle that leaves its way: the safe ground is where the tile
// itself counts the vehicle as on the way. The way is the one the pads show every few
// seconds, which a player keeps in mind. It drops whole, too, as soon as the collapse reaches
// it: the vehicle comes onto it with lead enough to be off it by then.
#include "engine/scene/GameObject.h"
#include "game/autopilot/TileKnowledge.h"
#include "game/level/LevelInfo.h"
#include "game/road/DanceBridge.h"

namespace cw {

namespace {

constexpr float kLeadMargin = 6;  // more than the tile's length, for the way's turns

void AdviseDance(const TileView& view, TileAdvice& advice) {
  const auto* dance = dynamic_cast<const DanceBridge*>(view.bridge);
  if (!dance || !dance->gridValid() || dance->playerMistaked) return;
  const float y = view.vehicle.y;
  advice.safe = [dance, y](Vec2 q) { return dance->CheckPosition({q.x, y, q.y}); };
  advice.margin = 1.15f;
  advice.leadToCross = LevelInfo::roadTileSize + kLeadMargin;
}

}  // namespace

}  // namespace cw

CW_TILE_ADVICE(DanceBridge, cw::AdviseDance);
