/*
 * Runs a bridge tile whose pads flash, then reveal a path, and which collapses once the vehicle
 * strays from that path. A hand-out resets the planks, draws a way and starts the colour routine;
 * UpdateExtent then tests the vehicle and, after a mistake, drops the planks. Each bridge runs its
 * own routine, but only the shared host paints, and it paints the pads of every listed bridge.
 * Awake has to come first, since it captures the plank poses and checks the pads that a way is
 * picked from.
 */
#include "game/road/DanceBridge.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/core/AppStatic.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/Describe.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "game/core/ExtensionMethods.h"
#include "game/level/LevelInfo.h"
#include "game/road/Road.h"
#include "game/vehicle/PlayerController.h"

namespace cw {

namespace {

// Shared by the dance bridges of one run; held as safe references and read only for
// the running scene, so nothing of a discarded scene is ever reached through them.
AppStatic<Ref<DanceBridge>> s_host;
AppStatic<std::vector<Ref<DanceBridge>>> s_instances;

constexpr float kDancePause = 1.0f / DanceBridge::danceFrequency;  // 0.2 s between colour changes
constexpr float kShowPause = DanceBridge::timeToShow;
// How far from a safe pad's centre, along x and along z, the vehicle still counts as on it.
constexpr float kPadReach = 3.0f;

bool InRunningScene(const DanceBridge* b) {
  if (!b || b->scene().unloading()) return false;
  return &b->scene() == Scene::Active();
}

// Drops bridges that are gone or outside the running scene, then, if the host is one of them,
// passes the role to the bridge listed last, or to null when none is left.
void Prune() {
  std::erase_if(*s_instances, [](const Ref<DanceBridge>& r) { return !InRunningScene(r.Get()); });
  if (!InRunningScene(s_host->Get())) *s_host = s_instances->empty() ? nullptr : s_instances->back();
}

}  // namespace

DanceBridge* DanceBridge::host() {
  Prune();
  return s_host->Get();
}

std::vector<DanceBridge*> DanceBridge::instances() {
  Prune();
  std::vector<DanceBridge*> out;
  for (const Ref<DanceBridge>& r : *s_instances) out.push_back(r.Get());
  return out;
}

void DanceBridge::Awake() {
  planks.Capture(bodies);
  std::string problem = TileGrid::Sort(transform(), dancePads);
  gridValid_ = problem.empty();
  if (!gridValid_)
    Log::Error(gameObject().name() + ": DanceBridge \"dancePads\": " + problem + "; the tile never checks the vehicle");
}

void DanceBridge::OnEnable() {
  Prune();
  // Listed once however often it is enabled, or the host would paint its pads twice in each step.
  if (std::find(s_instances->begin(), s_instances->end(), Ref<DanceBridge>(this)) == s_instances->end())
    s_instances->emplace_back(this);
  if (!s_host->Get()) *s_host = this;
}

void DanceBridge::OnDisable() {
  std::erase(*s_instances, Ref<DanceBridge>(this));
  // Prune would keep a disabled bridge as host while its scene runs, so the role is handed on
  // here.
  if (s_host->Get() == this) *s_host = s_instances->empty() ? nullptr : s_instances->back();
}

void DanceBridge::OnTakeFromPoolExtent() {
  playerMistaked = false;
  if (GameObject* g = groundCollider.Get()) g->SetActive(true);
  planks.Restore(bodies);
  GenerateWay();
  StartRoutine(Dancing());
}

void DanceBridge::GenerateWay() {
  rightPads.clear();
  int c = Random::Range(0, n);
  Direction d = Direction::Up;
  // The road appends a tile only after the pool has created it, so during a hand-out the last tile
  // is still the one before. Starting from its final column and direction joins the two ways;
  // after another kind of tile, or none, the column is random and the direction Up.
  if (auto* previous = dynamic_cast<DanceBridge*>(Road::LastBridgeTile())) {
    c = previous->finalPadIdx;
    d = previous->finalDirection;
  }
  Way way = TileGrid::GenerateWay(c, d);
  if (gridValid_)
    for (int cell : way.cells) rightPads.push_back(dancePads[static_cast<size_t>(cell)]);
  // Recorded even when the grid is invalid, so that the next dance tile can still continue the
  // way.
  finalPadIdx = way.finalColumn;
  finalDirection = way.finalDirection;
}

bool DanceBridge::CheckPlayer() const {
  PlayerController* p = PlayerController::instance.Get();
  return !p || CheckPosition(p->transform().position());
}

bool DanceBridge::CheckPosition(const Vec3& p) const {
  if (!gridValid_) return true;
  if (std::abs(p.z - transform().position().z) > LevelInfo::roadTileSize * 0.5f) return true;
  for (const Ref<MeshRenderer>& pad : rightPads) {
    MeshRenderer* r = pad.Get();
    if (!r) continue;
    Vec3 q = r->transform().position();
    // Both distances must be below the reach: for a pad centred at x = 4, a vehicle at x = 6.9 is
    // on it and one at x = 7 is not.
    if (std::abs(p.x - q.x) < kPadReach && std::abs(p.z - q.z) < kPadReach) return true;
  }
  return false;
}

void DanceBridge::UpdateExtent() {
  if (!playerMistaked) {
    // BreakExtent sets the flag, so a mistake goes straight on to the fall below, with s = 0; the
    // planks start to move in a later frame.
    if (!CheckPlayer()) BreakExtent();
    if (!playerMistaked) return;
  }
  if (GameObject* g = groundCollider.Get()) g->SetActive(false);
  float s = Time::time() - mistakedTime;
  for (size_t i = 0; i < bodies.size(); ++i) planks.Fall(bodies, i, s, particle);
}

void DanceBridge::BreakExtent() {
  // A second break must not reset mistakedTime, or planks already dropping would slow down to a
  // fresh start.
  if (playerMistaked) return;
  mistakedTime = Time::time();
  playerMistaked = true;
}

void DanceBridge::PaintDance() const {
  if (danceMaterials.empty()) return;
  // The kept list itself, not the copy instances() hands out: painting runs all through play.
  Prune();
  for (const Ref<DanceBridge>& each : *s_instances)
    if (DanceBridge* bridge = each.Get())
      for (const Ref<MeshRenderer>& pad : bridge->dancePads)
        if (MeshRenderer* r = pad.Get())
          if (std::shared_ptr<Material> m = ExtensionMethods::Random(danceMaterials)) r->SetSharedMaterial(m);
}

void DanceBridge::PaintWay() const {
  Prune();
  for (const Ref<DanceBridge>& each : *s_instances) {
    DanceBridge* bridge = each.Get();
    if (!bridge) continue;
    if (wrongMaterial)
      for (const Ref<MeshRenderer>& pad : bridge->dancePads)
        if (MeshRenderer* r = pad.Get()) r->SetSharedMaterial(wrongMaterial);
    // Has to follow the wrong material, because the safe pads are among dancePads too and would be
    // painted over.
    if (rightMaterial)
      for (const Ref<MeshRenderer>& pad : bridge->rightPads)
        if (MeshRenderer* r = pad.Get()) r->SetSharedMaterial(rightMaterial);
  }
}

Routine DanceBridge::Dancing() {
  for (;;) {
    float stageStart = Time::time();
    do {
      // Asked again at each step, so a bridge that becomes host midway takes over from wherever
      // its own routine stands. With 0.2 s pauses, a 2 s stage gives about ten repaints.
      if (host() == this) PaintDance();
      co_await WaitSeconds(kDancePause);
    } while (Time::time() - stageStart < timeToDance);
    if (host() == this) PaintWay();
    co_await WaitSeconds(kShowPause);
  }
}

// The pads' layout is checked when the tile is made (it needs their positions); the rest
// when the file loads.
void DanceBridge::Describe(TypeBuilder<DanceBridge>& d) {
  d.Base<BridgeTile>();
  d.Field("groundCollider", &DanceBridge::groundCollider).Required().Field("bodies", &DanceBridge::bodies);
  d.Field("dancePads", &DanceBridge::dancePads).Count(TileGrid::cells);
  d.Field("danceMaterials", &DanceBridge::danceMaterials).NonEmpty();
  d.Field("rightMaterial", &DanceBridge::rightMaterial).Required();
  d.Field("wrongMaterial", &DanceBridge::wrongMaterial).Required();
}

CW_REGISTER_COMPONENT(DanceBridge);

}  // namespace cw
