#include "game/road/Road.h"

#include <algorithm>
#include <limits>

#include "engine/core/Log.h"
#include "engine/data/Describe.h"
#include "engine/data/Template.h"
#include "engine/time/Time.h"
#include "game/core/PoolManager.h"
#include "game/level/LevelInfo.h"
#include "game/level/LevelManager.h"
#include "game/road/BridgeTile.h"
#include "game/road/Trigger.h"
#include "game/vehicle/CameraBehaviour.h"
#include "game/vehicle/PlayerController.h"

namespace cw {

void Road::Awake() { instance = this; }

float Road::TileBreakTime() {
  float b = instance ? instance->breakSpeed : 0.0f;
  return b > 0 ? 1.0f / b : std::numeric_limits<float>::max();
}

BridgeTile* Road::LastBridgeTile() {
  if (!instance || instance->roadTiles.empty()) return nullptr;
  GameObject* last = instance->roadTiles.back().Get();
  return last ? last->GetComponent<BridgeTile>() : nullptr;
}

GameObject* Road::SpawnTileAtLastPosition(const Template& tile) {
  float z = 0;
  if (!roadTiles.empty())
    if (GameObject* last = roadTiles.back().Get()) z = last->transform().position().z + LevelInfo::roadTileSize;
  GameObject* o = PoolManager::Create(tile, {0, 0, z});
  roadTiles.emplace_back(o);
  return o;
}

GameObject* Road::SpawnTileAtFirstPosition(const Template& tile) {
  float z = 0;
  if (!roadTiles.empty())
    if (GameObject* first = roadTiles.front().Get()) z = first->transform().position().z - LevelInfo::roadTileSize;
  GameObject* o = PoolManager::Create(tile, {0, 0, z});
  roadTiles.insert(roadTiles.begin(), Ref<GameObject>(o));
  return o;
}

GameObject* Road::SpawnTileAtPosition(const Vec3& position, const Template& tile) {
  return PoolManager::Create(tile, position);
}

GameObject* Road::GetTileByIndex(int index) const {
  if (index < 0 || index >= static_cast<int>(roadTiles.size())) return nullptr;
  return roadTiles[static_cast<size_t>(index)].Get();
}

void Road::OnLevelEnd(GameObject*) { onLevelEndEvents.Raise(); }

float Road::ShakeFactor(float d, float falloff) {
  if (falloff == 0) return 0;
  return std::clamp((d - falloff) / (0 - falloff), 0.0f, 1.0f);
}

void Road::Start() {
  if (PlayerController* p = PlayerController::instance.Get()) player = &p->gameObject();
  // A scene file without these is rejected when it loads; a road built in code says so.
  if (!mainTile || !endTile || !LevelManager::instance) {
    Log::Error(gameObject().name() + ": Road needs " +
               (LevelManager::instance ? "its \"mainTile\" and \"endTile\"" : "a LevelManager in the scene") +
               "; no road is built");
    return;
  }
  roadTiles.emplace_back(PoolManager::Create(*mainTile, {0, 0, 0}));
  SpawnTileAtLastPosition(*mainTile);
  std::vector<BridgeTile*> levelTiles;
  for (const auto& t : LevelManager::CurrentLevel().tiles)
    if (t)
      if (GameObject* o = SpawnTileAtLastPosition(*t))
        if (BridgeTile* b = o->GetComponent<BridgeTile>()) levelTiles.push_back(b);
  GameObject* end = SpawnTileAtLastPosition(*endTile);
  if (Trigger* trigger = end->GetComponentInChildren<Trigger>()) trigger->enterEvents.Add(this, &Road::OnLevelEnd);
  // Cars and humans on the level tiles come with the road population.
}

void Road::Update() {
  if (breakSpeed <= 0) return;
  float t = Time::timeSinceLevelLoad();
  int i = static_cast<int>(t * breakSpeed);
  if (GameObject* tile = GetTileByIndex(i))
    if (BridgeTile* b = tile->GetComponent<BridgeTile>())
      if (!b->isBroken) {
        b->Break();
        ++tilesBroken_;
      }
  GameObject* p = player.Get();
  float d = (p ? p->transform().position().z : 0.0f) - LevelInfo::roadTileSize * breakSpeed * Time::timeSinceLevelLoad();
  float k = ShakeFactor(d, shakeFalloff);
  CameraBehaviour::SetShakeScreen(k * shakeRadius, shakeSpeed, this);
}

void Road::Describe(TypeBuilder<Road>& d) {
  d.Needs<LevelManager>();  // the level's tiles come from it
  d.Field("endTile", &Road::endTile).Required().Field("mainTile", &Road::mainTile).Required();
  d.Field("onLevelEndEvents", &Road::onLevelEndEvents).Field("human", &Road::human);
  d.Field("shakeRadius", &Road::shakeRadius).Field("shakeSpeed", &Road::shakeSpeed);
  d.Field("shakeFalloff", &Road::shakeFalloff).Field("breakSpeed", &Road::breakSpeed);
  d.Op("OnLevelEnd", &Road::OnLevelEnd);
}

CW_REGISTER_COMPONENT(Road);

}  // namespace cw
