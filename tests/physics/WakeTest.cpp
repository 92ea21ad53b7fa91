// What a step looks at: only what changed. A changed tile of a long road wakes what rests on it and
// nothing further; triggers keep their sleeping bodies; colliders follow their place in the hierarchy.
#include "PhysicsFixture.h"

using namespace cw;
using cwtest::Name;
using cwtest::TriggerLog;

namespace {

// A road longer than the broadphase's rebuild threshold, with boxes asleep on three of its tiles.
struct WakeTest : cwtest::PhysicsFixture {
  static constexpr int kTiles = 300;
  static constexpr float kTileLength = 4;
  static constexpr int kChanged = 150;
  std::vector<GameObject*> tiles;
  Rigidbody* onChanged = nullptr;
  Rigidbody* onNext = nullptr;
  Rigidbody* onLast = nullptr;

  static Vec3 TileCentre(int i) { return {0, -0.5f, kTileLength * float(i)}; }
  Rigidbody& BoxOn(const char* name, int tile) {
    return DynamicBox(name, TileCentre(tile) + Vec3(0, 1.0f, 0));
  }
  void BuildRoad() {
    for (int i = 0; i < kTiles; ++i) tiles.push_back(&Box(Name("tile", i), TileCentre(i), {4, 1, kTileLength}).gameObject());
    onChanged = &BoxOn("onChanged", kChanged);
    onNext = &BoxOn("onNext", kChanged + 1);
    onLast = &BoxOn("onLast", kTiles - 1);
    Steps(60);
  }
};

TEST_F(WakeTest, ChangedTileWakesWhatRestsOnItAndNothingElse) {
  struct Case {
    const char* name;
    void (*change)(GameObject& tile);
    bool wakes;
    float dropsAtLeast;  // how far the box on the changed tile falls in the next half second
  };
  const Case cases[] = {
      {"lowered", [](GameObject& t) { t.transform().SetPosition(t.transform().position() - Vec3(0, 0.3f, 0)); }, true,
       0.25f},
      {"shortened under it", [](GameObject& t) { t.transform().SetLocalScale({1, 1, 0.5f}); }, true, 0},
      {"switched off", [](GameObject& t) { t.SetActive(false); }, true, 1.0f},
      {"moved to a layer the box passes through",
       [](GameObject& t) {
         Physics::IgnoreLayerCollision(0, 3, true);
         t.SetLayer(3);
       },
       true, 1.0f},
      {"set again to where it is",
       [](GameObject& t) {
         t.transform().SetPosition(t.transform().position());
         t.transform().SetLocalScale(t.transform().localScale());
       },
       false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.NewScene();
    Physics::IgnoreLayerCollision(0, 3, false);
    tiles.clear();
    BuildRoad();
    ASSERT_TRUE(onChanged->IsSleeping());
    ASSERT_TRUE(onNext->IsSleeping());
    ASSERT_TRUE(onLast->IsSleeping());
    float y0 = onChanged->transform().position().y;
    c.change(*tiles[kChanged]);
    Steps(1);
    EXPECT_EQ(!onChanged->IsSleeping(), c.wakes);
    EXPECT_TRUE(onNext->IsSleeping()) << "the next tile did not change";
    EXPECT_TRUE(onLast->IsSleeping()) << "the far end did not change";
    Steps(25);
    EXPECT_GE(y0 - onChanged->transform().position().y, c.dropsAtLeast);
  }
}

TEST_F(WakeTest, SleepingBodiesKeepTheirTriggerContacts) {
  struct Case {
    const char* name;
    Vec3 zoneStart;
    Vec3 zoneMovedTo;  // by code, once the box sleeps
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"asleep inside", {0, 0.5f, 0}, {0, 0.5f, 0}, {"enter:box"}},
      {"zone moved onto it", {10, 0.5f, 0}, {0, 0.5f, 0}, {"enter:box"}},
      {"zone moved off it", {0, 0.5f, 0}, {10, 0.5f, 0}, {"enter:box", "exit:box"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.NewScene();
    Ground();
    BoxCollider& zone = Box("zone", c.zoneStart, {3, 3, 3});
    zone.SetIsTrigger(true);
    TriggerLog& log = zone.gameObject().AddComponent<TriggerLog>();
    Rigidbody& box = DynamicBox("box", {0, 0.5f, 0});
    Steps(60);
    ASSERT_TRUE(box.IsSleeping());
    zone.transform().SetPosition(c.zoneMovedTo);
    Steps(60);
    EXPECT_TRUE(box.IsSleeping()) << "a trigger does not wake what it touches";
    EXPECT_EQ(log.events, c.events);
  }
}

TEST_F(WakeTest, ColliderJoinsAndLeavesABodyWithItsParent) {
  Rigidbody& body = DynamicBox("body", {0, 10, 0});
  body.SetUseGravity(false);
  BoxCollider& side = Box("side", {2, 10, 0}, {1, 1, 1});
  Steps(1);
  EXPECT_NEAR(body.centerOfMass().x, 0.0f, 1e-4f);
  side.transform().SetParent(&body.transform());
  Steps(1);
  EXPECT_NEAR(body.centerOfMass().x, 1.0f, 1e-4f) << "two equal boxes: the centre lies between them";
  side.transform().SetParent(nullptr);
  Steps(1);
  EXPECT_NEAR(body.centerOfMass().x, 0.0f, 1e-4f);
  // Back on its own it is static geometry again: a ball dropped on it comes to rest there.
  Rigidbody& ball = Ball("ball", {2, 12, 0});
  Steps(100);
  EXPECT_NEAR(ball.transform().position().y, 11.0f, 0.05f);
}

}  // namespace
