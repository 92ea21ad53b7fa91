/*
 * Lays a random way of elements across the tile each time it leaves the pool and turns each
 * element on it towards the next. Awake sorts the elements into grid order first, because
 * GenerateWay uses cell numbers as indices into them. Player enter and exit calls are passed on to
 * TileGrip.
 */
#include "game/road/ConveyorBridge.h"

#include <algorithm>
#include <array>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/Describe.h"
#include "game/core/ExtensionMethods.h"
#include "game/road/Road.h"
#include "game/road/TileGrip.h"

namespace cw {

namespace {

// The facings of elements off the way, by the number drawn for them.
constexpr std::array<Vec3, 4> kFacings = {Vec3(0, 0, 1), Vec3(1, 0, 0), Vec3(0, 0, -1), Vec3(-1, 0, 0)};

}  // namespace

void ConveyorBridge::Awake() {
  std::string problem = TileGrid::Sort(transform(), elements);
  gridValid_ = problem.empty();
  if (!gridValid_)
    Log::Error(gameObject().name() + ": ConveyorBridge \"elements\": " + problem + "; the elements keep their facings");
  trigger_ = TileGrip::Subscribe(*this);
}

// Needs the trigger_ that Awake stored, so the handlers are removed from where they were added.
void ConveyorBridge::OnDestroy() { TileGrip::Unsubscribe(*this, trigger_); }

void ConveyorBridge::OnPlayerEnter(GameObject* entering) { TileGrip::Enter(*this, entering, kGrip); }

void ConveyorBridge::OnPlayerExit(GameObject* leaving) { TileGrip::Exit(*this, leaving); }

// Releases the grip even if the tile is disabled without an exit call.
void ConveyorBridge::OnDisable() { TileGrip::Release(*this); }

std::vector<Ref<GameObject>> ConveyorBridge::GenerateWay() {
  int c = Random::Range(0, n);
  // The cast gives null when there is no last tile or it is of another kind, and the drawn column
  // stays. Otherwise the way starts in the column where the previous conveyor's ended, so the two
  // join.
  if (auto* previous = dynamic_cast<ConveyorBridge*>(Road::LastBridgeTile())) c = previous->finalPadIdx;
  Way way = TileGrid::GenerateWay(c, Direction::Up);
  // Stored even when the grid is invalid, as the next conveyor reads it.
  finalPadIdx = way.finalColumn;
  std::vector<Ref<GameObject>> out;
  if (gridValid_)
    for (int cell : way.cells) out.push_back(elements[static_cast<size_t>(cell)]);
  return out;
}

void ConveyorBridge::OnTakeFromPoolExtent() {
  way_ = GenerateWay();
  for (size_t i = 0; i < way_.size(); ++i) {
    GameObject* e = way_[i].Get();
    if (!e) continue;
    // The last element of the way has no successor and faces straight ahead. One at x 0 whose next
    // lies at x 4 in the same row faces +x.
    Vec3 facing = kForward;
    if (i + 1 < way_.size())
      if (GameObject* next = way_[i + 1].Get()) facing = next->transform().position() - e->transform().position();
    e->transform().SetRotation(LookRotation(facing, kUp));
  }
  for (const Ref<GameObject>& r : elements) {
    GameObject* e = r.Get();
    if (!e || std::find(way_.begin(), way_.end(), r) != way_.end()) continue;
    e->transform().SetRotation(LookRotation(ExtensionMethods::Random(kFacings), kUp));
  }
}

void ConveyorBridge::Describe(TypeBuilder<ConveyorBridge>& d) {
  d.Base<BridgeTile>();
  d.Field("speed", &ConveyorBridge::speed).Field("elements", &ConveyorBridge::elements).Count(TileGrid::cells);
  d.Op("OnPlayerEnter", &ConveyorBridge::OnPlayerEnter).Op("OnPlayerExit", &ConveyorBridge::OnPlayerExit);
}

CW_REGISTER_COMPONENT(ConveyorBridge);

}  // namespace cw
