#include "game/autopilot/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "engine/Engine.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "game/autopilot/TileKnowledge.h"
#include "game/hud/UIAnimationHelper.h"
#include "game/level/LevelInfo.h"
#include "game/level/MainMenu.h"
#include "game/level/ResultsTab.h"
#include "game/road/BridgeTile.h"
#include "game/road/Road.h"
#include "game/vehicle/GrabObject.h"
#include "game/vehicle/PlayerController.h"
#include "game/vehicle/Scanner.h"
#include "game/widgets/UIButton.h"

namespace cw {

namespace {

// How the autopilot drives; its own habits, not rules of the game.
constexpr float kLookahead = 6;         // how far ahead a lane is aimed at
constexpr float kClearance = 0.6f;      // kept between the vehicle and a car it passes
constexpr float kEdgeMargin = 0.35f;    // kept between the vehicle and a deck's edge
constexpr float kFetchLead = 13;        // lead over the collapse needed to go for a car
constexpr float kKeepLead = 5;          // below this lead nothing matters but driving on
constexpr float kThrowAngle = 80;       // degrees from the road's axis while throwing
constexpr float kThrowReach = 1.5f;     // how far past the deck's edge a thrown car's centre goes
constexpr float kStickHoldMin = 0.25f;  // a thumb lifted sooner would read as a tap
constexpr float kButtonRetry = 0.5f;    // seconds between taps on a button that did not take
constexpr int kCarsRefresh = 30;        // frames between two looks for the scene's cars

float HalfWidth(const Collider* c) { return c ? c->bounds().extents.x : 0.8f; }

Vec3 Flat(const Vec3& v) { return SafeNormalize(Vec3(v.x, 0, v.z)); }

Vec3 CentreOf(const GrabObject& car) {
  const Rigidbody* rb = car.myRigidbody();
  return rb ? rb->worldCenterOfMass() : car.transform().position();
}

// The x and z extent of a car's colliders (inactive ones too: a carried car's are off).
bool CarBounds(const GrabObject& car, Bounds& out) {
  std::vector<Collider*> colliders;
  car.gameObject().GetComponentsInChildren(colliders, true);
  bool any = false;
  for (Collider* c : colliders) {
    if (c->isTrigger()) continue;
    if (!any) out = c->bounds();
    else out.Encapsulate(c->bounds());
    any = true;
  }
  return any;
}

bool OnRoad(const GrabObject& car) {
  return GrabObject::IsLive(&car) && !car.grabbed() && car.transform().position().y > GrabObject::kLandingHeight;
}

}  // namespace

std::string_view Autopilot::TaskName(Task task) {
  switch (task) {
    case Task::Menu: return "menu";
    case Task::Cruise: return "cruise";
    case Task::Fetch: return "fetch";
    case Task::Carry: return "carry";
  }
  return "";
}

bool Autopilot::PlayStarted() {
  MainMenu* m = MainMenu::instance.Get();
  return !m || m->gameStarted();
}

bool Autopilot::NextLevelButtonPoint(Vec2& screenPoint) {
  ResultsTab* r = ResultsTab::instance.Get();
  UIAnimationHelper* h = r && r->finished() ? r->nextLevelButton.Get() : nullptr;
  if (!h || !h->showing() || glm::length(h->ShowPosition() - h->transform().position()) > 2.0f) return false;
  UIButton* b = h->gameObject().GetComponentInChildren<UIButton>();
  RectTransform* rt = b ? b->GetComponent<RectTransform>() : nullptr;
  Canvas* canvas = rt ? rt->canvas() : nullptr;
  if (!canvas || !b->isActiveAndEnabled()) return false;
  const Vec3 p = rt->transform().position();
  screenPoint = canvas->CanvasToScreen(Vec2(p.x, p.y) + rt->rect().center());
  return true;
}

Vec2 Autopilot::StickFor(const Vec3& dir, float magnitude, const Vec3& r, const Vec3& c) {
  // The steering law turns the stick (u) into r.xz * u.x + c.xz * u.y: solve for u.
  const float det = r.x * c.z - c.x * r.z;
  if (std::abs(det) < 1e-6f || magnitude <= 0) return Vec2(0);
  const Vec2 u((c.z * dir.x - c.x * dir.z) / det, (r.x * dir.z - r.z * dir.x) / det);
  const float len = glm::length(u);
  return len < 1e-6f ? Vec2(0) : u * (std::min(magnitude, 1.0f) / len);
}

void Autopilot::NewScene(int scenes) {
  scene_ = scenes;
  task_ = Task::Menu;
  target_.Reset();
  lastButtonTap_ = -1e9;
  cars_.clear();
  carsAge_ = 0;
  stick_.Reset();
}

void Autopilot::FindCars(Engine& engine) {
  if (carsAge_-- > 0) return;
  carsAge_ = kCarsRefresh;
  std::vector<GrabObject*> found;
  engine.scene().FindObjectsOfType(found);
  cars_.assign(found.begin(), found.end());
}

void Autopilot::LiftStick(ScriptedInput& in) {
  if (thumb_.stickDown()) thumb_.Steer(in, Vec2(0));
}

void Autopilot::BeforeFrame(Engine& engine, ScriptedInput& in) {
  thumb_.BeginFrame(in);
  if (engine.scenesLoaded() != scene_) NewScene(engine.scenesLoaded());
  const double t = engine.time().time;
  if (!PlayStarted()) {
    task_ = Task::Menu;
    LiftStick(in);
    thumb_.Tap(in, Thumb::ScreenCentre());
  } else if (ResultsTab::LevelCompleted() || MainMenu::Switching()) {
    task_ = Task::Menu;
    LiftStick(in);
    Vec2 at;
    if (!MainMenu::Switching() && NextLevelButtonPoint(at) && t - lastButtonTap_ >= kButtonRetry && !thumb_.tapping())
      if (thumb_.Tap(in, at)) lastButtonTap_ = t;
  } else {
    Play(engine, in, t);
  }
  thumb_.EndFrame(in, engine);
}

void Autopilot::Play(Engine& engine, ScriptedInput& in, double t) {
  PlayerController* vehicle = PlayerController::instance.Get();
  Road* road = Road::instance.Get();
  if (!stick_) stick_ = engine.scene().FindObjectOfType<Joystick>(true);
  Joystick* stick = stick_.Get();
  // Until the start-up drive ends the stick is not there: the vehicle drives itself.
  if (!vehicle || !road || !stick || !stick->isActiveAndEnabled()) {
    LiftStick(in);
    return;
  }
  FindCars(engine);
  Apply(in, Decide(*vehicle, *road, t), t);
}

void Autopilot::Apply(ScriptedInput& in, const Steering& s, double t) {
  PlayerController* vehicle = PlayerController::instance.Get();
  if (s.tap && vehicle && !vehicle->handsMoving()) {
    // One pointer: the thumb leaves the stick (after a hold long enough not to read as a tap
    // itself), taps, and comes back in a later frame.
    if (!thumb_.stickDown()) {
      if (!thumb_.tapping()) thumb_.Tap(in, Thumb::Anchor());
      return;
    }
    if (t - thumb_.stickDownSince() >= kStickHoldMin) {
      LiftStick(in);
      return;
    }
  }
  if (thumb_.tapping()) return;  // the pointer is not free for the stick this frame
  Camera* cam = Camera::main();
  const Vec3 r = cam ? cam->transform().right() : kRight;
  const Vec3 c = cam ? cam->transform().forward() : kForward;
  thumb_.Steer(in, StickFor(s.dir, s.magnitude, r, c), true);
}

GrabObject* Autopilot::ChooseCar(const Vec3& p, float lead) const {
  if (lead < kFetchLead) return nullptr;
  GrabObject* best = nullptr;
  float bestZ = std::numeric_limits<float>::max();
  for (const Ref<GrabObject>& ref : cars_) {
    GrabObject* car = ref.Get();
    if (!car || !OnRoad(*car) || car->scored()) continue;
    const Vec3 c = CentreOf(*car);
    // Ahead, far enough to line up with, near enough to be worth the way.
    if (c.z < p.z + 4 || c.z > p.z + 30) continue;
    if (c.z < bestZ) {
      bestZ = c.z;
      best = car;
    }
  }
  return best;
}

float Autopilot::Lane(const Vec3& p, float want, float xMin, float xMax, const GrabObject* ignore,
                      GrabObject** blocking) const {
  const float half = HalfWidth(PlayerController::instance ? PlayerController::instance->GetComponent<Collider>() : nullptr);
  float lo = xMin + half + kEdgeMargin, hi = xMax - half - kEdgeMargin;
  if (lo > hi) lo = hi = (xMin + xMax) * 0.5f;
  // Intervals of x the cars ahead leave free.
  std::vector<std::pair<float, float>> blocked;
  GrabObject* nearest = nullptr;
  float nearestZ = std::numeric_limits<float>::max();
  for (const Ref<GrabObject>& ref : cars_) {
    GrabObject* car = ref.Get();
    if (!car || car == ignore || !OnRoad(*car)) continue;
    Bounds b;
    if (!CarBounds(*car, b)) continue;
    if (b.max().z < p.z - 1.5f || b.min().z > p.z + kLookahead + 6) continue;
    blocked.emplace_back(b.min().x - half - kClearance, b.max().x + half + kClearance);
    if (b.min().x - half < p.x && b.max().x + half > p.x && b.min().z < nearestZ) {
      nearestZ = b.min().z;
      nearest = car;
    }
  }
  auto free = [&](float x) {
    for (auto& [a, b] : blocked)
      if (x > a && x < b) return false;
    return true;
  };
  want = std::clamp(want, lo, hi);
  if (blocking) *blocking = nullptr;
  if (free(want)) return want;
  // The free points nearest to `want`: the band's ends and every blocked interval's ends.
  float best = want, bestCost = std::numeric_limits<float>::max();
  std::vector<float> candidates{lo, hi};
  for (auto& [a, b] : blocked) {
    candidates.push_back(a - 0.01f);
    candidates.push_back(b + 0.01f);
  }
  for (float x : candidates) {
    if (x < lo || x > hi || !free(x)) continue;
    const float cost = std::abs(x - want);
    if (cost < bestCost) {
      bestCost = cost;
      best = x;
    }
  }
  if (bestCost == std::numeric_limits<float>::max() && blocking) *blocking = nearest;
  return best;
}

Autopilot::Steering Autopilot::Decide(PlayerController& vehicle, Road& road, double t) {
  Steering s;
  const Vec3 p = vehicle.transform().position();
  const float front = road.CollapseFrontZ();
  const float lead = p.z - front;
  Scanner* scanner = Scanner::instance.Get();

  // The tile under the vehicle and the next one: their bands, routes and waits.
  const int here = static_cast<int>(std::floor(p.z / LevelInfo::roadTileSize + 0.5f));
  float xMin = -std::numeric_limits<float>::max(), xMax = std::numeric_limits<float>::max();
  std::optional<Vec2> routePoint;
  float stopZ = std::numeric_limits<float>::max();
  for (int i = here; i <= here + 1; ++i) {
    GameObject* tile = road.GetTileByIndex(i);
    if (!tile) continue;
    const TileAdvice a = TileKnowledge::Advise({*tile, tile->GetComponent<BridgeTile>(), p, t});
    const float tz = tile->transform().position().z;
    const float entry = tz - LevelInfo::roadTileSize * 0.5f;
    const bool on = p.z >= entry - 1;
    if (on || p.z > entry - 3) {
      xMin = std::max(xMin, a.xMin);
      xMax = std::min(xMax, a.xMax);
    }
    if (a.wait && p.z < entry) stopZ = std::min(stopZ, entry - 2.0f);
    if (!routePoint && !a.route.empty() && p.z > entry - kLookahead)
      for (const Vec2& q : a.route)
        if (q.y > p.z + 0.5f) {
          routePoint = q;
          break;
        }
  }
  if (xMin > xMax) xMin = xMax = (xMin + xMax) * 0.5f;

  // Carrying: throw the car off the nearer side.
  GrabObject* carried = scanner ? scanner->Grabbed() : nullptr;
  if (vehicle.handsUp() && carried) {
    if (task_ != Task::Carry) throwSide_ = p.x >= 0 ? 1.0f : -1.0f;
    task_ = Task::Carry;
    target_.Reset();
    const float edge = throwSide_ > 0 ? xMax : -xMin;
    const float a = glm::radians(kThrowAngle);
    s.dir = {throwSide_ * std::sin(a), 0, std::cos(a)};
    const Vec3 c = CentreOf(*carried);
    const float half = HalfWidth(vehicle.GetComponent<Collider>());
    if (throwSide_ * c.x > edge + kThrowReach || throwSide_ * p.x > edge - half - 1.0f || lead < kKeepLead) s.tap = true;
    return s;
  }

  // Fetching: line up with the car, slow near it, tap once the scanner has it.
  GrabObject* target = target_.Get();
  if (target && (!OnRoad(*target) || CentreOf(*target).z < p.z || lead < kKeepLead)) target = nullptr;
  GrabObject* selected = scanner ? scanner->Selected() : nullptr;
  if (!target && !vehicle.handsUp()) target = ChooseCar(p, lead);
  if (target && selected && OnRoad(*selected) && CentreOf(*selected).z > p.z) target = selected;
  target_ = target;

  float want = p.x;
  float speed = 1;
  GrabObject* blocking = nullptr;
  if (target) {
    task_ = Task::Fetch;
    const Vec3 c = CentreOf(*target);
    want = c.x;
    const float lane = Lane(p, want, xMin, xMax, target, &blocking);
    const float dz = std::max(c.z - p.z - 2.0f, 2.5f);
    s.dir = Flat({lane - p.x, 0, dz});
    if (c.z - p.z < 7) speed = 0.6f;
    if (selected == target && !vehicle.handsUp()) s.tap = true;
  } else {
    task_ = Task::Cruise;
    if (routePoint) want = routePoint->x;
    const float lane = Lane(p, want, xMin, xMax, nullptr, &blocking);
    if (routePoint && std::abs(lane - routePoint->x) < 0.01f)
      s.dir = Flat({routePoint->x - p.x, 0, std::max(routePoint->y - p.z, 1.0f)});
    else
      s.dir = Flat({lane - p.x, 0, kLookahead});
    // A car across every lane: take it out of the way.
    if (blocking && !vehicle.handsUp()) target_ = blocking;
  }
  if (stopZ < std::numeric_limits<float>::max()) speed = std::min(speed, std::clamp((stopZ - p.z) / 3.0f, 0.0f, 1.0f));
  s.magnitude = speed;
  return s;
}

}  // namespace cw
