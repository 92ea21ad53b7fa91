#include "game/autopilot/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "engine/Engine.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/BoxCollider.h"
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
#include "game/vehicle/Human.h"
#include "game/vehicle/PlayerController.h"
#include "game/vehicle/Scanner.h"
#include "game/widgets/UIButton.h"

namespace cw {

namespace {

// How the autopilot drives: its own habits, not rules of the game.
constexpr float kLookahead = 6;          // how far ahead a lane is aimed at
constexpr float kBlockerAhead = 18;      // how far ahead a car across the road is looked for
constexpr float kBlockerGap = 2.5f;      // cars closer along the road than this close a lane together
constexpr float kBumpReach = 3;          // a selected car this near in front, with the vehicle
constexpr float kStuckSpeed = 5;         // slower than this, is in the way
constexpr float kLastMomentLead = 9;     // lead below which no hold-back is kept
constexpr double kCarryTime = 2.5;       // seconds a throw may take before the car is put down
constexpr float kSideBlocked = 8;        // what a car beside the vehicle adds to the way out there
constexpr float kPursuit = 2.5f;         // how far along a tile's way its point is aimed at
constexpr float kRouteAhead = 16;        // how near a tile's way must be to be followed
constexpr int kTilesAhead = 3;           // tiles ahead of the vehicle's the road is read for
constexpr float kClearance = 0.6f;       // kept between the vehicle and a car it passes
constexpr float kEdgeMargin = 0.35f;     // kept between the vehicle and a deck's edge
constexpr float kRescueLead = 8;         // lead over the collapse needed to go for a stranded human
constexpr float kFetchLead = 22;         // and for a car alone
constexpr float kAbortLead = 5;          // below this a car not in the way is given up
constexpr float kThrowLead = 6;          // below this a light car is carried along, not thrown
constexpr float kThrowablePush = 0.75f;  // the least push factor of a car carried at a good speed
constexpr float kHeavyLead = 6;          // more lead for a car carried slowly
constexpr float kThrowAngle = 55;        // degrees from the road's axis while throwing
constexpr float kThrowReach = 0.4f;      // how far past the deck's edge a thrown car's centre goes
constexpr float kThrowEdge = 0.9f;       // how near the deck's edge the vehicle's centre goes to throw
constexpr float kThrowRoom = 10;         // road a throw takes after its car, clear of special tiles
constexpr float kRescueRoom = -1.5f;     // how far onto such a tile a car with a human may stand and be lifted
constexpr float kRescueNear = -2;        // how far behind a car with a human may be and still be turned to
constexpr float kFaceReach = 6;          // a car to lift this near is faced, not lined up with
constexpr float kStickHoldMin = 0.25f;   // a thumb lifted sooner would read as a tap
constexpr float kButtonRetry = 0.5f;     // seconds between taps on a button that did not take
constexpr int kGrabsPerCar = 2;         // a car put down on the road again is tried once more
constexpr float kStillSpeed = 0.5f;      // slower than this, driven on, the vehicle is caught
constexpr double kStuckTime = 0.4;       // seconds caught before the vehicle backs off
constexpr double kBackOffTime = 0.1;     // and how long it then drives backwards
constexpr int kLookRefresh = 30;         // frames between two looks for the scene's cars and humans

Vec3 Flat(const Vec3& v) { return SafeNormalize(Vec3(v.x, 0, v.z)); }

// Half the vehicle's width, whichever way it faces.
float HalfWidthOf(const PlayerController& vehicle) {
  if (const auto* box = vehicle.GetComponent<BoxCollider>())
    return box->size().x * 0.5f * std::abs(box->transform().lossyScale().x);
  const Collider* c = vehicle.GetComponent<Collider>();
  return c ? std::min(c->bounds().extents.x, c->bounds().extents.z) : 0.8f;
}

Vec3 CentreOf(const GrabObject& car) {
  const Rigidbody* rb = car.myRigidbody();
  return rb ? rb->worldCenterOfMass() : car.transform().position();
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
    case Task::Route: return "route";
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

Vec2 Autopilot::Pursue(const std::vector<Vec2>& route, Vec2 p, float ahead) {
  if (route.empty()) return p;
  if (route.size() == 1) return route.front();
  size_t seg = 0;
  float param = 0, best = std::numeric_limits<float>::max();
  for (size_t i = 0; i + 1 < route.size(); ++i) {
    const Vec2 a = route[i], d = route[i + 1] - a;
    const float len2 = glm::dot(d, d);
    const float u = len2 > 0 ? std::clamp(glm::dot(p - a, d) / len2, 0.0f, 1.0f) : 0.0f;
    const float dist = glm::length(a + d * u - p);
    if (dist < best) {
      best = dist;
      seg = i;
      param = u;
    }
  }
  Vec2 at = route[seg] + (route[seg + 1] - route[seg]) * param;
  for (size_t i = seg + 1; i < route.size(); ++i) {
    const float left = glm::length(route[i] - at);
    if (left >= ahead) return at + (route[i] - at) * (ahead / left);
    ahead -= left;
    at = route[i];
  }
  return route.back();
}

void Autopilot::NewScene(int scenes) {
  scene_ = scenes;
  task_ = Task::Menu;
  target_.Reset();
  blocked_.Reset();
  lastButtonTap_ = -1e9;
  stuckSince_ = -1;
  cars_.clear();
  humans_.clear();
  grabs_.clear();
  lookAge_ = 0;
  stick_.Reset();
}

void Autopilot::FindCars(Engine& engine) {
  if (lookAge_-- > 0) return;
  lookAge_ = kLookRefresh;
  foundCars_.clear();
  engine.scene().FindObjectsOfType(foundCars_);
  cars_.assign(foundCars_.begin(), foundCars_.end());
  foundHumans_.clear();
  engine.scene().FindObjectsOfType(foundHumans_);
  humans_.assign(foundHumans_.begin(), foundHumans_.end());
}

bool Autopilot::Throwable(const GrabObject& car) {
  const PlayerController* v = PlayerController::instance.Get();
  return !v || PlayerController::PushFactor(car.Mass(), v->minPushMass, v->maxPushMass) >= kThrowablePush;
}

bool Autopilot::GaveUp(const GrabObject* car) const {
  for (const auto& [c, lifts] : grabs_)
    if (c == car) return lifts >= kGrabsPerCar;
  return false;
}

int& Autopilot::LiftsOf(const GrabObject* car) {
  for (auto& [c, lifts] : grabs_)
    if (c == car) return lifts;
  return grabs_.emplace_back(car, 0).second;
}

bool Autopilot::HasStrandedHuman(const GrabObject* car) const {
  for (const Ref<Human>& h : humans_)
    if (const Human* human = h.Get(); human && !human->Saved() && human->Host() == car) return true;
  return false;
}

void Autopilot::LiftStick(ScriptedInput& in) {
  if (thumb_.stickDown()) thumb_.Steer(in, Vec2(0));
}

Autopilot::Autopilot() {
  // Room for a busy level's cars, humans, tiles and ways, taken before play: the room kept from
  // frame to frame then never has to grow while driving.
  constexpr size_t kRoom = 64;
  cars_.reserve(kRoom);
  humans_.reserve(kRoom);
  foundCars_.reserve(kRoom);
  foundHumans_.reserve(kRoom);
  standing_.reserve(kRoom);
  spans_.reserve(kRoom);
  blockedRoom_.reserve(kRoom);
  candidatesRoom_.reserve(2 * kRoom);
  aheadRoom_.reserve(kRoom);
  grabs_.reserve(kRoom);
  ground_.route.reserve(4 * kRoom);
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
  standing_.clear();
  for (const Ref<GrabObject>& ref : cars_)
    if (GrabObject* car = ref.Get(); car && OnRoad(*car)) standing_.push_back({ref, car->ColliderBounds()});
  Steering st = Decide(*vehicle, *road, t);
  Apply(in, st, t);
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

const Autopilot::Ground& Autopilot::Read(Road& road, const Vec3& p, float halfWidth, double t) const {
  // Read afresh into room kept from the last frame.
  Ground& g = ground_;
  std::vector<Vec2> route = std::move(g.route);
  g = Ground();
  g.route = std::move(route);
  g.route.clear();
  const float size = LevelInfo::roadTileSize, half = size * 0.5f;
  const int here = static_cast<int>(std::floor(p.z / size + 0.5f));
  std::vector<Span>& spans = spans_;
  spans.clear();
  for (int i = here - 1; i <= here + kTilesAhead; ++i) {
    GameObject* tile = road.GetTileByIndex(i);
    if (!tile) continue;
    TileAdvice a = TileKnowledge::Advise({*tile, tile->GetComponent<BridgeTile>(), p, halfWidth, t});
    const float z = tile->transform().position().z, entry = z - half, exit = z + half;
    // The tile under any part of the vehicle, or the one it is about to drive onto.
    if ((p.z + 1.3f > entry && p.z - 1.3f < exit) || (entry > p.z && entry - p.z < 2.5f)) {
      g.xMin = std::max(g.xMin, a.xMin);
      g.xMax = std::min(g.xMax, a.xMax);
    }
    if (p.z >= entry && p.z < exit) {
      g.deckMin = a.deckMin;
      g.deckMax = a.deckMax;
    }
    if (a.wait && a.holdZ > p.z) g.stopZ = std::min(g.stopZ, a.holdZ);
    if (entry > p.z) g.leadAhead = std::max(g.leadAhead, a.leadToCross);
    // Any tile the autopilot knows more of than plain ground asks for its whole attention.
    if (TileKnowledge::Find(TileKnowledge::KindOf(*tile)) && exit > p.z) g.nextSpecialZ = std::min(g.nextSpecialZ, entry);
    spans.push_back({entry, exit, std::move(a)});
  }
  if (g.xMin > g.xMax) g.xMin = g.xMax = (g.xMin + g.xMax) * 0.5f;

  // Tiles near that allow less than their band: a way through them and up to them.
  size_t first = 0;
  while (first < spans.size() && !(spans[first].advice.safe && spans[first].exit > p.z && spans[first].entry - p.z < kRouteAhead))
    ++first;
  if (first == spans.size()) return g;
  size_t last = first;
  while (last + 1 < spans.size() && spans[last + 1].advice.safe) ++last;
  float lo = std::numeric_limits<float>::max(), hi = std::numeric_limits<float>::lowest();
  for (const Span& s : spans) {
    lo = std::min(lo, s.advice.xMin);
    hi = std::max(hi, s.advice.xMax);
  }
  auto spanAt = [&](float z) -> const Span* {
    for (const Span& s : spans)
      if (z >= s.entry && z < s.exit) return &s;
    return nullptr;
  };
  auto safe = [&](Vec2 q) {
    const Span* s = spanAt(q.y);
    if (!s) return true;
    if (q.x < s->advice.xMin || q.x > s->advice.xMax) return false;
    return !s->advice.safe || s->advice.safe(q);
  };
  // Plain ground up to and after the tiles: clear of the cars standing there where it can be.
  auto avoid = [&](Vec2 q) {
    const Span* s = spanAt(q.y);
    if (s && s->advice.safe) return false;
    for (const Standing& c : standing_)
      if (std::abs(q.x - c.box.center.x) < c.box.extents.x + halfWidth + kClearance &&
          std::abs(q.y - c.box.center.z) < c.box.extents.z + 1.3f + kClearance)
        return true;
    return false;
  };
  auto margin = [&](float z) {
    const Span* s = spanAt(z);
    return s ? s->advice.margin : 0.0f;
  };
  // Passed by reference: callables that need no room of their own.
  TileKnowledge::Corridor(std::ref(safe), std::ref(avoid), std::ref(margin), p.z, spans[last].exit + 1, lo, hi, p.x,
                          g.route);
  return g;
}

GrabObject* Autopilot::ChooseCar(const Vec3& p, float lead, const Ground& g) const {
  GrabObject* best = nullptr;
  float bestCost = std::numeric_limits<float>::max();
  for (const Ref<GrabObject>& ref : cars_) {
    GrabObject* car = ref.Get();
    // A car lifted before and put down on the road again is not gone for twice.
    if (!car || !OnRoad(*car) || car->scored() || car->readyToScore() || GaveUp(car)) continue;
    const Vec3 c = CentreOf(*car);
    // Ahead, far enough to line up with, near enough to be worth the way, and thrown
    // before the next tile that asks for the whole of the vehicle's attention.
    const bool rescue = HasStrandedHuman(car);
    // A car with a human is lifted even just before such a tile: it rides along across it.
    if (c.z < p.z + (rescue ? kRescueNear : 4.0f) || c.z > p.z + 30 ||
        c.z + (rescue ? kRescueRoom : kThrowRoom) > g.nextSpecialZ)
      continue;
    // A car too heavy to carry fast is only worth its human, and needs more lead.
    const bool light = Throwable(*car);
    if (!light && !rescue) continue;
    if (lead < (rescue ? kRescueLead : kFetchLead) + (light ? 0.0f : kHeavyLead)) continue;
    // A tile ahead that needs lead to be crossed keeps it for that.
    if (lead < g.leadAhead + kRescueLead) continue;
    const float cost = (c.z - p.z) + 2 * std::abs(c.x - p.x) - (rescue ? 100.0f : 0.0f);
    if (cost < bestCost) {
      bestCost = cost;
      best = car;
    }
  }
  return best;
}

float Autopilot::Lane(const Vec3& p, float want, float halfWidth, const Ground& g, const GrabObject* ignore,
                      GrabObject** blocking) const {
  const float lo = g.xMin, hi = g.xMax;
  // Intervals of x the cars ahead leave free.
  std::vector<std::pair<float, float>>& blocked = blockedRoom_;
  blocked.clear();
  GrabObject* nearest = nullptr;
  float nearestZ = std::numeric_limits<float>::max();
  for (const Standing& c : standing_) {
    GrabObject* car = c.car.Get();
    if (!car || car == ignore) continue;
    const Bounds& b = c.box;
    if (b.max().z < p.z - 1.5f || b.min().z > p.z + kLookahead + 6) continue;
    blocked.emplace_back(b.min().x - halfWidth - kClearance, b.max().x + halfWidth + kClearance);
    if (b.min().x - halfWidth < p.x && b.max().x + halfWidth > p.x && b.min().z < nearestZ) {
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
  std::vector<float>& candidates = candidatesRoom_;
  candidates.assign({lo, hi});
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

Vec3 Autopilot::FollowRoute(const PlayerController& vehicle, const Ground& g) {
  const Vec3 p = vehicle.transform().position();
  const Vec2 aim = Pursue(g.route, Vec2(p.x, p.z), kPursuit);
  return Flat({std::clamp(aim.x, g.xMin, g.xMax) - p.x, 0, aim.y - p.z});
}

GrabObject* Autopilot::Blocker(const Vec3& p, float halfWidth, const Ground& g, const GrabObject* ignore) const {
  std::vector<const Standing*>& ahead = aheadRoom_;
  ahead.clear();
  for (const Standing& c : standing_)
    if (c.car.Get() && c.car.Get() != ignore && c.box.max().z > p.z - 1 && c.box.min().z < p.z + kBlockerAhead)
      ahead.push_back(&c);
  std::sort(ahead.begin(), ahead.end(), [](const Standing* a, const Standing* b) { return a->box.min().z < b->box.min().z; });
  // Nearest first: a car whose stretch of road, with the cars beside it, leaves no lane.
  for (const Standing* c : ahead) {
    const Bounds& cb = c->box;
    std::vector<std::pair<float, float>>& blocked = blockedRoom_;
    blocked.clear();
    for (const Standing* other : ahead) {
      const Bounds& b = other->box;
      if (b.max().z < cb.min().z - kBlockerGap || b.min().z > cb.max().z + kBlockerGap) continue;
      blocked.emplace_back(b.min().x - halfWidth - kClearance, b.max().x + halfWidth + kClearance);
    }
    std::vector<float>& candidates = candidatesRoom_;
    candidates.assign({g.xMin, g.xMax});
    for (auto& [a, b] : blocked) {
      candidates.push_back(a - 0.01f);
      candidates.push_back(b + 0.01f);
    }
    bool open = false;
    for (float x : candidates) {
      if (x < g.xMin || x > g.xMax) continue;
      bool free = true;
      for (auto& [a, b] : blocked) free = free && !(x > a && x < b);
      open = open || free;
    }
    if (!open) return c->car.Get();
  }
  return nullptr;
}

Autopilot::Steering Autopilot::Carry(PlayerController& vehicle, GrabObject& car, const Ground& g, float lead,
                                     double t) {
  Steering s;
  const Vec3 p = vehicle.transform().position();
  if (task_ != Task::Carry) {
    carrySince_ = t;
    // Off the side the vehicle is nearer to, unless a car stands in the way there.
    float right = g.deckMax - kThrowEdge - p.x, left = p.x - (g.deckMin + kThrowEdge);
    for (const Standing& other : standing_) {
      const Bounds& b = other.box;
      if (other.car.Get() == &car || b.max().z < p.z - 2 || b.min().z > p.z + 5) continue;
      if (b.center.x > p.x) right += kSideBlocked;
      else left += kSideBlocked;
    }
    throwSide_ = right <= left ? 1.0f : -1.0f;
    turning_ = true;
    ++LiftsOf(&car);
    throwing_ = false;
  }
  task_ = Task::Carry;
  target_.Reset();
  // Lifted for its human just short of a tile with a way of its own: no room to throw it, so it
  // is put down at once (the human is saved with the lift) and left there.
  if (!throwing_ && p.z + kThrowRoom > g.nextSpecialZ && g.nextSpecialZ > p.z) {
    s.tap = true;
    s.magnitude = 0;
    LiftsOf(&car) = kGrabsPerCar;
    return s;
  }
  // Near a tile with a way of its own the car rides along until the way is behind.
  if (!throwing_ && !g.route.empty()) {
    s.dir = FollowRoute(vehicle, g);
    carrySince_ = t;
    return s;
  }
  // Short of lead, a light car rides along in the hands until there is lead for the throw, or
  // a car across the road ahead wants the hands.
  if (!throwing_ && Throwable(car) && lead < kThrowLead && !Blocker(p, HalfWidthOf(vehicle) + kEdgeMargin, g, &car)) {
    s.dir = Flat({Lane(p, p.x, HalfWidthOf(vehicle) + kEdgeMargin, g, &car, nullptr) - p.x, 0, kLookahead});
    carrySince_ = t;
    return s;
  }
  throwing_ = true;
  const float edge = throwSide_ > 0 ? g.deckMax : -g.deckMin;
  const Vec3 f = Flat(vehicle.transform().forward());
  const float heading = glm::degrees(std::atan2(throwSide_ * f.x, f.z));  // towards the side
  // It cannot tip over (its body turns about the vertical only): while some of it stands on
  // the deck it stays up, so it goes right to the edge to put the car out.
  const bool atEdge = throwSide_ * p.x > edge - kThrowEdge;
  // Out at the side, then let go. A way square to the heading turns the vehicle on the spot
  // at its fastest, however heavy the load; at the edge it keeps turning until the car is out.
  const float want = atEdge ? 90.0f : kThrowAngle;
  const Vec3 turnOut(throwSide_ * f.z, 0, -throwSide_ * f.x), turnBack(-throwSide_ * f.z, 0, throwSide_ * f.x);
  // Turned on the spot to within 5 degrees, then driven; turned again past 20.
  const float slack = turning_ ? 5.0f : 20.0f;
  turning_ = std::abs(heading - want) > slack;
  if (turning_ && heading < want) s.dir = turnOut;
  else if (turning_) s.dir = turnBack;
  else if (atEdge) s.magnitude = 0;
  else s.dir = {throwSide_ * std::sin(glm::radians(want)), 0, std::cos(glm::radians(want))};
  const Bounds box = car.ColliderBounds();
  s.tap = throwSide_ * box.center.x > edge + kThrowReach || (atEdge && s.magnitude == 0);
  // Held up too long (by a car it pushes against, or a load too heavy): put the car down.
  if (t - carrySince_ > (Throwable(car) ? kCarryTime : 2 * kCarryTime)) {
    s.tap = true;
    LiftsOf(&car) = kGrabsPerCar;
  }
  return s;
}

Autopilot::Steering Autopilot::Decide(PlayerController& vehicle, Road& road, double t) {
  const Vec3 p = vehicle.transform().position();
  const float lead = p.z - road.CollapseFrontZ();
  const float halfWidth = HalfWidthOf(vehicle) + kEdgeMargin;
  const Ground& g = Read(road, p, halfWidth, t);
  Scanner* scanner = Scanner::instance.Get();

  GrabObject* carried = scanner ? scanner->Grabbed() : nullptr;
  if (vehicle.handsUp() && carried) {
    stuckSince_ = -1;
    return Carry(vehicle, *carried, g, lead, t);
  }

  Steering s;
  float speed = 1;
  // A car with a human short of a tile with a way of its own is fetched before the way is taken.
  GrabObject* rescuing = target_.Get();
  if (rescuing && !vehicle.handsUp() && (!OnRoad(*rescuing) || !HasStrandedHuman(rescuing) ||
                                         CentreOf(*rescuing).z < p.z ||
                                         CentreOf(*rescuing).z + kRescueRoom > g.nextSpecialZ || lead < kAbortLead))
    rescuing = nullptr;
  if (!g.route.empty() && !rescuing) {
    // A tile with a way of its own: follow it, and nothing else.
    task_ = Task::Route;
    target_.Reset();
    s.dir = FollowRoute(vehicle, g);
  } else {
    // Fetching: line up with the car and tap once the scanner has it.
    GrabObject* target = target_.Get();
    // Short of lead on the way to it, a car is given up unless it is in the way.
    if (target && (!OnRoad(*target) || CentreOf(*target).z < p.z + (HasStrandedHuman(target) ? kRescueNear : 0.0f)))
      target = nullptr;
    if (target && lead < kAbortLead && target != blocked_.Get()) target = nullptr;
    GrabObject* selected = scanner ? scanner->Selected() : nullptr;
    if (!target && !vehicle.handsUp()) target = ChooseCar(p, lead, g);
    // Whatever car the scanner holds once a fetch is on is the one to take.
    if (target && selected && OnRoad(*selected) && CentreOf(*selected).z > p.z) target = selected;
    target_ = target;
    GrabObject* blocking = nullptr;
    if (target) {
      task_ = Task::Fetch;
      const Vec3 c = CentreOf(*target);
      const float lane = Lane(p, c.x, halfWidth, g, target, &blocking);
      s.dir = Flat({lane - p.x, 0, std::max(c.z - p.z - 2.0f, 2.5f)});
      // Near, or beside the vehicle: turned to and driven at, for the scanner in front to find it.
      // Only one with a human, standing within the ground the vehicle may keep to.
      if (HasStrandedHuman(target) && c.x > g.xMin && c.x < g.xMax && glm::length(Vec2(c.x - p.x, c.z - p.z)) < kFaceReach &&
          c.z < p.z + 3)
        s.dir = Flat(c - p);
      if (selected == target && !vehicle.handsUp()) s.tap = true;
    } else {
      task_ = Task::Cruise;
      const float lane = Lane(p, p.x, halfWidth, g, nullptr, &blocking);
      s.dir = Flat({lane - p.x, 0, kLookahead});
      // A car across every lane, or one the vehicle has run into: take it out of the way,
      // whatever the lead.
      const Vec3 v = vehicle.Velocity();
      if (!blocking && selected && OnRoad(*selected) && glm::length(Vec2(v.x, v.z)) < kStuckSpeed) {
        const Bounds b = selected->ColliderBounds();
        if (std::abs(b.center.x - p.x) < b.extents.x + halfWidth && b.min().z < p.z + kBumpReach) blocking = selected;
      }
      // Short of lead, a heavy car is driven round rather than lifted.
      if (blocking && !Throwable(*blocking) && lead < kRescueLead) blocking = nullptr;
      if (blocking && !vehicle.handsUp() && !GaveUp(blocking)) {
        target_ = blocking;
        blocked_ = blocking;
        if (selected == blocking) s.tap = true;
      }
    }
  }
  // Held back (a train on its way) until the collapse is this near: then the crossing is the
  // only way left, and it is taken.
  if (g.stopZ < std::numeric_limits<float>::max() && lead > kLastMomentLead)
    speed = std::min(speed, std::clamp((g.stopZ - p.z) / 3.0f, 0.0f, 1.0f));
  s.magnitude = speed;
  // Driven on but standing still, with no car in front to take: a landing sank it onto the
  // edge where two tiles meet. A moment backwards frees it. Only while the stick reaches the
  // vehicle: before the start-up drive hands over, it stands still whatever the stick says.
  const Vec3 v = vehicle.Velocity();
  const bool steered = glm::length(vehicle.input()) > 0.5f;
  if (stuckSince_ >= 0 && t - stuckSince_ > kStuckTime) {
    s.dir = -Flat(vehicle.transform().forward());
    if (t - stuckSince_ > kStuckTime + kBackOffTime) stuckSince_ = -1;
  } else if (steered && speed > 0.5f && !s.tap && !vehicle.handsUp() && glm::length(Vec2(v.x, v.z)) < kStillSpeed) {
    if (stuckSince_ < 0) stuckSince_ = t;
  } else {
    stuckSince_ = -1;
  }
  // Near an edge and facing well away from the way to go: turn on the spot first, rather than
  // drive on over the edge while turning.
  const Vec3 f = Flat(vehicle.transform().forward());
  if ((p.x < g.xMin + kEdgeMargin || p.x > g.xMax - kEdgeMargin) && glm::dot(f, s.dir) < std::cos(glm::radians(45.0f))) {
    const Vec3 right(f.z, 0, -f.x);  // the vehicle's right, seen from above
    s.dir = glm::dot(right, s.dir) >= 0 ? right : -right;
  }
  return s;
}

}  // namespace cw
