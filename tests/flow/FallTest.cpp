// Falls below the ground level: a nut spent with a bounce and a flicker, falls ignored during the
// cooldown, the level failed once when no nut is left, nothing counted after the level is done.
#include <functional>

#include "FlowFixture.h"
#include "engine/data/Assets.h"
#include "engine/data/Template.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/time/Time.h"
#include "game/core/PoolManager.h"
#include "game/hud/UIAnimationHelper.h"
#include "game/level/LevelInfo.h"
#include "game/level/MainMenu.h"
#include "game/level/ResultsTab.h"
#include "game/vehicle/BounceArc.h"
#include "game/vehicle/PlayerController.h"

using namespace cw;

namespace {

constexpr float kCooldown = 0.5f;
// Enough to come back up over the deck from below the ground level: the vehicle is thrown up at
// exactly this speed (a weaker force is raised until the flight reaches the deck).
constexpr float kForce = 20;

struct Falls : cwtest::FlowFixture {
  PlayerController* vehicle = nullptr;
  UICounter* nuts = nullptr;
  std::shared_ptr<const Template> spark;
  std::vector<MeshRenderer*> parts;

  // Builds a vehicle with two visible parts in the current scene and remembers it for Body() and
  // Sparks(). Call it once for each started scene, since it also writes the catalogue and the nut
  // counter.
  PlayerController& Vehicle(int nutCount, float frequency = 8) {
    Catalogue(1);
    nuts = &Counter("Nuts", nutCount);
    assets.Write("templates/spark.json", R"({"name": "Spark"})");
    spark = Assets::Load<const Template>("templates/spark.json");
    GameObject* v = scene().CreateObject("Vehicle");
    // The object stays inactive until its components and fields are set, so whatever they do on
    // activation finds the finished setup.
    v->SetActive(false);
    auto& rb = v->AddComponent<Rigidbody>();
    // Without gravity the height is what the test sets, and the upward speed after a bounce is
    // exactly the force.
    rb.SetUseGravity(false);
    v->AddComponent<BoxCollider>();
    // The table test calls Vehicle once a row on the same fixture, so the renderers of the
    // previous row have to be dropped.
    parts.clear();
    for (const char* name : {"Body", "Cabin"}) {
      GameObject* part = scene().CreateObject(name, &v->transform());
      parts.push_back(&part->AddComponent<MeshRenderer>());
    }
    auto& p = v->AddComponent<PlayerController>();
    p.damageCooldown = kCooldown;
    p.force = kForce;
    p.flickeringFrequency = frequency;
    p.damageParticle = spark;
    p.nutCounter = nuts;
    v->SetActive(true);
    vehicle = &p;
    return p;
  }
  Collider& Body() { return *vehicle->GetComponent<Collider>(); }
  // Returns 0 when there is no pool yet or when it has no list for this template, so it can be
  // called before anything was spawned.
  size_t Sparks() {
    auto* pool = scene().FindObjectOfType<PoolManager>();
    auto* list = pool ? pool->InstancesOf(*spark) : nullptr;
    return list ? list->size() : 0;
  }
};

// Where the vehicle is held from a time on (seconds of game time).
struct Hold {
  float from;
  float y;
};

struct FallCase {
  const char* name;
  int nuts;
  std::vector<Hold> heights;  // y = 0 before the first
  bool completedFirst;        // the level completed at 0.5 s
  std::vector<float> spends;  // when nuts were spent
  std::vector<float> fails;   // when the level failed
};

TEST_F(Falls, NutsSpentAndLevelsFailed) {
  const float below = -12;
  auto fall = [&](float t) { return std::vector<Hold>{{t, below}, {t + 0.04f, 0}}; };
  auto falls = [&](std::initializer_list<float> ts) {
    std::vector<Hold> h;
    for (float t : ts) {
      auto f = fall(t);
      h.insert(h.end(), f.begin(), f.end());
    }
    return h;
  };
  const FallCase rows[] = {
      {"two nuts: a fall, one within the cooldown, one after, then no nut left", 2, falls({1.0f, 1.2f, 1.7f, 2.4f}),
       false, {1.0f, 1.7f}, {2.4f}},
      {"exactly at the ground level is not a fall", 2, {{1.0f, LevelInfo::groundOffset.y}, {2.5f, 0}}, false, {}, {}},
      {"just below it is", 2, {{1.0f, -9.7201f}, {1.02f, 0}}, false, {1.0f}, {}},
      {"no nut: the first fall fails the level, and only once", 0, falls({1.0f, 1.6f, 2.6f}), false, {}, {1.0f}},
      {"staying below spends a nut each cooldown", 3, {{1.0f, below}, {2.3f, 0}}, false, {1.0f, 1.5f, 2.0f}, {}},
      {"after the level is completed falls cost nothing", 2, falls({1.0f, 2.0f}), true, {}, {}},
  };
  for (const FallCase& row : rows) {
    SCOPED_TRACE(row.name);
    Start();
    Vehicle(row.nuts);
    if (row.completedFirst) {
      RectTransform& panel = Element("Results", {540, 900});
      auto& tab = panel.gameObject().AddComponent<ResultsTab>();
      tab.humanCounter = &Counter("Humans", 0);
      Activate(tab);
    }
    std::vector<float> spends, fails;
    int spent = cwtest::RunCounts().nutsSpent, failed = cwtest::RunCounts().failures;
    while (engine->time().time < 3.0) {
      const float t = static_cast<float>(engine->time().time) + 0.02f;  // the time of the coming frame
      if (row.completedFirst && t >= 0.5f && !ResultsTab::LevelCompleted()) ResultsTab::instance->CompleteLevel();
      float y = 0;
      for (const Hold& h : row.heights)
        if (t >= h.from - 1e-4f) y = h.y;
      if (vehicle && PlayerController::instance == vehicle) vehicle->transform().SetPosition({0, y, 0});
      engine->Frame();
      if (cwtest::RunCounts().nutsSpent > spent) spends.push_back(t);
      if (cwtest::RunCounts().failures > failed) fails.push_back(t);
      spent = cwtest::RunCounts().nutsSpent;
      failed = cwtest::RunCounts().failures;
    }
    ASSERT_EQ(spends.size(), row.spends.size());
    for (size_t i = 0; i < spends.size(); ++i) EXPECT_NEAR(spends[i], row.spends[i], 0.03f) << "spend " << i;
    ASSERT_EQ(fails.size(), row.fails.size());
    for (size_t i = 0; i < fails.size(); ++i) EXPECT_NEAR(fails[i], row.fails[i], 0.03f) << "fail " << i;
    EXPECT_EQ(Analytics("failed").size(), row.fails.size()) << "failures reported";
    EXPECT_EQ(MainMenu::Switching() || engine->scenesLoaded() > 0, !row.fails.empty()) << "the level played again";
    if (PlayerController::instance == vehicle) {
      EXPECT_EQ(nuts->Count(), row.nuts - static_cast<int>(row.spends.size()));
    }
  }
}

TEST_F(Falls, AFallThatCostsANutBouncesAndFlickers) {
  PlayerController& p = Vehicle(1, 6);
  Frames(50);
  p.transform().SetPosition({0, -12, 0});
  GameObject* v = &p.gameObject();
  p.speed = 4;
  p.SetForcedMovement(true);  // driving ahead when it falls
  engine->Frame();
  EXPECT_EQ(nuts->Count(), 0);
  const Vec3 vel = v->GetComponent<Rigidbody>()->velocity();
  EXPECT_FLOAT_EQ(vel.y, kForce) << "thrown up";
  EXPECT_NEAR(vel.x, 0, 1e-4f);
  EXPECT_NEAR(vel.z, 4, 1e-4f) << "and still driving ahead, back over the road";
  p.SetForcedMovement(false);
  EXPECT_EQ(Sparks(), 1u) << "the damage effect, through the pool";
  EXPECT_TRUE(p.flickering());
  EXPECT_FALSE(Body().enabled()) << "it passes through everything";
  // Every frame the parts either all show or all hide; count the changes.
  int toggles = 0;
  bool shown = parts[0]->enabled();
  for (int i = 0; i < 40; ++i) {
    p.transform().SetPosition({0, 5, 0});
    engine->Frame();
    EXPECT_EQ(parts[0]->enabled(), parts[1]->enabled());
    if (parts[0]->enabled() != shown) ++toggles;
    shown = parts[0]->enabled();
    if (!p.flickering()) break;
  }
  EXPECT_FALSE(p.flickering());
  EXPECT_GE(toggles, 3) << "flickering six times a second for half a second";
  EXPECT_TRUE(parts[0]->enabled() && parts[1]->enabled()) << "all shown again at the end";
  EXPECT_TRUE(Body().enabled());
}

TEST_F(Falls, ANewFlickerNeverLetsTheColliderBackDuringItsCooldown) {
  PlayerController& p = Vehicle(4);
  Frames(50);
  double lastSpend = -1;
  int spent = cwtest::RunCounts().nutsSpent;
  while (engine->time().time < 3.0) {
    p.transform().SetPosition({0, -12, 0});  // held below the ground level throughout
    engine->Frame();
    const double now = engine->time().time;
    if (cwtest::RunCounts().nutsSpent > spent) lastSpend = now;
    spent = cwtest::RunCounts().nutsSpent;
    if (lastSpend >= 0 && now - lastSpend < kCooldown - 1e-6) {
      ASSERT_FALSE(Body().enabled()) << "collider on " << now - lastSpend << " s after a fall";
    }
  }
  EXPECT_EQ(nuts->Count(), 0);
}

}  // namespace

namespace {

// The flight back after a spent nut: it ends at its spot, never before the flicker is over, and
// keeps the authored upward speed wherever that is enough.
TEST(BounceArcPlan, ReachesItsSpotAfterTheFlicker) {
  struct Row {
    const char* name;
    Vec3 from, to;
    float up, gravity, least;
    bool keepsUp;
  } rows[] = {
      {"strong enough: thrown at its force", {3, -10, 40}, {0, 1, 56}, 24, 21.8f, 1.5f, true},
      {"too weak to reach the deck: thrown faster", {-6, -12, 10}, {0, 1, 10}, 5, 9.81f, 0.6f, false},
      {"would land before the flicker ends: slower and higher", {0, -9.8f, 0}, {0, 1, 16}, 30, 100, 1.6f, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const BounceArc arc = BounceArc::Plan(r.from, r.to, r.up, r.gravity, r.least);
    EXPECT_GE(arc.duration(), r.least);
    const Vec3 end = arc.PositionAt(arc.duration());
    EXPECT_NEAR(end.x, r.to.x, 1e-3f);
    EXPECT_NEAR(end.y, r.to.y, 1e-3f);
    EXPECT_NEAR(end.z, r.to.z, 1e-3f);
    EXPECT_LT(arc.VelocityAt(arc.duration()).y, 0.0f) << "coming down onto the deck";
    if (r.keepsUp) {
      EXPECT_NEAR(arc.VelocityAt(0).y, r.up, 1e-3f);
    } else {
      EXPECT_NE(arc.VelocityAt(0).y, r.up);
    }
  }
}

}  // namespace
