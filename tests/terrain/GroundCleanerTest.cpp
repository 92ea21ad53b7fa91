// The ground cleaner: its deferred query after a hand-out, what it gives back, what it
// flattens, and the ways its wait is cancelled.
#include "TerrainFixture.h"
#include "engine/physics/BoxCollider.h"
#include "game/core/PoolManager.h"
#include "game/level/LevelInfo.h"
#include "game/terrain/GroundCleaner.h"

using namespace cw;

namespace {

struct CleanerFixture : cwtest::TerrainFixture {
  std::shared_ptr<const Template> cleaner;

  // A ground of three tiles with grass every 115 / 8 units and no obstacles; a cleaner whose
  // trigger box is `size`, with a part of its own that is switched off when it is made.
  void Setup(bool cleanNoise, Vec3 size = {20, 6, 20}) {
    zone.grass = Prop("grass", 0, 1);
    zone.grassSqrtCount = 8;
    Build(10);
    auto s = [](Vec3 v) {
      return "[" + std::to_string(v.x) + "," + std::to_string(v.y) + "," + std::to_string(v.z) + "]";
    };
    cleaner = Prefab("cleaner.json", R"({"name": "Cleaner", "components": [
        {"type": "GroundCleaner", "checkingCollider": "Cleaner/Box", "cleanNoise": )" +
                                         std::string(cleanNoise ? "true" : "false") + R"(}],
      "children": [
        {"name": "Box", "components": [{"type": "BoxCollider", "isTrigger": true, "size": )" + s(size) + R"(}]},
        {"name": "Own", "active": false, "components": [{"type": "BoxCollider", "isTrigger": true}]}]})");
  }
  int ActiveProps() {
    int n = 0;
    for (int i = 0; i < 3; ++i)
      for (auto& p : Props(i)) n += p->activeSelf();
    return n;
  }
  int Listed() { return int(Props(0).size() + Props(1).size() + Props(2).size()); }
};

TEST_F(CleanerFixture, TheQueryRunsAfterTheHandOutFrameAndGivesBackWhatTheBoxHolds) {
  Setup(false);
  const int all = Listed();
  const auto heights = Heights();
  // Centred on a tile border: the box holds two patches of the grid (every 14.375) on each side.
  GameObject* c = PoolManager::Create(*cleaner, {-25 + 57.5f - 14.375f * 4, -8, 92.5f});
  EXPECT_TRUE(c->GetComponent<GroundCleaner>()->clearingPending());
  EXPECT_EQ(Listed(), all) << "nothing happens in the hand-out itself";
  engine->Frame();
  EXPECT_FALSE(c->GetComponent<GroundCleaner>()->clearingPending());
  EXPECT_EQ(Listed(), all - 4);
  EXPECT_EQ(ActiveProps(), all - 4);
  EXPECT_EQ(Props(0).size(), 62u);
  EXPECT_EQ(Props(1).size(), 62u);
  EXPECT_EQ(Heights(), heights) << "cleanNoise off: the terrain keeps its shape";

  // A second hand-out at the same place finds nothing more to remove.
  PoolManager::Erase(c);
  GameObject* again = PoolManager::Create(*cleaner, {-25 + 57.5f - 14.375f * 4, -8, 92.5f});
  EXPECT_EQ(again, c);
  Frames(2);
  EXPECT_EQ(Listed(), all - 4);
}

TEST_F(CleanerFixture, TheCleanersOwnCollidersAreNeverPassedOn) {
  // The cleaner is itself a registered prop: the patch at a tile's centre carries one.
  zone.grass = Prefab("cleanpatch.json", R"({"name": "Patch", "components": [
      {"type": "BoxCollider", "isTrigger": true},
      {"type": "GroundCleaner", "checkingCollider": "Patch/Box"}],
    "children": [{"name": "Box", "components": [{"type": "BoxCollider", "isTrigger": true, "size": [4, 4, 4]}]},
                 {"name": "Late", "active": false, "components": [{"type": "BoxCollider", "isTrigger": true}]}]})");
  zone.grassSqrtCount = 1;
  Build(4);
  GameObject& patch = *Props(0).front();
  patch.transform().Find("Late")->gameObject().SetActive(true);  // switched on after creation
  Frames(2);
  EXPECT_TRUE(patch.activeSelf());
  EXPECT_EQ(Props(0).size(), 1u);
  EXPECT_EQ(patch.GetComponent<GroundCleaner>()->myColliders.size(), 3u) << "inactive ones included";
}

TEST_F(CleanerFixture, FlatteningFollowsTheBoxAcrossTheBorder) {
  struct Case {
    const char* name;
    bool cleanNoise;
    Vec3 at;
    bool tile0, tile1;  // changed
  };
  const Case cases[] = {
      {"off", false, {-25, -8, 92.5f}, false, false},
      {"inside the first tile", true, {-25, -8, 35}, true, false},
      {"across the border", true, {-25, -8, 92.5f}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    Setup(c.cleanNoise, {8, 4, 8});
    const auto before = Heights();
    PoolManager::Create(*cleaner, c.at);
    Frames(1);
    const auto after = Heights();
    EXPECT_EQ(after[0] != before[0], c.tile0);
    EXPECT_EQ(after[1] != before[1], c.tile1);
    EXPECT_EQ(after[2], before[2]);
    if (c.cleanNoise) {
      // The box's bottom (-10 in the world) is 0.28 below the tiles' base.
      bool found = false;
      for (float h : after[0]) found |= std::abs(h - (-10 - LevelInfo::groundOffset.y)) < 1e-4f;
      EXPECT_TRUE(found);
    }
  }
}

TEST_F(CleanerFixture, TheWaitIsCancelledWhenTheCleanerOrItsSceneGoes) {
  struct Case {
    const char* name;
    std::function<void(CleanerFixture&, GameObject&)> act;
  };
  const Case cases[] = {
      {"given back to the pool", [](CleanerFixture&, GameObject& o) { PoolManager::Erase(&o); }},
      {"the component switched off",
       [](CleanerFixture&, GameObject& o) { o.GetComponent<GroundCleaner>()->SetEnabled(false); }},
      {"destroyed", [](CleanerFixture&, GameObject& o) { GameObject::DestroyImmediate(&o); }},
      {"the scene unloaded", [](CleanerFixture& f, GameObject&) { f.engine->NewScene("Next"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    Setup(true);
    const int all = Listed();
    const auto heights = Heights();
    GameObject* o = PoolManager::Create(*cleaner, {-25, -8, 35});
    c.act(*this, *o);
    Frames(3);
    if (Ground::instance) {
      EXPECT_EQ(Listed(), all);
      EXPECT_EQ(Heights(), heights);
    }
  }
}

TEST_F(CleanerFixture, ABoxFullerThanTheBufferIsReportedOnce) {
  Setup(false, {60, 20, 60});
  // More colliders in the box than the buffer holds (the grass adds a few dozen more).
  for (int i = 0; i < GroundCleaner::kResultCapacity; ++i) {
    GameObject* o = scene().CreateObject("Pebble");
    o->transform().SetPosition({-25 + float(i % 40) - 20, -8, 35 + float(i / 40) * 0.5f});
    o->AddComponent<BoxCollider>().SetIsTrigger(true);
  }
  cwtest::LogCapture log;
  GameObject* c = PoolManager::Create(*cleaner, {-25, -8, 35});
  Frames(1);
  auto count = [&] {
    return std::count_if(log.lines.begin(), log.lines.end(),
                         [](const std::string& l) { return l.find("more than 2000 colliders") != std::string::npos; });
  };
  EXPECT_EQ(count(), 1);
  PoolManager::Erase(c);
  PoolManager::Create(*cleaner, {-25, -8, 35});
  Frames(1);
  EXPECT_EQ(count(), 1) << "said once";
}

TEST_F(CleanerFixture, ACleanerWithoutItsBoxIsRejectedOrSaysSo) {
  Setup(false);
  std::string error;
  assets.Write("bare.json", R"({"name": "Bare", "components": [{"type": "GroundCleaner"}]})");
  EXPECT_FALSE(Assets::TryLoad<const Template>("bare.json", &error));
  EXPECT_NE(error.find("checkingCollider"), std::string::npos) << error;

  cwtest::LogCapture log;
  const int all = Listed();
  GameObject* c = PoolManager::Create(*cleaner, {-25, -8, 35});
  GameObject::DestroyImmediate(&c->transform().Find("Box")->gameObject());  // its box goes before the clearing
  Frames(1);
  EXPECT_TRUE(log.Contains("checkingCollider is gone"));
  EXPECT_EQ(Listed(), all);
}

}  // namespace
