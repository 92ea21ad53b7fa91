#include "game/road/Road.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/Describe.h"
#include "engine/data/Template.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "game/core/ExtensionMethods.h"
#include "game/core/PoolManager.h"
#include "game/level/LevelInfo.h"
#include "game/level/LevelManager.h"
#include "game/level/MainMenu.h"
#include "game/road/BridgeTile.h"
#include "game/road/SimpleBridge.h"
#include "game/road/Trigger.h"
#include "game/vehicle/CameraBehaviour.h"
#include "game/vehicle/GrabObject.h"
#include "game/vehicle/Human.h"
#include "game/vehicle/PlayerController.h"

namespace cw {

void Road::Awake() {
  instance = this;
  PlayerController::SetRecoverySpot(&Road::RecoverySpot);
  // A road that breaks at all breaks at the level's own pace where it gives one; read before
  // any tile asks for the break time.
  if (breakSpeed > 0 && LevelManager::instance)
    if (float b = LevelManager::CurrentLevel().breakSpeed; b > 0) breakSpeed = b;
}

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
  scene().bands().Assign(*o, z);
  return o;
}

GameObject* Road::SpawnTileAtFirstPosition(const Template& tile) {
  float z = 0;
  if (!roadTiles.empty())
    if (GameObject* first = roadTiles.front().Get()) z = first->transform().position().z - LevelInfo::roadTileSize;
  GameObject* o = PoolManager::Create(tile, {0, 0, z});
  roadTiles.insert(roadTiles.begin(), Ref<GameObject>(o));
  scene().bands().Assign(*o, z);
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

float Road::CollapseFrontZ() const {
  if (breakSpeed <= 0) return std::numeric_limits<float>::lowest();
  return LevelInfo::roadTileSize * breakSpeed * static_cast<float>(MainMenu::PlaySeconds());
}

Vec3 Road::RecoverySpot(const Vec3& from, float flightSeconds) {
  Vec3 spot{0, kRecoveryClearance, from.z};
  Road* road = instance.Get();
  if (!road || road->roadTiles.empty()) return spot;
  const GameObject* first = road->roadTiles.front().Get();
  const GameObject* last = road->roadTiles.back().Get();
  const float firstZ = first ? first->transform().position().z : 0.0f;
  const float endZ = last ? last->transform().position().z : firstZ;
  float z = std::clamp(from.z, firstZ, endZ);
  if (road->breakSpeed > 0) {
    // Tile i breaks as the front passes its centre, at z = i * roadTileSize.
    const float tile = LevelInfo::roadTileSize;
    const float frontThen = tile * road->breakSpeed * (Time::timeSinceLevelLoad() + std::max(flightSeconds, 0.0f));
    const float standing = (std::floor(frontThen / tile) + 2) * tile;
    z = std::max(z, standing);
  }
  spot.z = std::min(z, endZ);
  return spot;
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
  // Woken around the start before the first physics step, so that the world is built in the
  // same order whatever slept while the level was laid.
  KeepPlayAwake();
  scene().bands().Apply();
  roadTiles.emplace_back(PoolManager::Create(*mainTile, {0, 0, 0}));
  SpawnTileAtLastPosition(*mainTile);
  std::vector<BridgeTile*> levelTiles;
  for (const auto& t : LevelManager::CurrentLevel().tiles)
    if (t)
      if (GameObject* o = SpawnTileAtLastPosition(*t))
        if (BridgeTile* b = o->GetComponent<BridgeTile>()) levelTiles.push_back(b);
  GameObject* end = SpawnTileAtLastPosition(*endTile);
  if (Trigger* trigger = end->GetComponentInChildren<Trigger>()) trigger->enterEvents.Add(this, &Road::OnLevelEnd);
  // Cars settle on plain tiles anywhere along the road: every tile is awake for it (its ground in
  // the physics world), and those far from the start fall asleep again after.
  if (!LevelManager::CurrentLevel().cars.empty())
    for (BridgeTile* b : levelTiles) scene().SetDormant(b->gameObject(), false);
  SpawnCars(levelTiles);
  SpawnHumans();
  // What lies far from the start sleeps before the first frame.
  KeepPlayAwake();
  scene().bands().Apply();
  for (BridgeTile* b : levelTiles)
    if (!scene().bands().IsAwake(b->transform().position().z)) scene().SetDormant(b->gameObject(), true);
}

void Road::KeepStartAwake(Scene& s) {
  s.bands().SetAwakeRange(-kAwakeBehindFront - kAwakeMargin, kAwakeAhead);
  s.bands().Apply();
}

void Road::KeepPlayAwake() {
  float lo = std::numeric_limits<float>::max(), hi = std::numeric_limits<float>::lowest();
  const auto take = [&](float z) {
    lo = std::min(lo, z);
    hi = std::max(hi, z);
  };
  if (const GameObject* p = player.Get()) take(p->transform().position().z);
  // Whatever way the camera looks, it sees no farther than its far plane.
  if (const Camera* c = Camera::main()) {
    const float z = c->transform().position().z;
    take(z - c->farClipPlane);
    take(z + c->farClipPlane);
  }
  if (lo > hi) return;
  // The tiles behind the front go on falling until their planks are out of sight.
  if (breakSpeed > 0 && MainMenu::PlayStarted()) take(CollapseFrontZ() - kAwakeBehindFront);
  scene().bands().SetAwakeRange(lo - kAwakeMargin, hi + kAwakeAhead);
}

void Road::Update() {
  KeepPlayAwake();
  // Nothing breaks and nothing shakes while the start screen waits.
  if (breakSpeed <= 0 || !MainMenu::PlayStarted()) return;
  float t = static_cast<float>(MainMenu::PlaySeconds());
  int i = static_cast<int>(t * breakSpeed);
  if (GameObject* tile = GetTileByIndex(i))
    if (BridgeTile* b = tile->GetComponent<BridgeTile>())
      if (!b->isBroken) {
        b->Break();
        ++tilesBroken_;
      }
  GameObject* p = player.Get();
  float d = (p ? p->transform().position().z : 0.0f) - CollapseFrontZ();
  float k = ShakeFactor(d, shakeFalloff);
  CameraBehaviour::SetShakeScreen(k * shakeRadius, shakeSpeed, this);
}

// --- Road population ---------------------------------------------------------------------

Road::CarDrop Road::DrawCarDrop(const Vec3& origin, float scatterAcross) {
  CarDrop drop;
  const float u = Random::Range(-scatterAcross, scatterAcross);
  const float v = Random::Range(-kScatter, kScatter);
  drop.position = origin + Vec3(u, kDropHeight, v);
  for (int axis = 0; axis < 3; ++axis) drop.euler[axis] = static_cast<float>(Random::Range(0, 360));
  return drop;
}

float Road::ScatterAcross(const BridgeTile& tile, float carHalfWidth) {
  // Cars are dropped over the tile's own ground, so far out that the car's narrow side still
  // lies on it: one dropped past the side falls off and the whole try is lost.
  float xMin = 0, xMax = 0;
  if (!DeckOf(tile, xMin, xMax)) return kScatter;
  const float x = tile.transform().position().x;
  const float half = std::min(x - xMin, xMax - x);
  return std::clamp(half - carHalfWidth, 0.0f, kScatter);
}

bool Road::DeckOf(const BridgeTile& tile, float& xMin, float& xMax) {
  const auto* simple = dynamic_cast<const SimpleBridge*>(&tile);
  GameObject* ground = simple ? simple->groundCollider.Get() : nullptr;
  const Collider* collider = ground ? ground->GetComponent<Collider>() : nullptr;
  if (!collider) return false;
  const Bounds b = collider->bounds();
  xMin = b.min().x;
  xMax = b.max().x;
  return true;
}

float Road::CarHalfWidth(const Bounds& box) { return std::min(box.extents.x, box.extents.z); }

void Road::SpawnCars(const std::vector<BridgeTile*>& tiles) {
  spawnTries_ = 0;
  carsSettled_ = false;
  const LevelInfo& level = LevelManager::CurrentLevel();
  const bool anySimple = std::any_of(tiles.begin(), tiles.end(),
                                     [](BridgeTile* t) { return dynamic_cast<SimpleBridge*>(t) != nullptr; });
  if (!level.cars.empty() && !anySimple) {
    // Drawing tiles until a plain one comes up would never end.
    Log::Warn(gameObject().name() + ": the level has " + std::to_string(level.cars.size()) +
              " cars but no simple bridge tile to place them on; no car is placed");
    return;
  }
  const auto plainTiles = std::count_if(tiles.begin(), tiles.end(),
                                       [](BridgeTile* t) { return dynamic_cast<SimpleBridge*>(t) != nullptr; });
  const size_t room = static_cast<size_t>(plainTiles) * LevelInfo::kMaxCarsPerPlainTile;
  if (level.cars.size() > room)
    Log::Warn(gameObject().name() + ": the level has " + std::to_string(level.cars.size()) + " cars for " +
              std::to_string(plainTiles) + " simple bridge tiles, expected at most " +
              std::to_string(LevelInfo::kMaxCarsPerPlainTile) + " a tile; the first " + std::to_string(room) +
              " are placed");
  std::vector<Ref<Rigidbody>> bodies;
  std::vector<float> halfWidths;  // each car's, as the pool hands it out unturned
  for (const auto& car : level.cars) {
    if (bodies.size() >= room) break;
    if (!car) continue;
    GameObject* o = PoolManager::Create(*car, {0, 0, 0});
    if (Rigidbody* rb = o->GetComponent<Rigidbody>()) {
      bodies.emplace_back(rb);
      const GrabObject* g = o->GetComponent<GrabObject>();
      halfWidths.push_back(g ? CarHalfWidth(g->ColliderBounds()) : kDefaultCarHalfWidth);
    } else {
      Log::Warn(gameObject().name() + ": car '" + o->name() + "' has no rigid body of its own; it is not placed");
      PoolManager::Erase(o);
    }
  }
  for (;;) {
    ++spawnTries_;
    for (size_t k = 0; k < bodies.size(); ++k) {
      Rigidbody* rb = bodies[k].Get();
      if (!rb) continue;
      rb->SetVelocity(Vec3(0));
      rb->SetAngularVelocity(Vec3(0));
      BridgeTile* tile = nullptr;
      while (!dynamic_cast<SimpleBridge*>(tile)) tile = ExtensionMethods::Random(tiles);
      const CarDrop drop = DrawCarDrop(tile->transform().position(), ScatterAcross(*tile, halfWidths[k]));
      rb->transform().SetPositionAndRotation(drop.position, QuatFromEuler(drop.euler));
    }
    // A try with a car off the road is lost whatever follows (a car's pivot lies on its
    // underside, so one resting on the road is never below the test), and a falling car never
    // sleeps: stepping on would only spend the whole settle time. The last try runs its course,
    // so that what it leaves is at rest: on the road, or fallen below the test.
    const bool last = spawnTries_ >= kSpawnTryLimit;
    SimulatePhysics(bodies, kSettleSeconds, [&] { return !last && !AllCarsOnGroundPredicate(bodies); });
    if (last || AllCarsOnGroundPredicate(bodies)) break;
  }
  carsSettled_ = AllCarsOnGroundPredicate(bodies);
  if (carsSettled_) {
    Log::Info("Generation successful within " + std::to_string(spawnTries_) + " try");
    return;
  }
  Log::Warn("Generation failed!");
  // A car left below the road would fall to the erase depth and rescue its human for nothing.
  int dropped = 0;
  for (const Ref<Rigidbody>& r : bodies)
    if (Rigidbody* rb = r.Get(); rb && rb->transform().position().y < kGroundTest) {
      PoolManager::Erase(&rb->gameObject());
      ++dropped;
    }
  Log::Warn(gameObject().name() + ": " + std::to_string(dropped) + " cars off the road go back to the pool");
}

void Road::SimulatePhysics(const std::vector<Ref<Rigidbody>>& bodies, int maxSeconds,
                           const std::function<bool()>& giveUp) {
  Physics::SetAutoSimulation(false);
  const float step = Time::fixedDeltaTime();
  const int n = static_cast<int>(static_cast<float>(maxSeconds) / step);
  for (int i = 0; i < n; ++i) {
    if (giveUp && giveUp()) break;
    const bool awake = std::any_of(bodies.begin(), bodies.end(), [](const Ref<Rigidbody>& r) {
      const Rigidbody* b = r.Get();
      return b && !b->IsSleeping();
    });
    if (awake) Physics::Simulate(step);
  }
  Physics::SetAutoSimulation(true);
}

bool Road::AllCarsOnGroundPredicate(const std::vector<Ref<Rigidbody>>& list) {
  for (const Ref<Rigidbody>& r : list)
    if (const Rigidbody* b = r.Get(); b && b->transform().position().y < kGroundTest) return false;
  return true;
}

Vec3 Road::HumanSide(const Vec3& carRight) {
  // A car on its side has no horizontal right: its human stands at its centre.
  Vec3 side = SafeNormalize(Vec3(carRight.x, 0, carRight.z));
  return side.x < 0 ? -side : side;
}

Vec3 Road::HumanSpot(const Vec3& centre, const Vec3& side, float deckMin, float deckMax) {
  // Where +x would leave the deck the human stands on the deck's side of the car instead.
  Vec3 p = centre + side * kHumanSideOffset;
  if (p.x < deckMin || p.x > deckMax) p = centre - side * kHumanSideOffset;
  return {p.x, 0, p.z};
}

bool Road::DeckAt(float z, float& xMin, float& xMax) const {
  const int i = static_cast<int>(std::floor(z / LevelInfo::roadTileSize + 0.5f));
  GameObject* tile = GetTileByIndex(i);
  const BridgeTile* b = tile ? tile->GetComponent<BridgeTile>() : nullptr;
  return b && DeckOf(*b, xMin, xMax);
}

void Road::SpawnHumans() {
  humansPlaced_ = 0;
  std::vector<GrabObject*> candidates;
  scene().FindObjectsOfType(candidates);
  for (int i = 0; i < LevelManager::CurrentLevel().humanCount; ++i) {
    if (candidates.empty()) {
      Log::Warn(gameObject().name() + ": the level asks for " + std::to_string(LevelManager::CurrentLevel().humanCount) +
                " humans but has cars for " + std::to_string(humansPlaced_) + "; no more are placed");
      return;
    }
    if (!human) {
      Log::Error(gameObject().name() + ": Road has no \"human\" template; no human is placed");
      return;
    }
    GrabObject* car = ExtensionMethods::Random(candidates);
    candidates.erase(std::find(candidates.begin(), candidates.end(), car));
    const Rigidbody* rb = car->myRigidbody();
    const Vec3 c = rb ? rb->worldCenterOfMass() : car->transform().position();
    const Vec3 side = HumanSide(car->transform().right());
    // Beyond the tile's ground or where no tile lies, the deck is taken as wide as needed.
    float deckMin = std::numeric_limits<float>::lowest(), deckMax = std::numeric_limits<float>::max();
    DeckAt(c.z, deckMin, deckMax);
    const Vec3 spot = HumanSpot(c, side, deckMin, deckMax);
    GameObject* o = PoolManager::Create(*human, spot);
    const Vec3 out = spot.x >= c.x ? side : -side;
    const Vec3 facing = Random::Range(0, 2) == 0 ? out : -out;
    if (facing != Vec3(0)) o->transform().SetRotation(LookRotation(facing, kUp));
    if (Human* h = o->GetComponent<Human>()) {
      h->ApplyHost(car);
    } else {
      Log::Error(gameObject().name() + ": the \"human\" template has no Human component");
      PoolManager::Erase(o);
      return;
    }
    ++humansPlaced_;
  }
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
