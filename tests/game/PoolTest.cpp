// The object pool: hand-out order, names, reuse, giving back, and scene loads.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "TestTypes.h"
#include "engine/data/Describe.h"
#include "engine/data/Template.h"
#include "engine/scene/Scene.h"
#include "game/core/PoolManager.h"

using namespace cw;

namespace {

// The tests record the life-cycle hooks of pooled objects in this journal and compare their order
// with what the pool should cause. Create hands out an instance that is switched off, or makes a
// new one when all are on, then places it, switches it on and notifies its IPool components; Erase
// switches a pooled instance off and destroys other objects. The journal outlives each test, so
// SetUp empties it, and a test interested only in later hooks empties it again.
std::vector<std::string> journal;

class PoolProbe : public Component, public IPool {
 public:
  // The x in the entry shows where the object stood when the hook ran: 7 is the template's place,
  // other values come from Create.
  void Awake() override { journal.push_back("Awake@" + std::to_string(int(transform().position().x))); }
  void OnEnable() override { journal.push_back("OnEnable"); }
  void OnDisable() override { journal.push_back("OnDisable"); }
  void OnTakeFromPool() override { journal.push_back("Take@" + std::to_string(int(transform().position().x))); }
  static void Describe(TypeBuilder<PoolProbe>&) {}
};
CW_TEST_COMPONENT(PoolProbe);

struct PoolFixture : ::testing::Test {
  // Members are destroyed in reverse order, so the template goes first, then the engine, and the
  // folder it reads from last.
  cwtest::TempDir dir;
  std::unique_ptr<Engine> engine;
  std::shared_ptr<const Template> prefab;
  void SetUp() override {
    dir.Write("crate.json", R"({"name": "Crate", "position": [7, 0, 0], "scale": 2,
      "components": [{"type": "PoolProbe"}],
      "children": [{"name": "Lid", "components": [{"type": "PoolProbe"}]},
                   {"name": "Hidden", "active": false, "components": [{"type": "PoolProbe"}]}]})");
    engine = std::make_unique<Engine>(cwtest::TestConfig(dir.path()));
    prefab = Assets::Load<const Template>("crate.json");
    journal.clear();
  }
};

TEST_F(PoolFixture, FirstCreateMakesSwitchesOffThenHandsOut) {
  // Each hook shows up twice, for Crate and for Lid, which sits at its parent's place and so
  // reports the same x.
  GameObject* o = PoolManager::Create(*prefab, {3, 0, 0});
  // Created at the template's own place while on, off, then placed and on again;
  // the inactive child's component is never found.
  EXPECT_EQ(journal, (std::vector<std::string>{"Awake@7", "OnEnable", "Awake@7", "OnEnable", "OnDisable", "OnDisable",
                                               "OnEnable", "OnEnable", "Take@3", "Take@3"}));
  EXPECT_TRUE(o->activeSelf());
  EXPECT_EQ(o->name(), "Crate1");
  EXPECT_EQ(o->transform().rotation(), Quat(1, 0, 0, 0)) << "identity, not the template's rotation";
  EXPECT_EQ(engine->scene().Find("PoolManager")->name(), "PoolManager");
}

TEST_F(PoolFixture, GrowsWhileAllAreOnAndReusesTheOldestFree) {
  GameObject* a = PoolManager::Create(*prefab, {0, 0, 0});
  GameObject* b = PoolManager::Create(*prefab, {1, 0, 0});
  GameObject* c = PoolManager::Create(*prefab, {2, 0, 0});
  EXPECT_EQ(a->name(), "Crate1");
  EXPECT_EQ(b->name(), "Crate2");
  EXPECT_EQ(c->name(), "Crate3");
  c->transform().SetLocalScale({5, 5, 5});
  // The instances are given back in the order c, a, so getting a first shows that age decides, not
  // the order of return.
  PoolManager::Erase(c);
  PoolManager::Erase(a);
  PoolManager::Erase(a);  // already off: stays off, nothing else
  EXPECT_FALSE(a->activeSelf());
  // A yaw of 90 degrees turns the forward axis to +x, which shows that the rotation is applied to
  // a reused instance too.
  GameObject* again = PoolManager::Create(*prefab, {9, 0, 0}, QuatFromEuler({0, 90, 0}));
  EXPECT_EQ(again, a) << "the oldest free instance first";
  EXPECT_NEAR(again->transform().forward().x, 1, 1e-5);
  EXPECT_EQ(PoolManager::Create(*prefab, {0, 0, 0}), c);
  EXPECT_EQ(c->transform().localScale(), Vec3(5)) << "a reused instance keeps its scale";
  // By now a, b and c are all on, so a fourth has to be made.
  EXPECT_EQ(PoolManager::Create(*prefab, {0, 0, 0})->name(), "Crate4");
}

TEST_F(PoolFixture, ReservedInstancesAreMadeOffAndHandedOutWithoutMakingMore) {
  PoolManager::Reserve(*prefab, 2);
  PoolManager::Reserve(*prefab, 1);  // already has more: nothing made
  const auto* made = engine->scene().Find("PoolManager")->GetComponent<PoolManager>()->InstancesOf(*prefab);
  ASSERT_NE(made, nullptr);
  ASSERT_EQ(made->size(), 2u);
  for (const auto& r : *made) EXPECT_FALSE(r->activeSelf());
  journal.clear();
  GameObject* a = PoolManager::Create(*prefab, {3, 0, 0});
  GameObject* b = PoolManager::Create(*prefab, {4, 0, 0});
  EXPECT_EQ(a->name(), "Crate1");
  EXPECT_EQ(b->name(), "Crate2");
  EXPECT_EQ(made->size(), 2u);
  // Handed out as any free instance is: switched on and told, with no creation hooks.
  EXPECT_EQ(journal, (std::vector<std::string>{"OnEnable", "OnEnable", "Take@3", "Take@3", "OnEnable", "OnEnable",
                                               "Take@4", "Take@4"}));
}

TEST_F(PoolFixture, ErasingAChildOrAStrangerDestroysIt) {
  GameObject* a = PoolManager::Create(*prefab, {0, 0, 0});
  GameObject* lid = &a->transform().Find("Lid")->gameObject();
  // A Ref reads as null once its object is destroyed, while the plain pointer could not be tested
  // after that.
  Ref<GameObject> lidRef(lid);
  GameObject* stranger = engine->scene().CreateObject("stranger");
  Ref<GameObject> strangerRef(stranger);
  PoolManager::Erase(lid);
  PoolManager::Erase(stranger);
  engine->Frame();
  EXPECT_FALSE(lidRef);
  EXPECT_FALSE(strangerRef);
  EXPECT_TRUE(a->activeSelf());
}

TEST_F(PoolFixture, LateComponentsAreNeverToldOfHandOuts) {
  GameObject* a = PoolManager::Create(*prefab, {0, 0, 0});
  PoolManager::Erase(a);
  a->AddComponent<PoolProbe>();
  // The instance now holds four probes, but just the root's first one and Lid's were found when it
  // was made. Being active by the time of the next hand-out does not add the other two, hence 2
  // below.
  a->transform().Find("Hidden")->gameObject().SetActive(true);
  journal.clear();
  PoolManager::Create(*prefab, {4, 0, 0});
  int takes = 0;
  // rfind with position 0 matches only at the start of the entry, so this is a prefix test.
  for (auto& j : journal) takes += j.rfind("Take", 0) == 0;
  EXPECT_EQ(takes, 2);
}

TEST_F(PoolFixture, ASceneLoadStartsAnEmptyPool) {
  GameObject* a = PoolManager::Create(*prefab, {0, 0, 0});
  Ref<GameObject> old(a);
  engine->NewScene("next");
  // The load destroys the old scene's instances, and the numbering starts again at 1.
  EXPECT_FALSE(old);
  GameObject* b = PoolManager::Create(*prefab, {0, 0, 0});
  EXPECT_EQ(b->name(), "Crate1");
  EXPECT_NE(engine->scene().Find("PoolManager"), nullptr);
}

}  // namespace

// A hand-out hook that takes another instance of the same template grows the
// pool's lists while the first hand-out is still under way.
class SpawnsSibling : public Component {
 public:
  // These are static because instances made from a template have no other link to the test; budget
  // is the number of further hand-outs the hooks may still ask for.
  static inline std::shared_ptr<const Template> prefab;
  static inline int budget = 0;
  void OnEnable() override {
    // The budget drops before the nested Create runs, so the hook of the instance it switches on
    // sees the smaller value and the recursion ends at 0.
    if (budget > 0 && budget--) PoolManager::Create(*prefab, {0, 0, 0});
  }
  static void Describe(TypeBuilder<SpawnsSibling>&) {}
};
CW_TEST_COMPONENT(SpawnsSibling);

TEST_F(PoolFixture, AHookThatTakesMoreOfTheSameTemplateLeavesTheHandOutSound) {
  dir.Write("twin.json", R"({"name": "Twin", "components": [{"type": "SpawnsSibling"}]})");
  SpawnsSibling::prefab = Assets::Load<const Template>("twin.json");
  // With no budget the first instance spawns nothing, so exactly one free instance is in the list.
  SpawnsSibling::budget = 0;
  PoolManager::Erase(PoolManager::Create(*SpawnsSibling::prefab, {0, 0, 0}));  // one free instance
  SpawnsSibling::budget = 8;  // its hand-out now takes more, growing the list it was found in
  // Twin1 is found free and switched on, and its hook makes the list grow before this call
  // returns. A reference into the list kept across the hook would then dangle; the name and x = 5
  // show that the outer call finished on the instance it began with.
  GameObject* first = PoolManager::Create(*SpawnsSibling::prefab, {5, 0, 0});
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->name(), "Twin1");
  EXPECT_EQ(first->transform().position().x, 5.0f);
  EXPECT_TRUE(first->activeSelf());
  auto* pool = engine->scene().Find("PoolManager")->GetComponent<PoolManager>();
  // The one free instance plus the eight that the budget paid for.
  EXPECT_EQ(pool->InstancesOf(*SpawnsSibling::prefab)->size(), 9u);
  // The static would otherwise keep the template alive after the fixture's engine is gone.
  SpawnsSibling::prefab.reset();
}

namespace {

// The free list follows every way an instance is switched: given back, switched off by its own
// logic, switched on again by other code; past a word of 64 instances too.
TEST_F(PoolFixture, TheFreeListFollowsEverySwitchOfTheInstancesOwnFlag) {
  std::vector<GameObject*> made;
  for (int i = 0; i < 70; ++i) made.push_back(PoolManager::Create(*prefab, {0, 0, 0}));
  struct Case {
    const char* name;
    std::vector<int> off;  // switched off, in this order, by other means than the pool
    std::vector<int> on;   // then switched on again by other code
    int expected;          // the instance the next hand-out reuses
  };
  const Case cases[] = {
      {"one off by its own logic", {40}, {}, 40},
      {"the oldest of several", {66, 5, 30}, {}, 5},
      {"off, then on again elsewhere", {3, 9}, {3}, 9},
      {"beyond the first word", {68}, {}, 68},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i : c.off) made[size_t(i)]->SetActive(false);
    for (int i : c.on) made[size_t(i)]->SetActive(true);
    EXPECT_EQ(PoolManager::Create(*prefab, {1, 0, 0}), made[size_t(c.expected)]);
    for (GameObject* o : made) o->SetActive(true);  // all in use again for the next row
  }
  EXPECT_EQ(PoolManager::Create(*prefab, {0, 0, 0})->name(), "Crate71") << "all in use: one more is made";
}

}  // namespace
