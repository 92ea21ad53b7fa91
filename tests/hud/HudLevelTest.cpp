// The HUD of the real level scene, played headless: a landing's nuts reach the store through
// the sticker's authored pop-up, and the counters carry them into the next load of the scene.
#include <gtest/gtest.h>

#include "RealLevel.h"
#include "TestSupport.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/core/PoolManager.h"
#include "game/hud/Sticker.h"
#include "game/hud/UIAnimationHelper.h"
#include "game/hud/UICounter.h"
#include "game/level/LevelInfo.h"
#include "game/vehicle/PlayerController.h"

using namespace cw;

namespace {

struct HudLevel : cwtest::RealLevelFixture {
  // Loads scene 0 into the running engine, so object pointers taken before the call must not be
  // used after it. A failed ASSERT returns from this helper only, not from the test that called
  // it.
  void Load() {
    std::string error;
    ASSERT_TRUE(engine->LoadSceneNow(0, &error)) << error;
  }
  void Frames(int n) { engine->RunFrames(n); }
  // Asks the current sticker at each call, so after Load it gives the new scene's counter and not
  // a stale pointer.
  static UICounter* Nuts() { return Sticker::NutCounter(); }
};

TEST_F(HudLevel, AGreatLandingAddsThreeNutsThatTheStoreKeepsAcrossASceneLoad) {
  ASSERT_TRUE(Sticker::instance);
  ASSERT_TRUE(Nuts());
  EXPECT_EQ(Nuts()->keyInStore, "nuts");
  EXPECT_EQ(Nuts()->Count(), 0);
  Frames(30);

  // An x of 45 is past the 40 that a Great landing needs, and Great is worth three nuts.
  Sticker::PlaySticker({45, LevelInfo::groundOffset.y, 20});
  EXPECT_EQ(Sticker::instance->stickerImage->sprite, Sticker::instance->sprites[2]) << "the Great picture";
  Frames(3 * 60);  // the pop-up and its three flights
  EXPECT_EQ(Nuts()->Count(), 3);
  EXPECT_EQ(Nuts()->added(), 3);
  // The default of -1 tells a missing key from a stored zero.
  EXPECT_EQ(engine->store().GetInt("nuts", -1), 3);
  EXPECT_FALSE(Sticker::instance->enabled()) << "done with this landing";
  EXPECT_FALSE(Sticker::instance->nut->gameObject().activeSelf());

  Load();
  ASSERT_TRUE(Nuts());
  EXPECT_EQ(Nuts()->Count(), 3) << "the counter of the new scene reads them back";
  EXPECT_EQ(Nuts()->added(), 0);
  // A second Store opened on the same folder has to read what was saved, not what the engine's
  // store holds in memory.
  EXPECT_EQ(Store(data.path()).GetInt("nuts", -1), 3) << "and they are on disk";
}

TEST_F(HudLevel, TheCountersShowAtTheStartOfALevelAndSlideAwayLater) {
  UICounter* nuts = Nuts();
  ASSERT_TRUE(nuts);
  UIAnimationHelper& panel = *nuts->animationHelper;
  // Taken before the first frame, while the panel is still out of view; the last check compares
  // against it.
  const Vec3 hidden = panel.transform().position();
  Frames(40);
  EXPECT_TRUE(panel.showing());
  // The slide stops slightly short of its marker, hence a tolerance instead of equality.
  EXPECT_LT(glm::length(panel.transform().position() - nuts->CollectAnchor()), 5.0f) << "in view";
  Frames(4 * 60);
  EXPECT_FALSE(panel.showing());
  EXPECT_LT(glm::length(panel.transform().position() - hidden), 5.0f) << "out of view again";
}

TEST_F(HudLevel, EachLandingMakesItsEffectThroughThePool) {
  // 30 rates Good, two nuts; -60 rates Great by its distance, three nuts. Only two frames lie
  // between them, so the first landing's nuts are still pending when the second comes.
  Sticker::PlaySticker({30, LevelInfo::groundOffset.y, 20});
  Frames(2);
  Sticker::PlaySticker({-60, LevelInfo::groundOffset.y, 40});
  const auto* effects = Sticker::instance->particle ? Sticker::instance->scene().FindObjectOfType<PoolManager>() : nullptr;
  ASSERT_TRUE(effects);
  const auto* list = effects->InstancesOf(*Sticker::instance->particle);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->size(), 2u);
  Frames(4 * 60);
  // The vehicle left standing meanwhile is caught by the collapse, and its fall costs a nut.
  EXPECT_EQ(Nuts()->Count(), 3 - cwtest::RunCounts().nutsSpent)
      << "the first landing's unsent nuts are dropped, the second's all fly";
  for (const Ref<GameObject>& e : *list) EXPECT_FALSE(e->activeSelf()) << "back in the pool once settled";
}

}  // namespace
